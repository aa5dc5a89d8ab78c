#pragma once

#include "uikit/WindowFit.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace ui {

// Scales a 4-byte-per-pixel picture (any channel order: each byte is
// averaged on its own, so premultiplied pixels stay premultiplied) from one
// size to another by pixel area: each output pixel is the average of the
// source area it covers, weighted by how much of each source pixel it covers.
// Shrinking, that is a box filter (no aliasing, no blur beyond what the size
// takes); growing, an output pixel inside one source pixel is exactly that
// pixel, and only pixels across a source edge mix two (crisp, not smeared);
// at the same size every pixel is copied as it is.
//
// Only what changed is recomputed: scale() takes the changed source
// rectangle and answers the output rectangle it touched.
class AreaScaler {
public:
    AreaScaler(int sourceWidth, int sourceHeight, int width, int height);

    int sourceWidth() const { return x_.sourceSize; }
    int sourceHeight() const { return y_.sourceSize; }
    int width() const { return x_.size; }
    int height() const { return y_.size; }

    // The output pixels whose source area meets the changed source box.
    PixelBox reach(const PixelBox& changedSource) const;
    // Recomputes reach(changedSource) of `out` (width() x height()) from
    // `source` (sourceWidth() x sourceHeight()); answers that box.
    PixelBox scale(const uint8_t* source, size_t sourceRowBytes, const PixelBox& changedSource, uint8_t* out,
                   size_t outRowBytes) const;

private:
    // The source pixels that make one output pixel along one axis, with
    // weights that add up to kOne.
    struct Axis {
        int sourceSize = 0, size = 0;
        std::vector<int> first;      // per output pixel: its first source pixel
        std::vector<int> tapsBegin;  // per output pixel + 1: where its weights start
        std::vector<uint32_t> weights;
        Axis(int sourceSize, int size);
        // Output pixels [begin, end) whose source span meets source [from, to).
        std::pair<int, int> reach(int from, int to) const;
    };
    Axis x_, y_;
};

}  // namespace ui
