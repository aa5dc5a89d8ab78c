#pragma once

#include "uikit/Control.h"

namespace ui {

// An on/off switch (79 x 27 points); a tap flips it and sends value changed.
class Switch : public Control {
public:
    explicit Switch(const Rect& frame = Rect());

    bool isOn() const { return on_; }
    // Setting the state in code sends no event.
    void setOn(bool on, bool animated = false);
    Color onTintColor() const { return onTint_; }
    void setOnTintColor(const Color& c);

    void endTrackingWithTouch(Touch* touch, const Event* event) override;
    void drawRect(const Rect& rect) override;
    Size sizeThatFits(Size) const override { return Size{79, 27}; }

private:
    bool on_ = false;
    Color onTint_ = Color::rgba(0.0f, 0.5f, 0.92f, 1);
};

}  // namespace ui
