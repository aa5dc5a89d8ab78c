#pragma once

#include "graphics/Image.h"

#include <vector>

namespace services_test {

// A small opaque picture whose every pixel differs: A, R, G, B rows.
inline gfx::ImageRef makeTestPicture(int width = 5, int height = 3)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(), {255, uint8_t(x * 40), uint8_t(y * 70), uint8_t(200 - x * y)});
    return gfx::Image::make(*gfx::Bitmap::create(width, height, gfx::AlphaInfo::PremultipliedFirst, pixels));
}

// Whether two pictures have the same size and A, R, G, B bytes.
inline bool samePicture(const gfx::Image& a, const gfx::Image& b)
{
    return a.pixelWidth() == b.pixelWidth() && a.pixelHeight() == b.pixelHeight() &&
        a.bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst) ==
        b.bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
}

}  // namespace services_test
