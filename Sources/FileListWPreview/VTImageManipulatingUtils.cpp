#include "FileListWPreview/VTImageManipulatingUtils.h"

#include "graphics/BitmapContext.h"
#include "graphics/Path.h"

#include <algorithm>
#include <cmath>

namespace {

// A transparent context of the size in whole pixels, clipped to rounded
// corners when the radius is above 0.
gfx::BitmapContextRef makeClippedContext(gfx::Float width, gfx::Float height, gfx::Float radius)
{
    const int w = static_cast<int>(std::lround(width));
    const int h = static_cast<int>(std::lround(height));
    if (w < 1 || h < 1)
        return nullptr;
    auto context = gfx::BitmapContext::create(w, h, gfx::AlphaInfo::PremultipliedFirst);
    if (!context)
        return nullptr;
    if (radius > 0) {
        (*context)->addPath(gfx::Path::roundedRect(gfx::Rect{0, 0, gfx::Float(w), gfx::Float(h)}, radius));
        (*context)->clip();
    }
    return *context;
}

}  // namespace

gfx::ImageRef VTImageManipulatingUtils::getCroppedImageFromImage(const gfx::ImageRef& image, gfx::Size size,
                                                                 float radius)
{
    if (!image || !(size.width > 0) || !(size.height > 0))
        return nullptr;
    const float scale = image->scale() != 1.0f && image->scale() > 0 ? image->scale() : 1.0f;
    const gfx::Float W = size.width * scale, H = size.height * scale;
    const gfx::Size picture = image->size();
    if (!(picture.width > 0) || !(picture.height > 0))
        return nullptr;
    const gfx::Float m = std::min(picture.width / W, picture.height / H);
    auto context = makeClippedContext(W, H, radius * scale);
    if (!context)
        return nullptr;
    // In units of the picture's points, the bitmap spans W*m by H*m; the
    // picture is centred on it so the overflow is cut evenly on both sides.
    context->scaleCTM(1 / m, 1 / m);
    const gfx::Float x0 = std::round((W * m - picture.width) / 2);
    const gfx::Float y0 = std::round((H * m - picture.height) / 2);
    context->drawImage(gfx::Rect{x0, y0, picture.width, picture.height}, *image->uprightBitmap());
    return gfx::Image::make(context->makeImage(), scale);
}

gfx::ImageRef VTImageManipulatingUtils::getImageWithSolidColor(const gfx::Color& color, gfx::Size size, float radius)
{
    auto context = makeClippedContext(size.width, size.height, radius);
    if (!context)
        return nullptr;
    context->setFillColor(color);
    context->fillRect(gfx::Rect{0, 0, size.width, size.height});
    return gfx::Image::make(context->makeImage());
}

gfx::ImageRef VTImageManipulatingUtils::getImageWithSolidColor(const gfx::Color& color, const gfx::ImageRef& mask)
{
    if (!mask)
        return nullptr;
    const gfx::Size size = mask->size();
    auto context = makeClippedContext(size.width, size.height, 0);
    if (!context)
        return nullptr;
    const gfx::Rect all{0, 0, size.width, size.height};
    context->setFillColor(color);
    context->fillRect(all);
    context->drawImage(all, *mask->uprightBitmap());
    return gfx::Image::make(context->makeImage());
}
