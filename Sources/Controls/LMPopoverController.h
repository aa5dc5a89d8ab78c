#pragma once

#include "uikit/PopoverController.h"

// A popover whose size only its owner sets: the content's own requests
// through setPopoverContentSize are ignored (a pushed list would otherwise
// shrink the options box), and setLMPopoverContentSize changes it.
class LMPopoverController : public ui::PopoverController {
public:
    using ui::PopoverController::PopoverController;

    void setPopoverContentSize(ui::Size size, bool animated) override;
    void setLMPopoverContentSize(ui::Size size, bool animated);
};
