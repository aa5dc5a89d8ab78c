#pragma once

#include "uikit/View.h"
#include "uikit/ViewController.h"

#include <string_view>

// The picker's one waiting overlay: a dimming view with a large spinner that
// covers a screen, and blocks its controls, while the picker waits for the
// service. Despite the name it locks the interface, not a thread. Main
// thread only.
class VTWaitingLock {
public:
    // The interface file that builds the overlay: its last top-level object
    // is the overlay, whose last subview is the spinner.
    static constexpr std::string_view kNibName = "VTWaitingLock";
    // Seconds of an animated fade in or out.
    static constexpr double kFadeDuration = 0.3;

    // Shows the overlay over the controller's view, on top of its subviews
    // (moving it there when it covers another screen), fading it in when
    // animated. The picker passes its navigation controller, so that the bar
    // is covered too.
    static void lockController(ui::ViewController& controller, bool animated);
    // Takes the overlay away, after a fade when animated; nothing when none
    // is shown. A lock that comes during the fade keeps it.
    static void unlockAnimated(bool animated);

    // The overlay while one is shown (fading out included), else null.
    static const ui::ViewRef& overlay();
    // Takes the overlay out without animation and forgets it.
    static void resetForTesting();

    VTWaitingLock() = delete;
};
