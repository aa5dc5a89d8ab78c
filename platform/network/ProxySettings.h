#pragma once

#include "foundation/URL.h"
#include "network/ProxyEntry.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace net {

// Where the system says requests should go: the proxy list for a URL.
// Injectable, so that tests give a table of environments.
class ProxySettings {
public:
    virtual ~ProxySettings() = default;

    // The list for `url`, first entry first; a direct connection is one
    // DIRECT entry, a PAC script one entry naming its URL.
    virtual std::vector<ProxyEntry> proxiesForURL(const fnd::URL& url) const = 0;

    // The process's: the environment's http_proxy, https_proxy and no_proxy
    // (lower case first, then upper case) and the setting `network_pac_url`,
    // which, when set, wins.
    static std::shared_ptr<ProxySettings> system();
    // The same rules over the given variables and PAC URL.
    static std::shared_ptr<ProxySettings> fromEnvironment(std::map<std::string, std::string> environment,
                                                          std::string pacURL = {});
};

// "http://host:port", "host:port" or "socks5://host:port" as an entry; a
// direct entry when it cannot be read.
ProxyEntry proxyEntryFromVariable(const std::string& value);

}  // namespace net
