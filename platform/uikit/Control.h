#pragma once

#include "uikit/Touch.h"
#include "uikit/View.h"

#include "foundation/WeakSelf.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// A view that turns touches into control events and sends them to its
// targets: touch down, drags in and out, touch up inside (the touch ended
// within the bounds) or outside, cancel, value changed.
//
// A disabled control tracks nothing and sends nothing; touches on it go to
// the view below, as on the platform.
class Control : public View {
public:
    explicit Control(const Rect& frame = Rect());

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isSelected() const { return selected_; }
    void setSelected(bool on);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on);
    // The state bits (ControlState).
    unsigned state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }
    // The keys that press this control, as a tap would, while it shows and
    // is enabled in the front-most layer: "Escape", "Return", or a chord
    // named with its modifiers first ("Ctrl+Z", "Ctrl+Shift+Z"); none by
    // default. A button titled "Cancel" or "Close" in a modal layer answers
    // Escape without being told.
    bool hasKeyEquivalent(const std::string& key) const;
    void setKeyEquivalent(std::string key) { keyEquivalents_ = {std::move(key)}; }
    void addKeyEquivalent(std::string key) { keyEquivalents_.push_back(std::move(key)); }

    using Action = std::function<void(Control* sender, const Event* event)>;
    using ActionId = uint64_t;
    // Calls `action` for each of the events in the mask; returns an id for removeAction.
    ActionId addAction(Action action, unsigned events);
    void removeAction(ActionId id);
    // target-action: the target is held weakly (it must be owned by a shared
    // pointer); the action is one of its members, with or without the sender.
    template <class T>
    ActionId addTarget(T* target, void (T::*action)(Control* sender), unsigned events)
    {
        auto weak = fnd::weakOf(target);
        if (weak.expired())
            warnUnowned(target);
        return addTargetAction(
            target,
            [weak, action](Control* sender, const Event*) {
                if (auto t = weak.lock())
                    ((*t).*action)(sender);
            },
            events);
    }
    template <class T>
    ActionId addTarget(T* target, void (T::*action)(), unsigned events)
    {
        auto weak = fnd::weakOf(target);
        if (weak.expired())
            warnUnowned(target);
        return addTargetAction(
            target,
            [weak, action](Control*, const Event*) {
                if (auto t = weak.lock())
                    ((*t).*action)();
            },
            events);
    }
    // Removes the target's actions for the events (all of them with a null target).
    void removeTarget(const void* target, unsigned events = ControlEventAllEvents);
    size_t actionCount(unsigned events) const;

    // Sends the events to the targets now, in the order they were added.
    void sendActionsForControlEvents(unsigned events, const Event* event = nullptr);

    // Tracking hooks for subclasses.
    virtual bool beginTrackingWithTouch(Touch& touch, const Event& event);
    virtual bool continueTrackingWithTouch(Touch& touch, const Event& event);
    virtual void endTrackingWithTouch(Touch* touch, const Event* event);
    virtual void cancelTrackingWithEvent(const Event* event);

    View* hitTest(Point p, const Event* event) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    // The state changed (enabled, selected, highlighted): redraw or relayout.
    virtual void stateDidChange();

private:
    ActionId addTargetAction(const void* target, Action action, unsigned events);
    static void warnUnowned(const void* target);

    struct Entry {
        ActionId id;
        const void* target;
        unsigned events;
        Action action;
    };
    std::vector<Entry> actions_;
    ActionId nextId_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    std::vector<std::string> keyEquivalents_;
};

}  // namespace ui
