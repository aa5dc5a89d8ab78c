#pragma once

#include <cstdint>

// The sides of a raw mask file (and of the texture it is the memory image
// of) for a picture of w x h points: each side rounded up to a power of two,
// and while either exceeds 2048 both halve, the picture being drawn at that
// scale. Plain numbers, so that the history's checks need no GL.

inline constexpr unsigned kMaxTextureSide = 2048;

// The least power of two not below n (1 stays 1).
unsigned powerOfTwoAtLeast(unsigned n);

struct RawMaskSides {
    unsigned width = 0, height = 0;
    float scale = 1;  // the picture's drawing scale
};
RawMaskSides rawMaskSides(unsigned pictureWidth, unsigned pictureHeight);

// The length of a raw mask file of these sides: four bytes a pixel (RGBA8888,
// the one format the painter writes).
inline uint64_t rawMaskByteCount(const RawMaskSides& sides) { return uint64_t(sides.width) * sides.height * 4; }
