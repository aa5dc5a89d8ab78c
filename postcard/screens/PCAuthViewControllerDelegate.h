#pragma once

namespace ui {
class ViewController;
}

// Hears how the sign-in screen ended: signed in, or cancelled.
class PCAuthViewControllerDelegate {
public:
    virtual ~PCAuthViewControllerDelegate() = default;
    virtual void authViewControllerDidFinish(ui::ViewController& controller, bool authenticated) = 0;
};
