#pragma once

// Stamps a colour through a grey mask into an ARGB picture: the brush-stroke
// painter's stamp. Byte 1 of each mask pixel is a keep coverage: 10 or less
// paints the colour, 245 or more keeps the picture, anything between mixes
// (picture * g + colour * (255 - g)) >> 8 per channel. The picture's A bytes
// are not touched; mask pixels that fall outside the picture are skipped.

#include <cstdint>

// mask: mask_w x mask_h pixels of 4 bytes, rows of mask_row bytes; dst:
// dst_w x dst_h ARGB pixels, rows of dst_row bytes. Mask pixel (column j,
// row i) lands on picture pixel (x + j, y + i).
void draw_image(const uint8_t* mask, uint8_t* dst, int mask_w, int mask_h, int dst_w, int dst_h, int mask_row,
                int dst_row, int x, int y, uint8_t r, uint8_t g, uint8_t b);
