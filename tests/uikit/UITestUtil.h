#pragma once

#include "graphics/Bitmap.h"
#include "graphics/Image.h"
#include "support/RepeatedBytes.h"

#include <cstdint>
#include <vector>

namespace ui_test {

// A small picture from 0xAARRGGBB values, row by row.
inline gfx::ImageRef argbImage(int width, int height, std::initializer_list<uint32_t> values)
{
    std::vector<uint8_t> bytes;
    for (uint32_t v : values) {
        bytes.push_back(uint8_t(v >> 24));
        bytes.push_back(uint8_t(v >> 16));
        bytes.push_back(uint8_t(v >> 8));
        bytes.push_back(uint8_t(v));
    }
    return gfx::Image::make(
        gfx::Bitmap::create(width, height, gfx::AlphaInfo::PremultipliedFirst, std::move(bytes)).value());
}

// A plain picture of one colour.
inline gfx::ImageRef solidImage(int width, int height, uint32_t argb)
{
    using testing_support::repeated;
    const auto row = repeated({uint8_t(argb >> 24), uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)}, width);
    return gfx::Image::make(
        gfx::Bitmap::create(width, height, gfx::AlphaInfo::PremultipliedFirst, repeated(row, height)).value());
}

// The pixel at (x, y) of an image as 0xAARRGGBB.
inline uint32_t pixel(const gfx::Image& image, int x, int y)
{
    std::vector<uint8_t> px = image.bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    const size_t i = (size_t(y) * size_t(image.pixelWidth()) + size_t(x)) * 4;
    return uint32_t(px[i]) << 24 | uint32_t(px[i + 1]) << 16 | uint32_t(px[i + 2]) << 8 | px[i + 3];
}

}  // namespace ui_test
