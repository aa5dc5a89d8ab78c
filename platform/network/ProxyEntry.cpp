#include "network/ProxyEntry.h"

namespace net {

std::string ProxyEntry::description() const
{
    if (pacURL)
        return "PAC " + *pacURL;
    switch (type) {
    case ProxyType::None: return "DIRECT";
    case ProxyType::HTTP: return "HTTP " + host + ":" + std::to_string(port);
    case ProxyType::HTTPS: return "HTTPS " + host + ":" + std::to_string(port);
    case ProxyType::SOCKS: return "SOCKS " + host + ":" + std::to_string(port);
    }
    return "DIRECT";
}

}  // namespace net
