#pragma once

#include "uikit/Touch.h"
#include "uikit/Types.h"

#include "foundation/WeakSelf.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class View;

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

// Watches the touches of its view (and of the view's subviews) for one
// gesture and calls its targets' actions as the gesture's state changes. The
// window gives a touch to the recognisers of the hit view and its ancestors
// before the view sees it; when one recognises its gesture and cancels
// touches in its view (the default), the view gets touchesCancelled for the
// gesture's touches and hears nothing more of them.
//
// A subclass reads the touches in the touches... hooks and moves the state:
// a discrete gesture from Possible to Ended (Recognized) or Failed, a
// continuous one through Began and Changed to Ended or Cancelled. Actions
// are sent on Began, Changed, Ended and Cancelled. Once in an end state
// (Ended, Cancelled, Failed) the recogniser takes no further part in the
// touches it has and goes back to Possible, with reset(), when none of them
// is down any more.
//
// The view owns its recognisers; make them with std::make_shared. Main
// thread only.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using State = GestureRecognizerState;

    GestureRecognizer();
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    State state() const { return state_; }
    // A disabled recogniser gets no touches; disabling one in the middle of
    // its gesture cancels the gesture (a continuous one tells its targets).
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);
    // Whether the view loses the gesture's touches once it is recognised (default YES).
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool on) { cancelsTouchesInView_ = on; }
    // The view the recogniser is attached to, or null.
    View* view() const { return view_; }

    // Where the gesture is: the centroid of its touches in `view`'s space (the
    // window's for null); after the touches have lifted, where they lifted.
    Point locationInView(const View* view) const;
    size_t numberOfTouches() const { return touches_.size(); }

    // ---- target-action
    using Action = std::function<void(GestureRecognizer& sender)>;
    using ActionId = uint64_t;
    // Calls `action` on each state change that sends actions; an id for removeAction.
    ActionId addAction(Action action);
    void removeAction(ActionId id);
    // The target is held weakly (it must be owned by a shared pointer): a
    // target that is gone is not called. The action is one of its members,
    // with or without the sender.
    template <class T>
    ActionId addTarget(T* target, void (T::*action)(GestureRecognizer* sender))
    {
        std::weak_ptr<T> weak = weakTarget(target);
        return addTargetAction(target, [weak, action](GestureRecognizer& sender) {
            if (auto t = weak.lock())
                ((*t).*action)(&sender);
        });
    }
    template <class T>
    ActionId addTarget(T* target, void (T::*action)())
    {
        std::weak_ptr<T> weak = weakTarget(target);
        return addTargetAction(target, [weak, action](GestureRecognizer&) {
            if (auto t = weak.lock())
                ((*t).*action)();
        });
    }
    // Removes the target's actions (every action for a null target).
    void removeTarget(const void* target);
    size_t actionCount() const { return actions_.size(); }

protected:
    // The gesture's hooks; `touches` are those of this event that belong to
    // the recogniser. Not called while disabled or in an end state.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    // Back to the start of a gesture: a subclass clears what it counted.
    virtual void reset() {}
    // True for a gesture that is a control's own action (a single one-finger
    // tap): a touch that begins on an enabled control inside the view is left
    // to the control, so a button in a tappable area still works.
    virtual bool yieldsToControls() const { return false; }

    // Moves to `state` and sends the actions that state sends. An end state
    // reached while none of the recogniser's touches is down (a timer ran
    // out) resets at once.
    void setState(State state);

private:
    friend class View;
    friend class GestureTracker;

    template <class T>
    static std::weak_ptr<T> weakTarget(T* target)
    {
        auto weak = fnd::weakOf(target);
        if (weak.expired())
            warnUnowned();
        return weak;
    }
    static void warnUnowned();
    ActionId addTargetAction(const void* target, Action action);

    // The window's delivery (see GestureTracker).
    void handleTouches(TouchPhase phase, const TouchSet& touches, const Event& event);
    bool isFinished() const;
    bool hasRecognized() const;
    const std::vector<TouchRef>& touches() const { return touches_; }
    // Resets when in an end state with no touch down.
    void resetIfFinished();
    // Back to Possible, forgetting every touch.
    void resetNow();
    void setView(View* view);

    struct Entry {
        ActionId id;
        const void* target;
        Action action;
    };
    std::vector<Entry> actions_;
    ActionId nextId_ = 1;
    State state_ = State::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    View* view_ = nullptr;  // the view owns the recogniser and clears this when it lets go or dies
    std::vector<TouchRef> touches_;
    Point lastLocation_;  // window coordinates
};

using GestureRecognizerRef = std::shared_ptr<GestureRecognizer>;

}  // namespace ui
