#pragma once

#include <memory>

class OptionsViewController;
class SelectPostProcessVC;

// The main screen as the options screen's owner. The two answers are
// optional; the others are what the reset and Done need of the main screen.
class OptionsViewControllerDelegate {
public:
    virtual ~OptionsViewControllerDelegate() = default;
    virtual void options_view_controller_on_done(OptionsViewController& /*options*/) {}
    virtual void options_view_controller_on_cancel(OptionsViewController& /*options*/) {}
    // The effect browser, whose visible list shows unhidden effects after Done.
    virtual const std::shared_ptr<SelectPostProcessVC>& spp_vc() const = 0;
    // No effect is a favourite any more.
    virtual void resetFavorits() = 0;
    // Every effect's parameters back to their defaults.
    virtual void resetParametrs() = 0;
};
