#pragma once

#include "uikit/ImageView.h"

#include "graphics/Bitmap.h"
#include "graphics/Image.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace promo_test {

using Pixel = std::array<uint8_t, 4>;  // A, R, G, B premultiplied

// PNG bytes of a picture of one colour.
inline std::string png(Pixel pixel, int width = 40, int height = 40)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < width * height; ++i)
        bytes.insert(bytes.end(), pixel.begin(), pixel.end());
    const auto image = gfx::Image::make(
        gfx::Bitmap::create(width, height, gfx::AlphaInfo::PremultipliedFirst, std::move(bytes)).value());
    const fnd::Data data = image->pngRepresentation().value();
    return std::string(data.begin(), data.end());
}

// The first pixel of a view's picture, or nothing when it shows none.
inline std::optional<Pixel> firstPixel(const ui::ImageView& view)
{
    if (!view.image())
        return std::nullopt;
    const std::vector<uint8_t> bytes = view.image()->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    return Pixel{bytes[0], bytes[1], bytes[2], bytes[3]};
}

}  // namespace promo_test
