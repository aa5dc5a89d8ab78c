#pragma once

#include "uikit/GestureRecognizer.h"

#include "foundation/RunLoop.h"

#include <cstdint>
#include <map>

namespace ui {

// A continuous gesture: one finger held down, without moving further than
// kAllowableMovement, for minimumPressDuration on the main run loop's clock.
// Then it begins; moving the finger changes it, lifting it ends it. A finger
// lifted or moved too far before the time is up, or a second finger, fails it.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    static constexpr Float kAllowableMovement = 10;

    LongPressGestureRecognizer();
    ~LongPressGestureRecognizer() override;

    double minimumPressDuration() const { return minimumPressDuration_; }
    // Seconds, at least 0.
    void setMinimumPressDuration(double seconds);

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    bool isPressing() const { return state() == State::Began || state() == State::Changed; }
    void stopWaiting();

    double minimumPressDuration_ = 0.5;
    // Where the finger went down (window coordinates).
    std::map<int64_t, Point> down_;
    fnd::RunLoop::CallId pressDeadline_ = 0;
};

}  // namespace ui
