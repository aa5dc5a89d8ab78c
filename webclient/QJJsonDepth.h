#pragma once

#include <algorithm>
#include <cstdint>

// The deepest nesting the JSON parser and writer take, whatever a caller sets.
// Parsed values are copied, destroyed and written recursively, and under
// AddressSanitizer a level of a copy costs more than 2 KiB of stack: 4,096
// levels overflowed the main thread's 8 MiB there. 1,024 levels keep every
// one of those operations well inside a thread's stack, and are still far
// deeper than any reply a web service sends. A larger setting is lowered to
// this bound, so deeper input is refused as too deep like at any other setting.
inline constexpr uint32_t kQJJsonDepthBound = 1024;

inline uint32_t boundedJsonDepth(uint32_t depth) { return std::min(depth, kQJJsonDepthBound); }

// The writers read 0 as "no limit", which is the bound too.
inline uint32_t boundedJsonWriterDepth(uint32_t depth)
{
    return depth == 0 ? kQJJsonDepthBound : boundedJsonDepth(depth);
}
