#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace net {

// Lower-case hex of bytes, as digests are written in authentication headers.
std::string hexString(std::span<const uint8_t> bytes);

}  // namespace net
