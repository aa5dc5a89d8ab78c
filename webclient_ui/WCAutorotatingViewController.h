#pragma once

#include "uikit/ViewController.h"

// A plain controller that turns with the device in every orientation: the
// credentials dialog builds on it, and presents itself from an invisible one.
class WCAutorotatingViewController : public ui::ViewController {
public:
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation /*orientation*/) const override
    {
        return true;
    }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskAll; }
};
