#pragma once

#include "graphics/Bitmap.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace gfx_test {

// A bitmap from 0xAARRGGBB values, row by row (top row first), stored as
// bytes A, R, G, B.
inline gfx::BitmapRef argbBitmap(int width, int height, std::initializer_list<uint32_t> values,
                                 gfx::AlphaInfo layout = gfx::AlphaInfo::PremultipliedFirst)
{
    std::vector<uint8_t> bytes;
    for (uint32_t v : values) {
        bytes.push_back(uint8_t(v >> 24));
        bytes.push_back(uint8_t(v >> 16));
        bytes.push_back(uint8_t(v >> 8));
        bytes.push_back(uint8_t(v));
    }
    return gfx::Bitmap::create(width, height, layout, std::move(bytes)).value();
}

// The pixel at (x, y) (y from the top row) as 0xAARRGGBB, whatever the layout.
inline uint32_t pixelAt(const gfx::Bitmap& b, int x, int y)
{
    const uint8_t* p = b.row(y) + size_t(x) * 4;
    if (gfx::alphaFirst(b.alphaInfo()))
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

inline std::vector<uint32_t> allPixels(const gfx::Bitmap& b)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            out.push_back(pixelAt(b, x, y));
    return out;
}

}  // namespace gfx_test
