#pragma once

#include "foundation/Error.h"
#include "foundation/URL.h"
#include "network/PACBudget.h"
#include "network/ProxyEntry.h"
#include "network/Resolver.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// A proxy auto-configuration script: FindProxyForURL(url, host) run in a
// fresh JavaScript heap for each evaluation, with the standard PAC functions
// (isPlainHostName to timeRange) defined by a prelude of our own and names
// looked up through the given resolver. The evaluation keeps within its
// limits (time, look-ups included; heap; answer) and stops soon after the
// calling fnd::Thread is cancelled; a script that reaches a limit is stopped
// and reported as a script error naming it, so that no script can hang a
// request or swamp the process.
class PACScript {
public:
    static fnd::Result<std::vector<ProxyEntry>> proxiesForURL(std::string_view scriptText, const fnd::URL& url,
                                                              std::shared_ptr<Resolver> resolver,
                                                              PACLimits limits = {});

    // "PROXY h:p; SOCKS h:p; DIRECT" as entries in that order; unknown
    // kinds are skipped.
    static std::vector<ProxyEntry> parseAnswer(std::string_view answer);
};

}  // namespace net
