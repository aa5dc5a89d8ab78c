#pragma once

#include "PostProcess/PostProcessPixel.h"

#include <cstdint>
#include <vector>

// do_blur2's box mean (the 2r x 2r box from (x - r, y - r) to
// (x + r - 1, y + r - 1), reads clamped into the image) for any radius in
// constant time, from a summed-area table of the image's channel bytes.
//
// Clamping repeats the border pixels, so a box reaching past a border gives
// the border row or column (and the corner pixel) extra weight; the sum is
// the box's part inside the image plus those weighted borders, all in
// integers, and so exact however large the radius. The mean is that sum
// / 255 / (2r)^2, rounded once to single precision.
class ClampedBoxMean {
public:
    // Over `width` x `height` A, R, G, B pixels at `argb` (packed rows); the
    // table is a copy, the pixels are not read afterwards.
    ClampedBoxMean(const uint8_t* argb, int width, int height);

    // The mean around (x, y), which lies inside the image; r >= 1.
    RGBTriple mean(int x, int y, long long r) const;

private:
    // Sums R, G, B of columns c0..c1 and rows r0..r1 (inclusive, inside).
    void addRect(int c0, int c1, int r0, int r1, unsigned __int128 weight, unsigned __int128 (&sum)[3]) const;

    int m_width;
    int m_height;
    // (width + 1) x (height + 1) corners, three channels each: the sums of
    // the pixels above and left of each corner. Kept modulo 2^32 when every
    // rectangle's sum stays below 2^32 (then the wrap-around differences are
    // exact), else in 64 bits.
    std::vector<uint32_t> m_narrow;
    std::vector<uint64_t> m_wide;
};
