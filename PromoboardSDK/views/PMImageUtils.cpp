#include "PromoboardSDK/views/PMImageUtils.h"

#include "graphics/Bitmap.h"
#include "graphics/BitmapContext.h"
#include "graphics/ImageContext.h"

#include "foundation/Log.h"

#include <algorithm>

namespace {

// Byte offsets in a pixel of gfx::AlphaInfo::PremultipliedLast: red, green,
// blue, then alpha.
constexpr size_t kRedByte = 0, kGreenByte = 1, kBlueByte = 2;

}  // namespace

gfx::ImageRef PMImageUtils::convertToGrayscale(const gfx::ImageRef& image)
{
    if (!image)
        return image;
    const gfx::Size size = image->size();
    const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
    if (width <= 0 || height <= 0)
        return image;
    auto made = gfx::BitmapContext::create(width, height, gfx::AlphaInfo::PremultipliedLast);
    if (!made) {
        fnd::log("grey icon not made: " + made.error().localizedDescription());
        return image;
    }
    gfx::BitmapContext& context = *made.value();
    // A fresh bitmap context is y-up, and pictures are drawn upright in the
    // y-down space of views: flipped, the top row stays the first in memory.
    context.translateCTM(0, height);
    context.scaleCTM(1, -1);
    image->drawInContext(context, gfx::Rect(0, 0, width, height));
    for (int y = 0; y < height; ++y) {
        uint8_t* pixel = context.data() + size_t(y) * context.bytesPerRow();
        for (int x = 0; x < width; ++x, pixel += 4) {
            const double grey = pixel[kRedByte] * 0.3 + pixel[kGreenByte] * 0.59 + pixel[kBlueByte] * 0.11;
            pixel[kRedByte] = pixel[kGreenByte] = pixel[kBlueByte] = static_cast<uint8_t>(grey);
        }
    }
    return gfx::Image::make(context.makeImage(), 1);
}

gfx::ImageRef PMImageUtils::brightenImage(const gfx::ImageRef& image, int amount)
{
    if (!image)
        return image;
    const int change = std::clamp(amount, -255, 255);
    const gfx::BitmapRef source = image->uprightBitmap();
    std::vector<uint8_t> pixels = source->pixels(gfx::AlphaInfo::PremultipliedFirst);
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const int alpha = pixels[i];
        for (size_t c = i + 1; c <= i + 3; ++c)
            pixels[c] = static_cast<uint8_t>(std::clamp(pixels[c] + change, 0, alpha));
    }
    auto bitmap =
        gfx::Bitmap::create(source->width(), source->height(), gfx::AlphaInfo::PremultipliedFirst, std::move(pixels));
    if (!bitmap) {
        fnd::log("brightened picture not made: " + bitmap.error().localizedDescription());
        return image;
    }
    return gfx::Image::make(bitmap.value(), image->scale());
}

gfx::ImageRef PMImageUtils::scaleToSize(gfx::Size size, const gfx::ImageRef& image)
{
    // The image context is y-down and draws pictures upright: the flip a
    // y-up context needs is already in it.
    if (!image || !gfx::beginImageContext(size))
        return nullptr;
    image->drawInRect(gfx::Rect(0, 0, size.width, size.height));
    gfx::ImageRef scaled = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return scaled;
}
