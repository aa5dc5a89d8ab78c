#pragma once

#include "foundation/Value.h"
#include "graphics/Image.h"
#include "graphics/Orientation.h"

#include <string>
#include <string_view>

// Image helpers that the editor keeps as class functions of the image type:
// scale-to-fit with the orientation applied, a redraw that drops the
// orientation flag, and writing and reading image files with their
// properties.
//
// Options key of the writers: JPEG quality 0..1. Without it JPEG is written
// at kUIImageVUZDefaultJPEGQuality.
inline constexpr std::string_view kCGImageDestinationLossyCompressionQuality =
    "kCGImageDestinationLossyCompressionQuality";
inline constexpr float kUIImageVUZDefaultJPEGQuality = 0.9f;

struct UIImageVUZOptimizations {
    // The target size in pixels of scaleAndRotateImage for a stored bitmap of
    // W x H: unchanged when it already fits (never enlarged), else the
    // image's longer side is fitted to its argument and the other follows the
    // aspect (and may exceed its own argument). Before the orientation's
    // quarter turn, fractions kept.
    static gfx::Size scaledSize(int W, int H, float height, float width);

    // A new upright image (orientation Up, scale 1) of the scaled size, with
    // the quarter turns of the orientation swapping width and height. The
    // pixel size is the whole part of the size (at least 1). Null for a null
    // image or when memory runs out.
    static gfx::ImageRef scaleAndRotateImage(const gfx::ImageRef& image, float height, float width);

    // The bitmap as stored, redrawn at its pixel size into a new image whose
    // orientation is Up (the flag is not applied). Null for a null image.
    static gfx::ImageRef optimize_image(const gfx::ImageRef& image);

    // Writes one image of `type` ("public.jpeg" or "public.png") with the
    // property dictionary `options` (image-file property groups, applied to a
    // JPEG's metadata; kCGImageDestinationLossyCompressionQuality the JPEG
    // quality). The file is replaced atomically. NO for an unknown type and
    // also when encoding or writing fails, so that no caller takes a missing
    // file for a written one.
    static bool writeCGImage(const gfx::BitmapRef& image, const std::string& path, std::string_view type,
                             const fnd::Value& options);
    // The same into `data` (replaced; left unchanged on NO).
    static bool writeCGImage(const gfx::BitmapRef& image, fnd::Data& data, std::string_view type,
                             const fnd::Value& options);

    // The file's image as stored and, when `properties` is given, the file's
    // property dictionary (JPEG metadata; an empty dictionary for other
    // types). Null when the file cannot be read or decoded.
    static gfx::BitmapRef newCGImageFromURL(const std::string& path, fnd::Value* properties);

    // The part of the image's bitmap inside the rectangle (pixels, origin at
    // the top-left) as a new image of scale 1, orientation Up; null when the
    // rectangle misses it.
    static gfx::ImageRef subimage_of_image(const gfx::ImageRef& image, const gfx::Rect& rect);

    // The bitmap turned a quarter turn clockwise about its centre, drawn into
    // a new image of the bitmap's own size (scale 1, orientation Up): a
    // square turns whole, a wider or taller one keeps the part that falls
    // inside and is clear elsewhere. The orientation argument only names the
    // request; every call makes the same quarter turn. Null for a null image
    // or when memory runs out.
    static gfx::ImageRef rotate_image(const gfx::ImageRef& image, gfx::Orientation orientation);
    // The same quarter turn; the angle is not read.
    static gfx::ImageRef rotate_image(const gfx::ImageRef& image, float angle);
};
