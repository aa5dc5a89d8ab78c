#pragma once

#include "uikit/HeadlessDriver.h"
#include "uikit/View.h"

namespace testing_support {

// The two clicks of a quick double click, as a person makes them: 60 ms apart.
inline constexpr double kDoubleClickApart = 0.06;

// Clicks `view` twice, the second click `apart` seconds after the first on
// the driver's manual clock (within the window's multi-click interval: the
// rest of a double click). False, and nothing sent, for a null view.
inline bool doubleClick(ui::HeadlessDriver& driver, const ui::View* view, double apart = kDoubleClickApart)
{
    if (!driver.tap(view))
        return false;
    driver.advance(apart);
    return driver.tap(view);
}

}  // namespace testing_support
