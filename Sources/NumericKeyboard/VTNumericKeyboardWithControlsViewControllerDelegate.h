#pragma once

#include "uikit/Types.h"

#include <optional>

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
    // Where the crop-size keypad centres its panel across the screen, when
    // the owner keeps part of the screen for something else; by default the
    // panel stands at the screen's middle.
    virtual std::optional<ui::Float> panelCentreXForKeyboard(VTNumericKeyboardWithControlsViewController& /*keyboard*/)
    {
        return std::nullopt;
    }
};
