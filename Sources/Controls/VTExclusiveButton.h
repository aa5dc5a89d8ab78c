#pragma once

#include "uikit/Button.h"

#include <memory>

// A button that wants the screen to itself: while a finger is on it, touches
// on other views go nowhere, so two toolbar actions cannot run at once.
class VTExclusiveButton : public ui::Button {
public:
    // The builder: the button with exclusive touch on.
    static std::shared_ptr<VTExclusiveButton> create(const ui::Rect& frame = ui::Rect(),
                                                     ui::ButtonType type = ui::ButtonType::Custom);

    using ui::Button::Button;
};
