#pragma once

#include "graphics/Bitmap.h"

#include <optional>

namespace gfx {

// How a stored bitmap must be turned to show upright, in the platform's
// order (the numbering the editor stores and compares: 0..7). Left and Right
// name the turn the bitmap needs: Right means the stored pixels must be
// turned a quarter clockwise to look right (a camera held upright).
enum class Orientation : int {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    UpMirrored = 4,
    DownMirrored = 5,
    LeftMirrored = 6,
    RightMirrored = 7,
};

// The EXIF / TIFF "Orientation" numbering 1..8:
//   1 Up, 2 UpMirrored, 3 Down, 4 DownMirrored,
//   5 LeftMirrored, 6 Right, 7 RightMirrored, 8 Left.
std::optional<Orientation> orientationFromExif(int value);
int exifFromOrientation(Orientation orientation);

// Left, Right and their mirrors show the bitmap with width and height swapped.
inline bool swapsAxes(Orientation o)
{
    return o == Orientation::Left || o == Orientation::Right || o == Orientation::LeftMirrored ||
        o == Orientation::RightMirrored;
}

// The upright pixels: an exact re-arrangement (no resampling) of the bitmap
// for the orientation. Up returns the bitmap itself. Null only when memory
// runs out.
BitmapRef applyOrientation(const BitmapRef& bitmap, Orientation orientation);

// For drawing: the transform that maps the upright image's unit space
// (0..1 in x and y, y down, the displayed picture) to the stored bitmap's
// unit space. Used by the image drawing code and the tests.
AffineTransform orientationUnitTransform(Orientation orientation);

}  // namespace gfx
