#pragma once

#include "graphics/GraphicsTestUtil.h"

#include "graphics/Image.h"
#include "uikit/UITestUtil.h"

#include <cstdint>
#include <random>
#include <vector>

namespace canvas_test {

// An opaque image of random colours (A, R, G, B premultiplied bytes).
inline gfx::ImageRef noiseImage(int width, int height, unsigned seed = 7)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = i % 4 == 0 ? 255 : uint8_t(rng());
    return gfx::Image::make(gfx::Bitmap::create(width, height, gfx::AlphaInfo::PremultipliedFirst, bytes).value());
}

// An opaque image of one colour (0xAARRGGBB).
using ui_test::solidImage;

// A black brush mask of width x height with white where `white(x, y)`.
template <class F>
gfx::ImageRef maskImage(int width, int height, F white)
{
    std::vector<uint8_t> bytes;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t v = white(x, y) ? 255 : 0;
            bytes.insert(bytes.end(), {255, v, v, v});
        }
    return gfx::Image::make(gfx::Bitmap::create(width, height, gfx::AlphaInfo::PremultipliedFirst, bytes).value());
}

inline uint32_t pixelAt(const gfx::Image& image, int x, int y) { return gfx_test::pixelAt(*image.bitmap(), x, y); }

}  // namespace canvas_test
