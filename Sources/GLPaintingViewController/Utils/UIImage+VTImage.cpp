#include "GLPaintingViewController/Utils/UIImage+VTImage.h"

#include "foundation/Log.h"
#include "graphics/Orientation.h"

#include <optional>
#include <string>

namespace {

// The platform arrangement that shows the stored pixels the way the table
// of rotate places them: the display of orientation X is exactly the picture
// turned by it. Only the two diagonal mirrors are numbered the other way
// round.
std::optional<gfx::Orientation> arrangementOf(int o)
{
    switch (o) {
    case 1: return gfx::Orientation::Down;
    case 2: return gfx::Orientation::Left;
    case 3: return gfx::Orientation::Right;
    case 4: return gfx::Orientation::UpMirrored;
    case 5: return gfx::Orientation::DownMirrored;
    case 6: return gfx::Orientation::RightMirrored;
    case 7: return gfx::Orientation::LeftMirrored;
    default: return std::nullopt;
    }
}

}  // namespace

gfx::ImageRef UIImageVTImage::rotate(const gfx::ImageRef& image, int o)
{
    const std::optional<gfx::Orientation> arrangement = arrangementOf(o);
    if (!arrangement) {
        fnd::log("image not turned: orientation " + std::to_string(o) + " is not one of 1 to 7");
        return nullptr;
    }
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) {
        fnd::log("image not turned: there is no picture");
        return nullptr;
    }
    gfx::BitmapRef turned = gfx::applyOrientation(image->bitmap(), *arrangement);
    if (!turned) {
        fnd::log("image not turned: out of memory for " + std::to_string(image->pixelWidth()) + " x " +
                 std::to_string(image->pixelHeight()) + " pixels");
        return nullptr;
    }
    return gfx::Image::make(std::move(turned), 1, gfx::Orientation::Up);
}

gfx::ImageRef UIImageVTImage::rotateBy90(const gfx::ImageRef& image, int quarterTurns)
{
    switch (quarterTurns) {
    case 0: return image;
    case 1: return rotate(image, 2);
    case 2: return rotate(image, 1);
    case 3: return rotate(image, 3);
    default:
        fnd::log("image not turned: " + std::to_string(quarterTurns) + " quarter turns is not one of 0 to 3");
        return nullptr;
    }
}
