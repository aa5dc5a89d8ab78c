#pragma once

#include "uikit/View.h"

// The square maker's overlay: the screen dimmed around a clear square window
// with a thin white outline. Clear background, takes no touches, so the
// photo under it pans and zooms.
class SquareView : public ui::View {
public:
    // The name keeps the design's spelling.
    SquareView(const ui::Rect& frame, const ui::Rect& squreRect);

    // The window, in the view's own coordinates; setting it redraws.
    ui::Rect squareRect() const { return squareRect_; }
    void setSquareRect(const ui::Rect& rect);

    void drawRect(const ui::Rect& rect) override;

private:
    ui::Rect squareRect_;
};
