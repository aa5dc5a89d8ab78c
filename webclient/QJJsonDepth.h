#pragma once

#include <algorithm>
#include <cstdint>

// The deepest nesting the JSON parser and writer take, whatever a caller sets.
// Parsed values are destroyed, and written, recursively (a few stack frames a
// level); 4,096 levels stay far inside a thread's stack even under
// AddressSanitizer, where a million would overflow it. A larger setting is
// lowered to this bound, so deeper input is refused as too deep like at any
// other setting.
inline constexpr uint32_t kQJJsonDepthBound = 4096;

inline uint32_t boundedJsonDepth(uint32_t depth) { return std::min(depth, kQJJsonDepthBound); }

// The writers read 0 as "no limit", which is the bound too.
inline uint32_t boundedJsonWriterDepth(uint32_t depth)
{
    return depth == 0 ? kQJJsonDepthBound : boundedJsonDepth(depth);
}
