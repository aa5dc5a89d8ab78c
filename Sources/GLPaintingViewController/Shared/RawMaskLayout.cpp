#include "GLPaintingViewController/Shared/RawMaskLayout.h"

#include <algorithm>
#include <bit>

unsigned powerOfTwoAtLeast(unsigned n) { return n <= 1 ? 1 : std::bit_ceil(n); }

RawMaskSides rawMaskSides(unsigned pictureWidth, unsigned pictureHeight)
{
    RawMaskSides sides{powerOfTwoAtLeast(pictureWidth), powerOfTwoAtLeast(pictureHeight), 1};
    while (sides.width > kMaxTextureSide || sides.height > kMaxTextureSide) {
        sides.width = std::max(1u, sides.width / 2);
        sides.height = std::max(1u, sides.height / 2);
        sides.scale *= 0.5f;
    }
    return sides;
}
