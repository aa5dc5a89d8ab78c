#include "uikit/TapGestureRecognizer.h"

#include "uikit/Window.h"

#include <algorithm>

namespace ui {

TapGestureRecognizer::TapGestureRecognizer() = default;

TapGestureRecognizer::~TapGestureRecognizer() { stopWaiting(); }

void TapGestureRecognizer::setNumberOfTapsRequired(int taps) { tapsRequired_ = std::max(1, taps); }

void TapGestureRecognizer::setNumberOfTouchesRequired(int touches) { touchesRequired_ = std::max(1, touches); }

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    stopWaiting();
    for (const TouchRef& t : touches) {
        const Point at = t->locationInView(nullptr);
        if (taps_ == 0 && down_.empty())
            firstTap_ = at;
        // A further tap far from the first is a new gesture, not this one's.
        if (taps_ > 0 && distance(at, firstTap_) > Window::kMultiTapDistance) {
            setState(State::Failed);
            return;
        }
        down_[t->identifier()] = at;
    }
    mostDown_ = std::max(mostDown_, down_.size());
    if (mostDown_ > size_t(touchesRequired_))
        setState(State::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&) { failIfMovedTooFar(touches); }

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&)
{
    if (failIfMovedTooFar(touches))
        return;
    for (const TouchRef& t : touches)
        down_.erase(t->identifier());
    if (!down_.empty())
        return;
    if (mostDown_ != size_t(touchesRequired_)) {
        setState(State::Failed);
        return;
    }
    mostDown_ = 0;
    if (++taps_ >= tapsRequired_)
        setState(State::Ended);
    else
        waitForNextTap();
}

void TapGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) { setState(State::Failed); }

bool TapGestureRecognizer::failIfMovedTooFar(const TouchSet& touches)
{
    for (const TouchRef& t : touches) {
        auto start = down_.find(t->identifier());
        if (start != down_.end() && distance(t->locationInView(nullptr), start->second) > kAllowableMovement) {
            setState(State::Failed);
            return true;
        }
    }
    return false;
}

void TapGestureRecognizer::waitForNextTap()
{
    // Held weakly: a recogniser that is gone by the deadline has nothing to fail.
    nextTapDeadline_ = fnd::RunLoop::main().performAfterDelay(Window::kMultiTapInterval, fnd::weakOf(this),
                                                              [](TapGestureRecognizer& recognizer) {
                                                                  recognizer.nextTapDeadline_ = 0;
                                                                  recognizer.setState(State::Failed);
                                                              });
}

void TapGestureRecognizer::stopWaiting()
{
    if (nextTapDeadline_)
        fnd::RunLoop::main().cancelPerform(nextTapDeadline_);
    nextTapDeadline_ = 0;
}

void TapGestureRecognizer::reset()
{
    stopWaiting();
    taps_ = 0;
    down_.clear();
    mostDown_ = 0;
}

}  // namespace ui
