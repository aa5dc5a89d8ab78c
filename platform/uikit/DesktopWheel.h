#pragma once

#include "uikit/Responder.h"
#include "uikit/Types.h"

namespace ui {

// One turn of the desktop's wheel as the window front end receives it: the
// pointer's place and the wheel's notches (fractions of one from a touchpad),
// x positive to the right and y positive away from the user, with the
// keyboard's modifiers at that moment.
struct DesktopWheelTurn {
    Point location;  // interface points
    Float x = 0;
    Float y = 0;
    // The desktop reports the turn the other way round ("natural" scrolling).
    bool flipped = false;
    bool shift = false;
    bool control = false;
};

// The turn as the views take it: a wheel away from the user shows what lies
// above (the offset goes up), a sideways wheel or Shift with the vertical
// one scrolls across, and with Ctrl it zooms instead (away from the user in).
ScrollWheel scrollWheelForTurn(const DesktopWheelTurn& turn);

}  // namespace ui
