#include "uikit/LongPressGestureRecognizer.h"

#include <algorithm>

namespace ui {

LongPressGestureRecognizer::LongPressGestureRecognizer() = default;

LongPressGestureRecognizer::~LongPressGestureRecognizer() { stopWaiting(); }

void LongPressGestureRecognizer::setMinimumPressDuration(double seconds)
{
    minimumPressDuration_ = std::max(0.0, seconds);
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    for (const TouchRef& t : touches)
        down_[t->identifier()] = t->locationInView(nullptr);
    if (down_.size() > 1) {
        stopWaiting();
        setState(isPressing() ? State::Cancelled : State::Failed);
        return;
    }
    // Held weakly: a recogniser that is gone by the deadline has nothing to begin.
    pressDeadline_ = fnd::RunLoop::main().performAfterDelay(minimumPressDuration_, fnd::weakOf(this),
                                                            [](LongPressGestureRecognizer& recognizer) {
                                                                recognizer.pressDeadline_ = 0;
                                                                if (recognizer.state() == State::Possible)
                                                                    recognizer.setState(State::Began);
                                                            });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    if (isPressing()) {
        setState(State::Changed);
        return;
    }
    for (const TouchRef& t : touches) {
        auto start = down_.find(t->identifier());
        if (start == down_.end())
            continue;
        if (distance(t->locationInView(nullptr), start->second) > kAllowableMovement) {
            stopWaiting();
            setState(State::Failed);
            return;
        }
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    stopWaiting();
    setState(isPressing() ? State::Ended : State::Failed);
}

void LongPressGestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    stopWaiting();
    setState(isPressing() ? State::Cancelled : State::Failed);
}

void LongPressGestureRecognizer::stopWaiting()
{
    if (pressDeadline_)
        fnd::RunLoop::main().cancelPerform(pressDeadline_);
    pressDeadline_ = 0;
}

void LongPressGestureRecognizer::reset()
{
    stopWaiting();
    down_.clear();
}

}  // namespace ui
