#pragma once

#include "graphics/Bitmap.h"

namespace gfx {

// Resizes a bitmap to width x height, each axis on its own: where an axis
// shrinks, every output pixel is the area-weighted average of the source
// pixels it covers (a box filter, so a photo shrunk to a thumbnail does not
// alias); where it grows, output pixel centres interpolate linearly between
// the two nearest source pixel centres, edges clamped. Works on the
// premultiplied values, rounds to nearest. Keeps the layout. Null on an
// invalid size or when memory runs out.
BitmapRef resampleArea(const Bitmap& source, int width, int height);

}  // namespace gfx
