#include "webview/WebKitProxySettings.h"

#include "foundation/Log.h"
#include "foundation/StringUtils.h"

#include <cstdlib>
#include <vector>

namespace ui {

// WebKit's matching of names and suffixes is the same as the network layer's.
std::vector<std::string> hostsWithoutProxy()
{
    std::vector<std::string> hosts;
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        for (const std::string& host : fnd::componentsSeparatedByString(value, ",")) {
            std::string trimmed = fnd::trimWhitespace(host);
            if (!trimmed.empty())
                hosts.push_back(trimmed);
        }
        break;
    }
    return hosts;
}

std::optional<std::string> webKitProxyURI(const net::ProxySettings& settings, const std::string& scheme)
{
    // Any host stands for every host here: no_proxy's exceptions go to
    // WebKit as its ignore list instead.
    auto url = fnd::URL::parse(scheme + "://kestrova-proxy-probe.invalid/");
    if (!url)
        return std::nullopt;
    for (const net::ProxyEntry& entry : settings.proxiesForURL(*url)) {
        if (entry.pacURL) {
            static bool logged = false;
            if (!logged)
                fnd::log("WebView: the PAC script " + *entry.pacURL + " is not applied inside web pages");
            logged = true;
            return std::nullopt;
        }
        const std::string address = entry.host + ":" + std::to_string(entry.port);
        switch (entry.type) {
        case net::ProxyType::HTTP:
        case net::ProxyType::HTTPS: return "http://" + address;
        case net::ProxyType::SOCKS: return "socks5://" + address;
        case net::ProxyType::None: return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace ui
