#pragma once

#include "uikit/GestureRecognizer.h"
#include "uikit/Touch.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace ui {

class View;

// The window's side of gesture recognition: which recognisers each touch
// goes to, and which touches the views no longer hear about because a
// recogniser took them.
class GestureTracker {
public:
    // A touch began on `hit`: the enabled recognisers of it and its
    // ancestors, the nearest first, take part in it (less those of ancestors
    // that yield to a control that was hit).
    void touchBegan(const Touch& touch, const View& hit);

    struct Routed {
        // The touches the views get in this phase.
        std::vector<TouchRef> toViews;
        // Touches a recogniser has just taken from views that already heard
        // of them: their views get touchesCancelled.
        std::vector<TouchRef> cancelledInViews;
    };
    // Gives one phase's touches to their recognisers first.
    Routed deliver(TouchPhase phase, const std::vector<TouchRef>& touches, const Event& event);

    // The touch has ended or was cancelled.
    void touchFinished(int64_t id);
    // After an event: the recognisers it reached that finished their gesture
    // with no touch down start over.
    void eventDone();

private:
    std::map<int64_t, std::vector<std::weak_ptr<GestureRecognizer>>> recognizers_;
    std::set<int64_t> withheld_;
    std::vector<std::weak_ptr<GestureRecognizer>> reached_;
};

}  // namespace ui
