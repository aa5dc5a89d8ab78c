#include "postcard/views/PCImageUtilities.h"

#include "graphics/BitmapContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using gfx::Orientation;

gfx::AffineTransform PCImageUtilities::transformForOrientation(Orientation orientation, gfx::Size size)
{
    const gfx::Float w = size.width;
    const gfx::Float h = size.height;
    gfx::AffineTransform transform = gfx::AffineTransform::identity();
    switch (orientation) {
    case Orientation::Down:
    case Orientation::DownMirrored: transform = transform.translatedBy(w, h).rotatedBy(std::numbers::pi); break;
    case Orientation::Left:
    case Orientation::LeftMirrored: transform = transform.translatedBy(w, 0).rotatedBy(std::numbers::pi / 2); break;
    case Orientation::Right:
    case Orientation::RightMirrored: transform = transform.translatedBy(0, h).rotatedBy(-std::numbers::pi / 2); break;
    default: break;
    }
    switch (orientation) {
    case Orientation::UpMirrored:
    case Orientation::DownMirrored: transform = transform.translatedBy(w, 0).scaledBy(-1, 1); break;
    case Orientation::LeftMirrored:
    case Orientation::RightMirrored: transform = transform.translatedBy(h, 0).scaledBy(-1, 1); break;
    default: break;
    }
    return transform;
}

gfx::ImageRef PCImageUtilities::_resizeImage(const gfx::ImageRef& image, gfx::Size newSize, gfx::Rect drawRect,
                                             Orientation orientation)
{
    if (!image)
        return nullptr;
    const gfx::Rect rect = drawRect.integral();
    const gfx::Rect transposed(rect.origin.y, rect.origin.x, rect.size.height, rect.size.width);
    const gfx::BitmapRef& source = image->bitmap();
    // A source without alpha draws into a canvas without alpha.
    const gfx::AlphaInfo layout =
        gfx::hasAlpha(source->alphaInfo()) ? source->alphaInfo() : gfx::AlphaInfo::NoneSkipLast;
    auto context = gfx::BitmapContext::create(static_cast<int>(std::lround(newSize.width)),
                                              static_cast<int>(std::lround(newSize.height)), layout);
    if (!context)
        return nullptr;
    (*context)->concatCTM(transformForOrientation(orientation, newSize));
    (*context)->setInterpolationQuality(gfx::InterpolationQuality::High);
    (*context)->drawImage(gfx::swapsAxes(orientation) ? transposed : rect, *source);
    return gfx::Image::make((*context)->makeImage());
}

gfx::ImageRef PCImageUtilities::resizeImage(const gfx::ImageRef& image, gfx::Size newSize, Orientation desired)
{
    return _resizeImage(image, newSize, gfx::Rect(0, 0, newSize.width, newSize.height), desired);
}

gfx::ImageRef PCImageUtilities::resizeImage(const gfx::ImageRef& image, gfx::Size newSize)
{
    return image ? resizeImage(image, newSize, image->orientation()) : nullptr;
}

gfx::Rect PCImageUtilities::fitDrawRect(gfx::Size imageSize, int contentMode, gfx::Size bounds)
{
    const gfx::Float horizontal = bounds.width / imageSize.width;
    const gfx::Float vertical = bounds.height / imageSize.height;
    gfx::Float scale = 1;
    if (contentMode == ContentModeAspectFit)
        scale = std::min(horizontal, vertical);
    else if (contentMode == ContentModeAspectFill)
        scale = std::max(horizontal, vertical);
    const gfx::Size drawn{scale * imageSize.width, scale * imageSize.height};
    return gfx::Rect(-(drawn.width - bounds.width) / 2, -(drawn.height - bounds.height) / 2, drawn.width, drawn.height);
}

gfx::ImageRef PCImageUtilities::resizeImage(const gfx::ImageRef& image, int contentMode, gfx::Size bounds)
{
    if (!image)
        return nullptr;
    return _resizeImage(image, bounds, fitDrawRect(image->size(), contentMode, bounds), image->orientation());
}

gfx::Rect PCImageUtilities::cropDrawRect(gfx::Size imageSize, Orientation orientation, gfx::Point offset,
                                         gfx::Size contentSize, gfx::Size finalSize)
{
    const gfx::Float w = imageSize.width;
    const gfx::Float h = imageSize.height;
    gfx::Float ox = offset.x;
    gfx::Float oy = offset.y;
    // The offset in the drawing space (y up, the stored pixels' turn undone).
    const bool flipY = orientation == Orientation::Up || orientation == Orientation::RightMirrored ||
        orientation == Orientation::Left || orientation == Orientation::UpMirrored;
    const bool flipX = orientation == Orientation::Down || orientation == Orientation::LeftMirrored ||
        orientation == Orientation::Left || orientation == Orientation::UpMirrored;
    if (flipY)
        oy = h - oy - contentSize.height;
    if (flipX)
        ox = w - ox - contentSize.width;
    const gfx::Float dw = std::ceil(finalSize.width * w / contentSize.width);
    const gfx::Float dh = std::ceil(finalSize.height * h / contentSize.height);
    // A thin gap at the edge (at most 3 points) is closed.
    const auto closeGap = [](gfx::Float v) { return v > 0 && v <= 3 ? 0 : v; };
    return gfx::Rect(closeGap(-(dw / w * ox)), closeGap(-(dh / h * oy)), dw, dh);
}

gfx::ImageRef PCImageUtilities::cropImage(const gfx::ImageRef& image, gfx::Point offset, gfx::Size contentSize,
                                          gfx::Size finalSize)
{
    if (!image)
        return nullptr;
    const gfx::Rect rect = cropDrawRect(image->size(), image->orientation(), offset, contentSize, finalSize);
    return _resizeImage(image, finalSize, rect, image->orientation());
}
