#pragma once

// Grey edge maps of an ARGB picture, one byte per pixel: 255 - m, where m is
// the Sobel magnitude of the channel sums R + G + B (0..765) of the eight
// neighbours, both gradients halved by an arithmetic shift, m the whole part
// of the single-precision square root, at most 255. Dark on edges, white on
// flat areas. The edge-and-blur pass and the brush-stroke painter build
// theirs here, into scratch, so that their source picture stays untouched.
// Both run in bands of rows on the engine's workers (RowBands.h).

#include <cmath>
#include <cstdint>

namespace edge_map_detail {

// The neighbours' sums: u(p), l(eft), r(ight), d(own) and the corners.
inline uint8_t edge_level(int ul, int u, int ur, int l, int r, int dl, int d, int dr)
{
    const int gx = (2 * l - 2 * r + ul - ur + dl - dr) >> 1;
    const int gy = (2 * u - 2 * d + ul + ur - dl - dr) >> 1;
    const int m = static_cast<int>(std::sqrt(static_cast<float>(gx * gx + gy * gy)));
    return static_cast<uint8_t>(255 - (m > 255 ? 255 : m));
}

}  // namespace edge_map_detail

// The edge map of the edge-and-blur pass, for every pixel of a w x h ARGB
// picture (rows of src_row bytes) into out (rows of w bytes). A neighbour
// outside the picture counts as the pixel itself, and the last column is read
// as a copy of the one before it (when there is one): the pass treats the
// last column as unreliable.
void edge_map_for_blur(const uint8_t* src, int w, int h, int src_row, uint8_t* out);

// The edge map of the brush-stroke painter: the same level for every pixel
// with all eight neighbours inside, and 255 on the outermost rows and columns.
void edge_map_for_painter(const uint8_t* src, int w, int h, int src_row, uint8_t* out);
