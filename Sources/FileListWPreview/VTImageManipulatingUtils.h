#pragma once

#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"

// The thumbnail maker and two solid-colour image makers.
class VTImageManipulatingUtils {
public:
    // The image scaled to fill `size` (points) keeping its proportions,
    // centred, the overflow cut off, its corners rounded by `radius` when
    // above 0 (transparent outside). An image of scale s gives a result of
    // scale s with s times the pixels. Null when it cannot be drawn.
    static gfx::ImageRef getCroppedImageFromImage(const gfx::ImageRef& image, gfx::Size size, float radius);

    // An image of `size` filled with the colour, its corners rounded by
    // `radius` when above 0. Null for an empty size.
    static gfx::ImageRef getImageWithSolidColor(const gfx::Color& color, gfx::Size size, float radius);
    // An image of the mask's size: the colour with the mask drawn over it.
    static gfx::ImageRef getImageWithSolidColor(const gfx::Color& color, const gfx::ImageRef& mask);
};
