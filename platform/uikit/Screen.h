#pragma once

#include "uikit/Types.h"

namespace ui {

// The display: a 1024 x 768 point landscape screen. The scale (pixels per
// point) is 1 unless a front end or a test sets another before views are made.
class Screen {
public:
    static Screen& mainScreen();

    Rect bounds() const { return Rect(0, 0, 1024, 768); }
    // No status bar is shown, so the application has the whole screen.
    Rect applicationFrame() const { return bounds(); }
    float scale() const { return scale_; }
    void setScale(float scale);

private:
    float scale_ = 1;
};

}  // namespace ui
