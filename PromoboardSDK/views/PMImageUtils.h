#pragma once

#include "graphics/Geometry.h"
#include "graphics/Image.h"

// The picture functions of the notification list: the grey icons of read
// rows, and two helpers the list keeps for its host.
//
// Each is a pure function of its input, safe on any thread: the cell runs the
// grey conversion on a background queue.
class PMImageUtils {
public:
    // The picture in grey at one pixel per point (its size in points, cut to
    // whole numbers): each pixel's red, green and blue become
    // 0.3 red + 0.59 green + 0.11 blue, alpha kept. The input itself when it
    // is empty or no context can be made for it.
    static gfx::ImageRef convertToGrayscale(const gfx::ImageRef& image);
    // The picture with `amount` (clamped to -255..255) added to red, green
    // and blue; each stays within 0 and the pixel's alpha, as its
    // premultiplied value must.
    static gfx::ImageRef brightenImage(const gfx::ImageRef& image, int amount);
    // The picture stretched to fill `size`.
    static gfx::ImageRef scaleToSize(gfx::Size size, const gfx::ImageRef& image);
};
