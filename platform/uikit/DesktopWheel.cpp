#include "uikit/DesktopWheel.h"

namespace ui {

ScrollWheel scrollWheelForTurn(const DesktopWheelTurn& turn)
{
    const Float sign = turn.flipped ? -1 : 1;
    const Float across = turn.x * sign, away = turn.y * sign;
    ScrollWheel wheel;
    wheel.location = turn.location;
    if (turn.control) {
        wheel.zoom = away != 0 ? away : across;
        return wheel;
    }
    wheel.x = across * ScrollWheel::kLinesPerNotch;
    wheel.y = -away * ScrollWheel::kLinesPerNotch;
    if (turn.shift && wheel.x == 0) {
        wheel.x = wheel.y;
        wheel.y = 0;
    }
    return wheel;
}

}  // namespace ui
