#pragma once

#include "uikit/AlertView.h"

#include <memory>
#include <string>

// An alert without buttons that shows one view of its own inside its box (a
// spinner, a progress bar) at that view's frame, in the box's coordinates;
// the box grows to hold it. The waiting alerts put their indicator there.
class AccessoryAlertView : public ui::AlertView {
public:
    AccessoryAlertView(std::string title, std::string message, ui::ViewRef accessory);

    const ui::ViewRef& accessoryView() const { return accessory_; }

protected:
    void build() override;

private:
    ui::ViewRef accessory_;
};
