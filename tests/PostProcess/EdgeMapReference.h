#pragma once

// The edge maps by their definition, one pixel at a time, for the tests of
// the edge maps and of the blurred edge map.

#include "KernelTestUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kernel_test {

// The Sobel level at (x, y), `sum(nx, ny)` giving R + G + B of a neighbour.
template <typename Sum>
uint8_t referenceEdgeLevel(int x, int y, Sum sum)
{
    const auto s = [&](int dx, int dy) { return sum(x + dx, y + dy); };
    const int gx = (2 * s(-1, 0) - 2 * s(1, 0) + s(-1, -1) - s(1, -1) + s(-1, 1) - s(1, 1)) >> 1;
    const int gy = (2 * s(0, -1) - 2 * s(0, 1) + s(-1, -1) + s(1, -1) - s(-1, 1) - s(1, 1)) >> 1;
    const int m = std::min(255, int(std::sqrt(float(gx * gx + gy * gy))));
    return uint8_t(255 - m);
}

// The map of the edge-and-blur pass: the last column reads as the one
// before it, neighbours outside count as the pixel itself.
inline std::vector<uint8_t> referenceEdgeMap(const Picture& p)
{
    const auto sum = [&](int x, int y) {
        const int cx = (x == p.w - 1 && p.w > 1) ? p.w - 2 : x;
        const uint8_t* q = p.at(cx, y);
        return q[1] + q[2] + q[3];
    };
    std::vector<uint8_t> out(size_t(p.w) * p.h);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            out[size_t(y) * p.w + x] = referenceEdgeLevel(x, y, [&](int nx, int ny) {
                return (nx < 0 || ny < 0 || nx >= p.w || ny >= p.h) ? sum(x, y) : sum(nx, ny);
            });
    return out;
}

// The map of the brush-stroke painter: white on the outermost rows and
// columns, the level wherever all eight neighbours are inside.
inline std::vector<uint8_t> referencePainterEdgeMap(const Picture& p)
{
    std::vector<uint8_t> out(size_t(p.w) * p.h, 255);
    for (int y = 1; y + 1 < p.h; ++y)
        for (int x = 1; x + 1 < p.w; ++x)
            out[size_t(y) * p.w + x] = referenceEdgeLevel(x, y, [&](int nx, int ny) {
                const uint8_t* q = p.at(nx, ny);
                return q[1] + q[2] + q[3];
            });
    return out;
}

}  // namespace kernel_test
