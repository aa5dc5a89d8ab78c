#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// A universally unique identifier: 16 bytes, shown in the platform's
// 36-character form of upper-case hexadecimal digits in groups of 8-4-4-4-12
// joined by hyphens ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
class UUID {
public:
    using Bytes = std::array<uint8_t, 16>;

    // A new random (version 4) identifier from the kernel's random source.
    static UUID create();
    // Reads the 36-character form, in either case; nothing for anything else.
    static std::optional<UUID> fromString(std::string_view text);

    explicit UUID(const Bytes& bytes) : bytes_(bytes) {}

    const Bytes& bytes() const { return bytes_; }
    std::string UUIDString() const;
    // 4 for a random identifier.
    int version() const { return bytes_[6] >> 4; }

    bool operator==(const UUID&) const = default;

private:
    Bytes bytes_;
};

// Fills `size` bytes from the kernel's random source (identifiers, device
// ids); never fails: it falls back to /dev/urandom, then the library's
// random device.
void fillRandomBytes(uint8_t* out, size_t size);

// The text of a new random UUID: what names preview files, temporary
// uploads, cache entries and nonces.
std::string newUUIDString();

}  // namespace fnd
