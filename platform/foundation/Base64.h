#pragma once

#include "foundation/Value.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fnd {

// Standard Base64 (RFC 4648 alphabet with '+' and '/', '=' padding), as
// property lists and archives store their data.
class Base64 {
public:
    // lineLength 0 writes one line; otherwise lines of that many characters
    // (rounded down to a multiple of 4) joined by '\n'.
    static std::string encode(std::span<const uint8_t> bytes, size_t lineLength = 0);
    // Whitespace anywhere is skipped; any other character outside the
    // alphabet, misplaced padding or a truncated group gives nullopt.
    static std::optional<Data> decode(std::string_view text);
};

}  // namespace fnd
