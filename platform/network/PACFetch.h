#pragma once

#include "network/PACBudget.h"
#include "network/ProxyEntry.h"
#include "network/Resolver.h"
#include "network/URLConnection.h"

#include "foundation/Error.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"
#include "foundation/URL.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace net {

// The proxies a PAC script names for `url`: the script at `pacURL` is
// fetched with a synchronous load that never goes through a proxy (so call
// this off the loop that must stay responsive), decoded by the charset of
// its Content-Type, else as UTF-8, else as Latin-1, and run by PACScript
// with `resolver` (the system's when null). A script that cannot be fetched
// (no answer, or not a 2xx one) gives an empty list, so the caller goes
// direct; a script that fails to run, or reaches one of `limits`, gives an
// error, logged once per script however many requests ask. Cancelling the
// calling fnd::Thread stops the evaluation; `stop`, when given, ends the
// download early.
fnd::Result<std::vector<ProxyEntry>> proxiesForURLFromPAC(const fnd::URL& url, const fnd::URL& pacURL,
                                                          std::shared_ptr<Resolver> resolver = nullptr,
                                                          PACLimits limits = {},
                                                          URLConnection::SynchronousStop* stop = nullptr);

// The proxies a request whose settings name a PAC script goes through: the
// script's list, or none (direct) when the script cannot be fetched, fails
// or is stopped, the failure logged once per script. The one rule of both
// HTTP clients (URLConnection and the web services' request engine). The
// script is fetched and run on a worker thread; the answer reaches the
// completion on `loop` in `mode`. cancel(), from any thread, stops the
// script's download at once and its evaluation at its next check, and drops
// the answer if it has not been handed over yet.
class PACLookup : public std::enable_shared_from_this<PACLookup> {
public:
    using Completion = std::function<void(std::vector<ProxyEntry>)>;

    static std::shared_ptr<PACLookup> start(const fnd::URL& url, const fnd::URL& pacURL,
                                            std::shared_ptr<Resolver> resolver, fnd::RunLoop& loop, std::string mode,
                                            Completion completion, PACLimits limits = {});
    void cancel();

private:
    explicit PACLookup(Completion completion) : completion_(std::move(completion)) {}
    void deliver(std::vector<ProxyEntry> proxies);

    std::mutex mutex_;
    bool cancelled_ = false;
    Completion completion_;
    // Weak: the running thread keeps itself; a lookup that outlives its
    // worker (its answer still waiting on the loop) must not keep a finished
    // thread unjoined.
    std::weak_ptr<fnd::Thread> worker_;
    URLConnection::SynchronousStop download_;
};

}  // namespace net
