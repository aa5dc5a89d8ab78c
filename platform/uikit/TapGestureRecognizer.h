#pragma once

#include "uikit/GestureRecognizer.h"

#include "foundation/RunLoop.h"

#include <cstdint>
#include <map>

namespace ui {

// A discrete gesture: a number of taps with a number of fingers. A tap is
// the required fingers down together and lifted, none moving further than
// kAllowableMovement from where it went down; each further tap must begin
// within the window's double-tap interval after the last one ended, near the
// first. The recogniser fails on too much movement, a wrong number of
// fingers, or a pause too long between taps; it recognises (Ended) when the
// last required tap lifts.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr Float kAllowableMovement = 10;

    TapGestureRecognizer();
    ~TapGestureRecognizer() override;

    int numberOfTapsRequired() const { return tapsRequired_; }
    // At least 1.
    void setNumberOfTapsRequired(int taps);
    int numberOfTouchesRequired() const { return touchesRequired_; }
    // At least 1.
    void setNumberOfTouchesRequired(int touches);

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;
    bool yieldsToControls() const override { return tapsRequired_ == 1 && touchesRequired_ == 1; }

private:
    // True (and the gesture failed) when a touch has moved too far.
    bool failIfMovedTooFar(const TouchSet& touches);
    void waitForNextTap();
    void stopWaiting();

    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    int taps_ = 0;
    // The fingers down in the tap under way and where each went down (window coordinates).
    std::map<int64_t, Point> down_;
    size_t mostDown_ = 0;
    Point firstTap_;
    fnd::RunLoop::CallId nextTapDeadline_ = 0;
};

}  // namespace ui
