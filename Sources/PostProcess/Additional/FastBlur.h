#pragma once

// Whole-buffer box blurs that effects run once per run (in
// prepare_for_process) to fill an auxiliary texture from the current image.
//
// Each costs a constant amount of work per pixel whatever the radius: the
// vertical window is kept as per-column running sums and the horizontal one
// as a running sum along the row, each moved by one add and one subtract per
// step. Windows reach past the borders by repeating the edge pixels, and the
// divisor is always the full window size (2 ry + 1)(2 rx + 1), so repeated
// edge pixels count as often as they repeat. Integer arithmetic throughout;
// every quotient is truncated.
//
// The rows are blurred in bands on the engine's workers; each band sums its
// first row's window afresh, so the bytes do not depend on the thread count.
//
// Radii below 0 count as 0 and radii above kFastBlurMaxRadius as that limit.
// The source may overlap the destination: it is then read from a copy, so the
// result is the same as from a separate source.

#include <cstdint>
#include <span>

inline constexpr int kFastBlurMaxRadius = 1 << 20;

// Box blur of one 8-bit channel of a width x height picture. `src` and `dst`
// point at the channel of pixel (0, 0); rows are src_row / dst_row bytes
// long, pixels src_step / dst_step bytes apart. ry is the vertical radius, rx
// the horizontal one.
void fast_blur(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, int src_step,
               int dst_step, int ry, int rx);

// fast_blur of the R, G and B bytes of an ARGB picture into an ARGB
// destination; the destination's A bytes are left as they were. With a
// row_step above 1 only the rows y % row_step == 0 are written (the rows a
// preview grid reads), the others are left as they were.
void fast_blur_argb(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, int ry, int rx,
                    int row_step = 1);

// The pixels of an ARGB blur a caller reads, and what it blurs.
struct FastBlurPick {
    std::span<const int> rows;     // ascending, each in [0, height)
    std::span<const int> columns;  // ascending, each in [0, width)
    bool negative = false;         // blur 255 - b for every byte b (a negative copy's blur)
};

// fast_blur_argb of the picked rows and columns only, packed: the blurred
// pixel (columns[j], rows[i]) goes to dst + i * dst_row + j * 4 (A bytes
// left as they were). The bytes are those of fast_blur_argb at those pixels,
// of the source or, when negative, of its negative. A caller that samples a
// few pixels of a large blur (a preview grid) writes and reads only those.
// False (nothing written) for a bad size or a list that is not ascending or
// leaves the picture.
bool fast_blur_argb_picked(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, int ry,
                           int rx, const FastBlurPick& pick);

// The blurred edge map of an ARGB picture as an opaque grey picture: the edge
// map of edge_map_for_blur (EdgeMap.h: 255 on flat areas, darker on edges),
// box-blurred with the given radii into R, then G = B = R and A = 255. The
// source is only read (the map is built in scratch), so previews and
// cancelled runs leave the current image as it was. row_step as above.
void fast_blur_ed_argb(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, int ry,
                       int rx, int row_step = 1);
