#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/socket.h>

namespace net {

// A bare IPv4 or IPv6 address (no port), compared by family and bytes.
struct IPAddress {
    int family = AF_INET;             // AF_INET or AF_INET6
    std::array<uint8_t, 16> bytes{};  // the first 4 for IPv4

    // Numeric text ("192.0.2.1", "2001:db8::1"); nothing for anything else.
    static std::optional<IPAddress> parse(const std::string& text);
    // The address of an AF_INET or AF_INET6 socket address; nothing for
    // another family or a record too short for its family.
    static std::optional<IPAddress> fromSockaddr(const sockaddr* address, socklen_t length);

    size_t byteCount() const { return family == AF_INET6 ? 16 : 4; }
    int bitCount() const { return static_cast<int>(byteCount() * 8); }
    bool isUnspecified() const;  // 0.0.0.0 or ::
    bool isLoopback() const;     // 127.0.0.0/8 or ::1
    // True when the first `prefixLength` bits equal those of `network` (of the same family).
    bool isInPrefix(const IPAddress& network, int prefixLength) const;
    std::string text() const;

    bool operator==(const IPAddress&) const = default;
};

}  // namespace net
