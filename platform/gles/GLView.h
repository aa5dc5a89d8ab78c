#pragma once

#include "uikit/View.h"

#include <cstdint>
#include <vector>

namespace gles {

// A rectangle of the drawable in pixels, y down from the top row.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// A view whose content is a GL colour renderbuffer (Context::renderbufferStorage
// gives the renderbuffer the view's size). Backing is retained: the picture of
// the last present stays until the next one. Otherwise an ordinary view:
// geometry, opacity and hit testing come from its layer.
class GLView : public ui::View {
public:
    explicit GLView(const ui::Rect& frame = ui::Rect());

    int drawableWidth() const { return width_; }
    int drawableHeight() const { return height_; }
    // The presented picture: drawableWidth x drawableHeight pixels of A, R, G, B
    // bytes, premultiplied, rows top-down.
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    void drawRect(const ui::Rect& rect) override;

    // ---- for Context
    // A new drawable size clears the picture to transparent.
    void setDrawableSize(int width, int height);
    // A buffer for glReadPixels of `area` (RGBA rows, bottom-up).
    std::vector<uint8_t>& readbackScratch(const PixelRect& area);
    // Converts the rows read into the scratch buffer into the picture and
    // marks that part of the view for redrawing.
    void receiveGLRows(const PixelRect& area);

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t> scratch_;
};

}  // namespace gles
