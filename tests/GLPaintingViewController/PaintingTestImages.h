#pragma once

// Pictures the painter's GL tests draw with.

#include "graphics/Bitmap.h"
#include "graphics/Image.h"
#include "support/RepeatedBytes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace painting_test {

// A picture of one colour: bytes in the layout's order.
inline gfx::ImageRef solid(int w, int h, gfx::AlphaInfo layout, std::array<uint8_t, 4> bytes)
{
    using testing_support::repeated;
    const auto row = repeated({bytes.begin(), bytes.end()}, w);
    return gfx::Image::make(gfx::Bitmap::create(w, h, layout, repeated(row, h)).value());
}

// 512 x 512, the centre 64 x 64 premultiplied white of alpha a, zero elsewhere:
// at zoom 1 a stamp covers exactly 64 x 64 mask texels with coverage a.
inline gfx::ImageRef squareBrush(uint8_t a)
{
    std::vector<uint8_t> px(512 * 512 * 4, 0);
    for (int y = 224; y < 288; ++y)
        for (int x = 224; x < 288; ++x)
            for (int c = 0; c < 4; ++c)
                px[(size_t(y) * 512 + size_t(x)) * 4 + size_t(c)] = a;
    return gfx::Image::make(gfx::Bitmap::create(512, 512, gfx::AlphaInfo::PremultipliedLast, std::move(px)).value());
}

}  // namespace painting_test
