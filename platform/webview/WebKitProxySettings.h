#pragma once

#include "network/ProxySettings.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// The proxy a WebKit page uses for one scheme, as WebKit names it
// ("http://host:port", "socks5://host:port"), from the network layer's
// entries for that scheme; nothing for a direct connection. A PAC entry is
// not applied inside web pages (WebKit would fetch and run the script on its
// own): it is logged, once per process, and the pages go direct.
std::optional<std::string> webKitProxyURI(const net::ProxySettings& settings, const std::string& scheme);

// The hosts no_proxy (or NO_PROXY) leaves direct, for WebKit's ignore list.
std::vector<std::string> hostsWithoutProxy();

}  // namespace ui
