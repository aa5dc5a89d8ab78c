#pragma once

#include "graphics/Color.h"

#include <cstddef>
#include <cstdint>

namespace gfx {

// Pixel layout conversions at this layer's edge. All are one tight pass over
// the rows; rows may be padded (row byte counts are given separately).
//
// Cairo's ARGB32 pixel is a native-endian 32-bit word (A in the top byte), so
// on the little-endian machines we build for its bytes are B, G, R, A in
// memory. Its RGB24 word has the same byte order with an unused top byte.

// src in `layout` → Cairo ARGB32 words. Skip layouts become alpha 255.
void convertToCairo(const uint8_t* src, size_t srcRowBytes, AlphaInfo layout, uint8_t* dst, size_t dstRowBytes,
                    int width, int height);

// Cairo ARGB32 (or RGB24) words → `layout`. Skip layouts get 255 in the skipped
// byte; for them the colour is taken as is (Cairo keeps an opaque surface's
// colour composited over black).
void convertFromCairo(const uint8_t* src, size_t srcRowBytes, uint8_t* dst, size_t dstRowBytes, AlphaInfo layout,
                      int width, int height);

// Between this layer's own layouts. Going from an alpha layout to a skip
// layout keeps the premultiplied colour (composited over black).
void convertPixels(const uint8_t* src, size_t srcRowBytes, AlphaInfo srcLayout, uint8_t* dst, size_t dstRowBytes,
                   AlphaInfo dstLayout, int width, int height);

// Exact 8-bit premultiplication helpers: round(c * a / 255) and
// round(c * 255 / a). Unpremultiplying and premultiplying again gives back
// the original premultiplied value for every c <= a.
inline uint8_t premultiply(unsigned c, unsigned a)
{
    const unsigned t = c * a + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}
inline uint8_t unpremultiply(unsigned c, unsigned a)
{
    if (a == 0)
        return 0;
    if (c >= a)
        return 255;
    return static_cast<uint8_t>((c * 255 + a / 2) / a);
}

}  // namespace gfx
