#pragma once

// Box blurs whose radius grows with the distance from a sharp zone, for the
// radial blur and the tilt-shift (miniature) looks. Both read R, G and B
// (bytes 1, 2, 3) of an ARGB source and write the same bytes of an ARGB
// destination; the destination's A bytes are not written. Every window is
// centred on its output pixel and clipped to the picture, and the mean is an
// integer division by the number of pixels inside; a pixel whose radius is 0
// is copied unchanged.
//
// The radius of distance δ from the centre, with maximum M and focus
// distance F, is 0 when δ <= F, else floor(M (δ - F) / (width div 2)), times
// 0.2 for the radial blur (before the floor), at most M (computed in double).
// Radii are full ints: above 255 they keep growing rather than wrap. A
// picture one pixel wide divides by 1, and M below 0 counts as 0.
//
// Windows are kept as running sums that add and remove only the rows and
// columns that enter or leave them. The rows are blurred in bands on the
// engine's workers, each band filling its windows afresh, so the bytes do
// not depend on the thread count. The source may overlap the destination;
// it is then read from a copy. With a row_step above 1 only the rows
// y % row_step == 0 are written (the rows a preview grid reads), the others
// are left as they were.

#include <cstdint>

// Radial: column radius rx[x] from |x - cx|, row radius ry[y] from |y - cy|,
// both over half the width. Output (x, y) sums, over the columns x' within
// h = (rx[x] + ry[y]) div 2 of x, each column's pixels within its own
// h(x', y) of row y: the window follows the radius, so it is not a rectangle
// where the radius changes across it.
void blur_radial_argb(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, int cx, int cy,
                      int max_radius, int focus, int row_step = 1);

// Tilt-shift: radius r[y] from |y - cy|; output (x, y) is the mean of the
// rectangle within h = r[y] div 2 of (x, y) in both directions.
void blur_vertical_argb(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, int cy,
                        int max_radius, int focus, int row_step = 1);

// The radius at distance `delta` (both blurs; `radial` adds the 0.2 factor).
int variable_blur_radius(long long delta, int max_radius, int focus, int width, bool radial);
