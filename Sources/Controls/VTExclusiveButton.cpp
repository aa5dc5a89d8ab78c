#include "Controls/VTExclusiveButton.h"

std::shared_ptr<VTExclusiveButton> VTExclusiveButton::create(const ui::Rect& frame, ui::ButtonType type)
{
    auto button = std::make_shared<VTExclusiveButton>(frame, type);
    button->setExclusiveTouch(true);
    return button;
}
