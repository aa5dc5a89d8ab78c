#include "Controls/LMPopoverController.h"

void LMPopoverController::setPopoverContentSize(ui::Size /*size*/, bool /*animated*/) {}

void LMPopoverController::setLMPopoverContentSize(ui::Size size, bool animated)
{
    ui::PopoverController::setPopoverContentSize(size, animated);
}
