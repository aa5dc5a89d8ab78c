#pragma once

#include "network/PACBudget.h"
#include "network/ProxyEntry.h"
#include "network/Resolver.h"

#include "foundation/Error.h"
#include "foundation/URL.h"

#include <memory>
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
// calling fnd::Thread stops the evaluation.
fnd::Result<std::vector<ProxyEntry>> proxiesForURLFromPAC(const fnd::URL& url, const fnd::URL& pacURL,
                                                          std::shared_ptr<Resolver> resolver = nullptr,
                                                          PACLimits limits = {});

}  // namespace net
