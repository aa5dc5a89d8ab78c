#pragma once

#include "graphics/Geometry.h"
#include "graphics/Image.h"
#include "graphics/Orientation.h"

// Scaling and cropping of the postcard's pictures, drawn with the picture's
// orientation undone, so that every result is upright.
class PCImageUtilities {
public:
    enum ContentMode : int { ContentModeAspectFit = 1, ContentModeAspectFill = 2 };

    // The part at `offset` of `contentSize` (in the image's points) scaled to `finalSize`.
    static gfx::ImageRef cropImage(const gfx::ImageRef& image, gfx::Point offset, gfx::Size contentSize,
                                   gfx::Size finalSize);
    // Fitted (1) or filled (2) into `bounds`, centred; any other mode draws at scale 1.
    static gfx::ImageRef resizeImage(const gfx::ImageRef& image, int contentMode, gfx::Size bounds);
    static gfx::ImageRef resizeImage(const gfx::ImageRef& image, gfx::Size newSize);
    static gfx::ImageRef resizeImage(const gfx::ImageRef& image, gfx::Size newSize, gfx::Orientation desired);
    // The drawing core: the stored pixels into `drawRect` (made integral) of
    // a canvas of `newSize`, turned by `orientation`; null when the canvas
    // cannot be made.
    static gfx::ImageRef _resizeImage(const gfx::ImageRef& image, gfx::Size newSize, gfx::Rect drawRect,
                                      gfx::Orientation orientation);
    // Maps a canvas of `size` (y up) so that stored pixels drawn into it show upright.
    static gfx::AffineTransform transformForOrientation(gfx::Orientation orientation, gfx::Size size);

    // Where resizeImage(image, mode, bounds) draws the image.
    static gfx::Rect fitDrawRect(gfx::Size imageSize, int contentMode, gfx::Size bounds);
    // Where cropImage draws the whole image on the final canvas.
    static gfx::Rect cropDrawRect(gfx::Size imageSize, gfx::Orientation orientation, gfx::Point offset,
                                  gfx::Size contentSize, gfx::Size finalSize);
};
