#include "uikit/GestureRecognizer.h"

#include "uikit/View.h"

#include "foundation/Log.h"

#include <algorithm>

namespace ui {

GestureRecognizer::GestureRecognizer() = default;

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::setEnabled(bool on)
{
    if (enabled_ == on)
        return;
    enabled_ = on;
    if (on)
        return;
    auto self = weak_from_this().lock();
    if (state_ == State::Began || state_ == State::Changed)
        setState(State::Cancelled);
    resetNow();
}

Point GestureRecognizer::locationInView(const View* view) const
{
    return view ? view->convertPointFromView(lastLocation_, nullptr) : lastLocation_;
}

void GestureRecognizer::warnUnowned()
{
    // A target that is not owned by a shared pointer cannot be held weakly,
    // so its action could outlive it: it is never called instead.
    fnd::log("GestureRecognizer addTarget: the target is not owned by a shared pointer; its action will not be sent");
}

GestureRecognizer::ActionId GestureRecognizer::addTargetAction(const void* target, Action action)
{
    if (!action)
        return 0;
    const ActionId id = nextId_++;
    actions_.push_back({id, target, std::move(action)});
    return id;
}

GestureRecognizer::ActionId GestureRecognizer::addAction(Action action)
{
    return addTargetAction(nullptr, std::move(action));
}

void GestureRecognizer::removeAction(ActionId id)
{
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [&](const Entry& e) { return e.id == id; }),
                   actions_.end());
}

void GestureRecognizer::removeTarget(const void* target)
{
    actions_.erase(
        std::remove_if(actions_.begin(), actions_.end(), [&](const Entry& e) { return !target || e.target == target; }),
        actions_.end());
}

void GestureRecognizer::touchesBegan(const TouchSet&, const Event&) {}

void GestureRecognizer::touchesMoved(const TouchSet&, const Event&) {}

void GestureRecognizer::touchesEnded(const TouchSet&, const Event&) {}

void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {}

void GestureRecognizer::setState(State state)
{
    // An action may release the view that owns this recogniser.
    auto self = weak_from_this().lock();
    state_ = state;
    if (state != State::Possible && state != State::Failed) {
        // A copy: an action may add or remove actions.
        const std::vector<Entry> entries = actions_;
        for (const Entry& e : entries)
            e.action(*this);
    }
    resetIfFinished();
}

bool GestureRecognizer::isFinished() const
{
    return state_ == State::Ended || state_ == State::Cancelled || state_ == State::Failed;
}

bool GestureRecognizer::hasRecognized() const
{
    return state_ == State::Began || state_ == State::Changed || state_ == State::Ended;
}

void GestureRecognizer::handleTouches(TouchPhase phase, const TouchSet& touches, const Event& event)
{
    if (!view_ || !enabled_)
        return;
    auto self = weak_from_this().lock();
    auto tracked = [this](const Touch* t) {
        return std::any_of(touches_.begin(), touches_.end(), [&](const TouchRef& r) { return r.get() == t; });
    };
    TouchSet mine;
    for (const TouchRef& t : touches) {
        if (phase == TouchPhase::Began) {
            // A finished gesture takes no new touch until its own have lifted.
            if (isFinished() || tracked(t.get()))
                continue;
            touches_.push_back(t);
        } else if (!tracked(t.get())) {
            continue;
        }
        mine.add(t);
    }
    if (mine.empty())
        return;
    if (!touches_.empty()) {
        Point sum;
        for (const TouchRef& t : touches_) {
            const Point p = t->locationInView(nullptr);
            sum.x += p.x;
            sum.y += p.y;
        }
        lastLocation_ = Point{sum.x / Float(touches_.size()), sum.y / Float(touches_.size())};
    }
    if (!isFinished()) {
        switch (phase) {
        case TouchPhase::Began: touchesBegan(mine, event); break;
        case TouchPhase::Moved: touchesMoved(mine, event); break;
        case TouchPhase::Ended: touchesEnded(mine, event); break;
        case TouchPhase::Cancelled: touchesCancelled(mine, event); break;
        default: break;
        }
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        touches_.erase(
            std::remove_if(touches_.begin(), touches_.end(), [&](const TouchRef& r) { return mine.contains(r.get()); }),
            touches_.end());
}

void GestureRecognizer::resetIfFinished()
{
    if (isFinished() && touches_.empty())
        resetNow();
}

void GestureRecognizer::resetNow()
{
    touches_.clear();
    state_ = State::Possible;
    reset();
}

void GestureRecognizer::setView(View* view)
{
    resetNow();
    view_ = view;
}

}  // namespace ui
