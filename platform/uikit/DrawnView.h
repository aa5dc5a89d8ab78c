#pragma once

#include "uikit/View.h"

#include "graphics/BitmapContext.h"

#include <functional>

namespace ui {

// A view whose look is one drawing function: the small glyphs of the
// platform's controls (disclosure chevrons, check marks, editing controls,
// popover frames) that have no state of their own.
class DrawnView : public View {
public:
    using Draw = std::function<void(gfx::BitmapContext& context, const Rect& bounds)>;
    DrawnView(const Rect& frame, Draw draw) : View(frame), draw_(std::move(draw))
    {
        setOpaque(false);
        setBackgroundColor(Color::clear());
        setContentMode(ContentMode::Redraw);
    }
    void setDraw(Draw draw)
    {
        draw_ = std::move(draw);
        setNeedsDisplay();
    }
    void drawRect(const Rect& rect) override;

private:
    Draw draw_;
};

}  // namespace ui
