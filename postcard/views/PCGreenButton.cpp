#include "postcard/views/PCGreenButton.h"

#include "postcard/views/PCButtonLook.h"

PCGreenButton::PCGreenButton(const ui::Rect& frame, ui::ButtonType type) : ui::Button(frame, type) {}

void PCGreenButton::awakeFromNib()
{
    ui::Button::awakeFromNib();
    PCApplyButtonLook(*this, PCButtonLook::Green);
}
