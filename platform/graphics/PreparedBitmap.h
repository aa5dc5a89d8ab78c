#pragma once

#include "graphics/Bitmap.h"
#include "graphics/Geometry.h"

#include <cstddef>
#include <memory>

typedef struct _cairo_surface cairo_surface_t;

namespace gfx {

// A copy of a bitmap in the drawing engine's own pixel layout, for a picture
// that is drawn again and again while it changes seldom and in parts (a
// view's backing store): BitmapContext::drawBitmap with it converts nothing,
// and a change converts only the rectangle that changed.
class PreparedBitmap {
public:
    // A copy of the whole of `source`. Null when memory runs out.
    static std::unique_ptr<PreparedBitmap> make(const Bitmap& source);
    ~PreparedBitmap();
    PreparedBitmap(const PreparedBitmap&) = delete;
    PreparedBitmap& operator=(const PreparedBitmap&) = delete;

    int width() const;
    int height() const;
    // Whether this can be a copy of `source` (same size, same kind of layout).
    bool fits(const Bitmap& source) const;
    // Converts the pixels of `source` (which fits) inside `box` (pixels, y
    // down from the top row; clipped to the bitmap) into the copy.
    void update(const Bitmap& source, const Rect& box);
    // No pixel is translucent: kept as the pixels are converted, never scanned anew.
    bool isOpaque() const { return translucent_ == 0; }

    // For the drawing code of this layer.
    cairo_surface_t* surface() const { return surface_; }

private:
    explicit PreparedBitmap(cairo_surface_t* surface, bool alpha);
    // Translucent pixels of a stretch of one row of the copy.
    size_t translucentIn(int y, int x0, int x1) const;

    cairo_surface_t* surface_;
    bool alpha_;
    size_t translucent_ = 0;
};

}  // namespace gfx
