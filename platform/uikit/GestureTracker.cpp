#include "uikit/GestureTracker.h"

#include "uikit/Control.h"
#include "uikit/View.h"

#include <algorithm>

namespace ui {

void GestureTracker::touchBegan(const Touch& touch, const View& hit)
{
    std::vector<std::weak_ptr<GestureRecognizer>> list;
    bool onControl = false;
    for (const View* v = &hit; v; v = v->superview()) {
        for (const GestureRecognizerRef& r : v->gestureRecognizers())
            if (r->isEnabled() && !(onControl && r->yieldsToControls()))
                list.push_back(r);
        // The hit may be a part of a control (its label, its image).
        if (auto* control = dynamic_cast<const Control*>(v); control && control->isEnabled())
            onControl = true;
    }
    if (!list.empty())
        recognizers_[touch.identifier()] = std::move(list);
}

GestureTracker::Routed GestureTracker::deliver(TouchPhase phase, const std::vector<TouchRef>& touches,
                                               const Event& event)
{
    // One call per recogniser with its touches of this phase.
    std::vector<std::pair<GestureRecognizerRef, TouchSet>> byRecognizer;
    for (const TouchRef& t : touches) {
        auto it = recognizers_.find(t->identifier());
        if (it == recognizers_.end())
            continue;
        for (const auto& weak : it->second) {
            auto r = weak.lock();
            if (!r)
                continue;
            auto group = std::find_if(byRecognizer.begin(), byRecognizer.end(), [&](auto& p) { return p.first == r; });
            if (group == byRecognizer.end())
                byRecognizer.push_back({r, TouchSet({t})});
            else
                group->second.add(t);
        }
    }
    std::vector<TouchRef> taken;
    auto take = [&](const TouchRef& t) {
        if (withheld_.insert(t->identifier()).second)
            taken.push_back(t);
    };
    for (auto& [recognizer, set] : byRecognizer) {
        recognizer->handleTouches(phase, set, event);
        reached_.push_back(recognizer);
        if (recognizer->hasRecognized() && recognizer->cancelsTouchesInView()) {
            // The touches of this phase include those that just lifted,
            // which the recogniser no longer counts as its own.
            for (const TouchRef& t : set)
                take(t);
            for (const TouchRef& t : recognizer->touches())
                take(t);
        }
    }
    Routed routed;
    for (const TouchRef& t : touches)
        if (!withheld_.count(t->identifier()))
            routed.toViews.push_back(t);
    for (const TouchRef& t : taken) {
        // A touch taken as it began never reached its view.
        const bool beganNow =
            phase == TouchPhase::Began && std::find(touches.begin(), touches.end(), t) != touches.end();
        if (!beganNow)
            routed.cancelledInViews.push_back(t);
    }
    return routed;
}

void GestureTracker::touchFinished(int64_t id)
{
    recognizers_.erase(id);
    withheld_.erase(id);
}

void GestureTracker::eventDone()
{
    std::vector<std::weak_ptr<GestureRecognizer>> reached;
    reached.swap(reached_);
    for (const auto& weak : reached)
        if (auto r = weak.lock())
            r->resetIfFinished();
}

}  // namespace ui
