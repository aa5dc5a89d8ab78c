#include "graphics/PhotoBackground.h"

#include "foundation/Log.h"

namespace gfx {

ImageRef PhotoBackground::flattened(const ImageRef& image)
{
    if (!image || !image->bitmap() || image->bitmap()->isOpaque())
        return image;
    const Bitmap& bitmap = *image->bitmap();
    // Premultiplied components already hold colour x alpha: over the
    // background each gains the background's share, level x (1 - alpha).
    std::vector<uint8_t> pixels = bitmap.pixels(AlphaInfo::PremultipliedLast);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const unsigned uncovered = 255u - pixels[i + 3];
        for (size_t c = 0; c < 3; ++c)
            pixels[i + c] = uint8_t(pixels[i + c] + (uncovered * kLevel + 127) / 255);
        pixels[i + 3] = 255;
    }
    auto opaque = Bitmap::create(bitmap.width(), bitmap.height(), AlphaInfo::NoneSkipLast, std::move(pixels));
    if (!opaque) {
        fnd::log("the photo could not be laid on its background: " + opaque.error().localizedDescription());
        return nullptr;
    }
    return Image::make(*opaque, image->scale(), image->orientation());
}

}  // namespace gfx
