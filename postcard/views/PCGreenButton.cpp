#include "postcard/PCGreenButton.h"

#include "postcard/PCButtonLook.h"

PCGreenButton::PCGreenButton(const ui::Rect& frame, ui::ButtonType type) : ui::Button(frame, type) {}

void PCGreenButton::awakeFromNib()
{
    ui::Button::awakeFromNib();
    PCApplyButtonLook(*this, PCButtonLook::Green);
}
