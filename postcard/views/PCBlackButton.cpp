#include "postcard/views/PCBlackButton.h"

#include "postcard/views/PCButtonLook.h"

PCBlackButton::PCBlackButton(const ui::Rect& frame, ui::ButtonType type) : ui::Button(frame, type) {}

std::shared_ptr<PCBlackButton> PCBlackButton::buttonWithType(ui::ButtonType type)
{
    auto button = std::make_shared<PCBlackButton>(ui::Rect(0, 0, 300, 46), type);
    PCApplyButtonLook(*button, PCButtonLook::Black);
    return button;
}

void PCBlackButton::awakeFromNib()
{
    ui::Button::awakeFromNib();
    PCApplyButtonLook(*this, tag() == kRedTag ? PCButtonLook::Red : PCButtonLook::Black);
}
