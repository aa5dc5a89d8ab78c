#pragma once

#include "graphics/Image.h"

// Turning or mirroring a picture into one of the seven orientations other
// than upright, kept as class functions of the image type. They work on the
// stored pixels (the image's own orientation flag is not applied, as the
// painter's read-backs carry none) and answer a new image of scale 1,
// orientation Up.
struct UIImageVTImage {
    // Orientation o of the stored w x h pixels, a pixel at column i, row j
    // (from the top) landing at:
    //   1 half turn                          (w - 1 - i, h - 1 - j)
    //   2 quarter turn counter-clockwise     (j, w - 1 - i)
    //   3 quarter turn clockwise             (h - 1 - j, i)
    //   4 mirror left to right               (w - 1 - i, j)
    //   5 mirror top to bottom               (i, h - 1 - j)
    //   6 mirror across the anti-diagonal    (h - 1 - j, w - 1 - i)
    //   7 mirror across the main diagonal    (j, i)
    // The result is w x h for 1, 4, 5 and h x w for 2, 3, 6, 7. Null (logged)
    // for a null or empty image, an orientation outside 1..7 (upright is
    // nothing to turn), or when memory runs out.
    static gfx::ImageRef rotate(const gfx::ImageRef& image, int o);

    // Quarter turns: 0 answers the image itself; 1, 2, 3 are rotate with 2
    // (counter-clockwise), 1 (half) and 3 (clockwise). Null (logged) for
    // any other count.
    static gfx::ImageRef rotateBy90(const gfx::ImageRef& image, int quarterTurns);
};
