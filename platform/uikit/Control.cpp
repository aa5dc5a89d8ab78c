#include "uikit/Control.h"

#include "foundation/Log.h"

#include <algorithm>

namespace ui {

Control::Control(const Rect& frame) : View(frame) {}

void Control::setEnabled(bool on)
{
    if (enabled_ == on)
        return;
    enabled_ = on;
    if (!on) {
        tracking_ = false;
        highlighted_ = false;
    }
    stateDidChange();
}

void Control::setSelected(bool on)
{
    if (selected_ == on)
        return;
    selected_ = on;
    stateDidChange();
}

void Control::setHighlighted(bool on)
{
    if (highlighted_ == on)
        return;
    highlighted_ = on;
    stateDidChange();
}

unsigned Control::state() const
{
    unsigned s = ControlStateNormal;
    if (highlighted_)
        s |= ControlStateHighlighted;
    if (!enabled_)
        s |= ControlStateDisabled;
    if (selected_)
        s |= ControlStateSelected;
    return s;
}

void Control::stateDidChange()
{
    setNeedsDisplay();
    setNeedsLayout();
}

// A target that is not owned by a shared pointer cannot be held weakly, so
// its action could outlive it: it is never called instead.
void Control::warnUnowned(const void* /*target*/)
{
    fnd::log("addTarget: the target is not owned by a shared pointer; its action will not be sent");
}

Control::ActionId Control::addTargetAction(const void* target, Action action, unsigned events)
{
    if (!action || events == 0)
        return 0;
    const ActionId id = nextId_++;
    actions_.push_back({id, target, events, std::move(action)});
    return id;
}

Control::ActionId Control::addAction(Action action, unsigned events)
{
    return addTargetAction(nullptr, std::move(action), events);
}

void Control::removeAction(ActionId id)
{
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [&](const Entry& e) { return e.id == id; }),
                   actions_.end());
}

void Control::removeTarget(const void* target, unsigned events)
{
    for (auto& e : actions_)
        if (!target || e.target == target)
            e.events &= ~events;
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [](const Entry& e) { return e.events == 0; }),
                   actions_.end());
}

size_t Control::actionCount(unsigned events) const
{
    return size_t(std::count_if(actions_.begin(), actions_.end(), [&](const Entry& e) { return e.events & events; }));
}

void Control::sendActionsForControlEvents(unsigned events, const Event* event)
{
    // A copy: an action may add or remove actions, or release the control's owner.
    auto self = weak_from_this().lock();
    std::vector<Entry> entries = actions_;
    for (auto& e : entries)
        if (e.events & events)
            e.action(this, event);
}

bool Control::hasKeyEquivalent(const std::string& key) const
{
    return std::find(keyEquivalents_.begin(), keyEquivalents_.end(), key) != keyEquivalents_.end();
}

bool Control::beginTrackingWithTouch(Touch&, const Event&) { return true; }

bool Control::continueTrackingWithTouch(Touch&, const Event&) { return true; }

void Control::endTrackingWithTouch(Touch*, const Event*) {}

void Control::cancelTrackingWithEvent(const Event*) {}

View* Control::hitTest(Point p, const Event* event)
{
    if (!enabled_)
        return nullptr;
    return View::hitTest(p, event);
}

void Control::touchesBegan(const TouchSet& touches, const Event& event)
{
    Touch* touch = touches.anyObject();
    if (!enabled_ || !touch)
        return;
    touchInside_ = true;
    tracking_ = beginTrackingWithTouch(*touch, event);
    setHighlighted(true);
    unsigned events = ControlEventTouchDown;
    if (touch->tapCount() > 1)
        events |= ControlEventTouchDownRepeat;
    sendActionsForControlEvents(events, &event);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event)
{
    Touch* touch = touches.anyObject();
    if (!enabled_ || !touch)
        return;
    const bool inside = pointInside(touch->locationInView(this), &event);
    const bool was = touchInside_;
    touchInside_ = inside;
    setHighlighted(inside);
    if (tracking_)
        tracking_ = continueTrackingWithTouch(*touch, event);
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    if (inside && !was)
        events |= ControlEventTouchDragEnter;
    if (!inside && was)
        events |= ControlEventTouchDragExit;
    sendActionsForControlEvents(events, &event);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event)
{
    Touch* touch = touches.anyObject();
    if (!enabled_ || !touch)
        return;
    const bool inside = pointInside(touch->locationInView(this), &event);
    touchInside_ = inside;
    setHighlighted(false);
    if (tracking_)
        endTrackingWithTouch(touch, &event);
    tracking_ = false;
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside, &event);
    touchInside_ = false;
}

void Control::touchesCancelled(const TouchSet& /*touches*/, const Event& event)
{
    if (!enabled_)
        return;
    setHighlighted(false);
    if (tracking_)
        cancelTrackingWithEvent(&event);
    tracking_ = false;
    touchInside_ = false;
    sendActionsForControlEvents(ControlEventTouchCancel, &event);
}

}  // namespace ui
