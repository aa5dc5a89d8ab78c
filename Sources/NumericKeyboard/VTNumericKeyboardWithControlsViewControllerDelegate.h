#pragma once

#include "uikit/Types.h"

class VTNumericKeyboardWithControlsViewController;

// The owner of a size keypad: it knows the current size and hears OK, Cancel
// and the end of the hide animation.
class VTNumericKeyboardWithControlsViewControllerDelegate {
public:
    virtual ~VTNumericKeyboardWithControlsViewControllerDelegate() = default;

    // The current width and height in pixels, whose ratio the lock keeps.
    virtual ui::Size getSizeOfConstraintForKeyboard(VTNumericKeyboardWithControlsViewController& keyboard) = 0;
    virtual void okPressedWithKeyboard(VTNumericKeyboardWithControlsViewController& keyboard) = 0;
    virtual void cancelPressedWithKeyboard(VTNumericKeyboardWithControlsViewController& keyboard) = 0;
    virtual void didHideKeyboard(VTNumericKeyboardWithControlsViewController& keyboard) = 0;
};
