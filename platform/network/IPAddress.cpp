#include "network/IPAddress.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>

namespace net {

std::optional<IPAddress> IPAddress::parse(const std::string& text)
{
    IPAddress address;
    if (inet_pton(AF_INET, text.c_str(), address.bytes.data()) == 1)
        return address;
    address.family = AF_INET6;
    if (inet_pton(AF_INET6, text.c_str(), address.bytes.data()) == 1)
        return address;
    return std::nullopt;
}

std::optional<IPAddress> IPAddress::fromSockaddr(const sockaddr* address, socklen_t length)
{
    if (!address || length < static_cast<socklen_t>(sizeof(sa_family_t)))
        return std::nullopt;
    IPAddress result;
    if (address->sa_family == AF_INET && length >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
        sockaddr_in v4;
        std::memcpy(&v4, address, sizeof v4);
        std::memcpy(result.bytes.data(), &v4.sin_addr, 4);
        return result;
    }
    if (address->sa_family == AF_INET6 && length >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
        sockaddr_in6 v6;
        std::memcpy(&v6, address, sizeof v6);
        result.family = AF_INET6;
        std::memcpy(result.bytes.data(), &v6.sin6_addr, 16);
        return result;
    }
    return std::nullopt;
}

bool IPAddress::isUnspecified() const
{
    return std::all_of(bytes.begin(), bytes.begin() + static_cast<long>(byteCount()), [](uint8_t b) { return b == 0; });
}

bool IPAddress::isLoopback() const
{
    if (family == AF_INET)
        return bytes[0] == 127;
    static const auto v6Loopback = *parse("::1");
    return *this == v6Loopback;
}

bool IPAddress::isInPrefix(const IPAddress& network, int prefixLength) const
{
    if (family != network.family || prefixLength < 0 || prefixLength > bitCount())
        return false;
    size_t wholeBytes = static_cast<size_t>(prefixLength / 8);
    if (!std::equal(bytes.begin(), bytes.begin() + static_cast<long>(wholeBytes), network.bytes.begin()))
        return false;
    int rest = prefixLength % 8;
    if (rest == 0)
        return true;
    auto mask = static_cast<uint8_t>(0xFF << (8 - rest));
    return (bytes[wholeBytes] & mask) == (network.bytes[wholeBytes] & mask);
}

std::string IPAddress::text() const
{
    char buffer[INET6_ADDRSTRLEN] = {};
    inet_ntop(family, bytes.data(), buffer, sizeof buffer);
    return buffer;
}

}  // namespace net
