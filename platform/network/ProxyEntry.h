#pragma once

#include <optional>
#include <string>

namespace net {

// How a request reaches its server: directly, through an HTTP proxy (which
// tunnels https with CONNECT; HTTPS is the same kind of proxy named for https
// URLs), or through a SOCKS5 proxy.
enum class ProxyType { None, HTTP, HTTPS, SOCKS };

// One entry of a proxy list. An entry may instead name a PAC script whose
// answer gives the real entries.
struct ProxyEntry {
    ProxyType type = ProxyType::None;
    std::string host;
    int port = 0;
    std::optional<std::string> pacURL;

    static ProxyEntry direct() { return {}; }
    bool isDirect() const { return type == ProxyType::None && !pacURL; }
    // "HTTP 127.0.0.1:3128", "DIRECT", "PAC http://..." (logs, pool keys).
    std::string description() const;
    bool operator==(const ProxyEntry&) const = default;
};

}  // namespace net
