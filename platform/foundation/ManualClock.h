#pragma once

#include "foundation/Clock.h"

#include <mutex>

namespace fnd {

// A clock for tests: it stands still until advance() moves it. Reads and
// moves are safe from any thread. A loop on this clock does not sleep for its
// timers; a test advances the clock and then turns the loop to run what fell
// due (RunLoop::runOnce, runUntil).
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0.0) : now_(start) {}

    double now() const override;
    bool isManual() const override { return true; }

    // Moves time forward; a negative or non-finite step is ignored, since a
    // monotonic clock must never run backwards.
    void advance(double seconds);

private:
    mutable std::mutex mutex_;
    double now_;
};

}  // namespace fnd
