#include "GLPaintingViewController/TexturePixels.h"

#include "GLPaintingViewController/Texture2D.h"

#include "graphics/BitmapContext.h"
#include "graphics/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The drawn RGBX pixels packed into 16 bits each: red's top five bits, green's
// top six, blue's top five.
std::vector<uint8_t> packRGB565(const uint8_t* rgbx, unsigned width, unsigned height, size_t bytesPerRow)
{
    std::vector<uint8_t> out(size_t(width) * height * 2);
    for (unsigned y = 0; y < height; ++y) {
        const uint8_t* row = rgbx + y * bytesPerRow;
        uint8_t* dst = out.data() + size_t(y) * width * 2;
        for (unsigned x = 0; x < width; ++x) {
            const uint8_t* p = row + x * 4;
            const uint16_t v = uint16_t((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
            std::memcpy(dst + x * 2, &v, 2);
        }
    }
    return out;
}

}  // namespace

fnd::Result<TexturePixels> texturePixelsFromImage(const gfx::Image& image, std::optional<float> alphaValue)
{
    const gfx::BitmapRef& picture = image.bitmap();
    // Every picture of the graphics layer has a colour space, so only RGBA8888
    // and RGB565 come from images; A8 comes from raw data and text.
    const int format =
        gfx::hasAlpha(picture->alphaInfo()) ? kTexture2DPixelFormat_RGBA8888 : kTexture2DPixelFormat_RGB565;
    TexturePixels out;
    out.format = format;
    const RawMaskSides sides = rawMaskSides(unsigned(picture->width()), unsigned(picture->height()));
    out.width = sides.width;
    out.height = sides.height;
    const gfx::Float scale = sides.scale;
    out.contentSize = gfx::Size{gfx::Float(picture->width()) * scale, gfx::Float(picture->height()) * scale};
    // Four bytes a pixel first, RGBA (or RGBX for RGB565), packed rows.
    std::vector<uint8_t> drawn;
    if (format == kTexture2DPixelFormat_RGBA8888 && scale == 1) {
        // At full scale the picture's premultiplied bytes land unchanged in
        // the top-left corner: copied, not drawn, they are the same bytes at
        // a fraction of the cost (a mask is written on every stroke).
        drawn.assign(size_t(out.width) * out.height * 4, 0);
        picture->copyPixels(drawn.data(), size_t(out.width) * 4, gfx::AlphaInfo::PremultipliedLast);
    } else {
        auto context =
            gfx::BitmapContext::create(int(out.width), int(out.height),
                                       format == kTexture2DPixelFormat_RGBA8888 ? gfx::AlphaInfo::PremultipliedLast
                                                                                : gfx::AlphaInfo::NoneSkipLast);
        if (!context)
            return context.error();
        gfx::BitmapContext& c = **context;
        // y runs up: lifting by the unused height puts the picture in the top rows.
        c.translateCTM(0, gfx::Float(out.height) - out.contentSize.height);
        if (scale != 1)
            c.scaleCTM(scale, scale);
        c.drawImage(gfx::Rect(0, 0, gfx::Float(picture->width()), gfx::Float(picture->height())), *picture);
        drawn.resize(size_t(out.width) * out.height * 4);
        for (unsigned y = 0; y < out.height; ++y)
            std::memcpy(drawn.data() + size_t(y) * out.width * 4, c.data() + y * c.bytesPerRow(),
                        size_t(out.width) * 4);
    }
    if (alphaValue) {
        for (auto& byte : drawn)
            byte = uint8_t(float(byte) * *alphaValue);
    }
    if (format == kTexture2DPixelFormat_RGB565)
        out.bytes = packRGB565(drawn.data(), out.width, out.height, size_t(out.width) * 4);
    else
        out.bytes = std::move(drawn);
    return out;
}

fnd::Result<TexturePixels> texturePixelsFromString(std::string_view string, gfx::Size dimensions,
                                                   gfx::TextAlignment alignment, const std::string& fontName,
                                                   gfx::Float fontSize)
{
    TexturePixels out;
    out.format = kTexture2DPixelFormat_A8;
    out.width = powerOfTwoAtLeast(unsigned(std::max<gfx::Float>(1, std::ceil(dimensions.width))));
    out.height = powerOfTwoAtLeast(unsigned(std::max<gfx::Float>(1, std::ceil(dimensions.height))));
    out.contentSize = dimensions;
    // The graphics layer draws into four-byte pixels; text in white keeps its
    // coverage in the alpha byte, which is all an A8 texture holds.
    auto context = gfx::BitmapContext::create(int(out.width), int(out.height), gfx::AlphaInfo::PremultipliedLast);
    if (!context)
        return context.error();
    gfx::BitmapContext& c = **context;
    c.translateCTM(0, gfx::Float(out.height));
    c.scaleCTM(1, -1);
    c.setFillColor(gfx::Color::rgba(1, 1, 1, 1));
    gfx::drawText(c, string, gfx::Rect(gfx::Point{0, 0}, dimensions), gfx::Font::named(fontName, fontSize),
                  gfx::LineBreakMode::WordWrap, alignment);
    out.bytes.resize(size_t(out.width) * out.height);
    for (unsigned y = 0; y < out.height; ++y) {
        const uint8_t* row = c.data() + y * c.bytesPerRow();
        for (unsigned x = 0; x < out.width; ++x)
            out.bytes[size_t(y) * out.width + x] = row[x * 4 + 3];
    }
    return out;
}
