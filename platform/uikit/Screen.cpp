#include "uikit/Screen.h"

#include <cmath>

namespace ui {

Screen& Screen::mainScreen()
{
    static Screen screen;
    return screen;
}

void Screen::setScale(float scale)
{
    if (std::isfinite(scale) && scale >= 1 && scale <= 4)
        scale_ = scale;
}

}  // namespace ui
