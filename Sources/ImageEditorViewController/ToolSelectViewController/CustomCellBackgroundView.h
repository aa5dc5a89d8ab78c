#pragma once

#include "uikit/View.h"

#include <cstdint>

// Where a cell sits in its group, which decides the rounded corners of its
// background.
enum CustomCellPosition : int32_t {
    CustomCellPositionTop = 0,
    CustomCellPositionMiddle = 1,
    CustomCellPositionBottom = 2,
    CustomCellPositionSingle = 3,
};

// A cell's background in a rounded group: filled and outlined, the corners
// of the group's ends rounded.
class CustomCellBackgroundView : public ui::View {
public:
    explicit CustomCellBackgroundView(const gfx::Rect& frame = gfx::Rect());

    gfx::Color borderColor() const { return borderColor_; }
    void setBorderColor(const gfx::Color& colour) { borderColor_ = colour; }
    gfx::Color fillColor() const { return fillColor_; }
    void setFillColor(const gfx::Color& colour) { fillColor_ = colour; }
    // A CustomCellPosition; other values draw nothing.
    int32_t position() const { return position_; }
    void setPosition(int32_t position) { position_ = position; }

    void drawRect(const gfx::Rect& rect) override;

private:
    gfx::Color borderColor_ = gfx::Color::black();
    gfx::Color fillColor_ = gfx::Color::white();
    int32_t position_ = CustomCellPositionSingle;
};
