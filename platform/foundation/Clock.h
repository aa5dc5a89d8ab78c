#pragma once

#include <memory>

namespace fnd {

// The time source of a run loop: seconds on a monotonic scale whose origin
// means nothing by itself. Timers, delayed calls and animations measure their
// due times against the clock of the loop they are scheduled on, so a test can
// swap in a ManualClock and move time forward itself.
class Clock {
public:
    virtual ~Clock() = default;

    // Seconds since an arbitrary fixed origin; never goes backwards.
    virtual double now() const = 0;

    // True for a clock that only moves when told to. A loop on such a clock
    // never sleeps waiting for a timer: nothing would wake it.
    virtual bool isManual() const { return false; }

    // The process-wide real monotonic clock (CLOCK_MONOTONIC).
    static std::shared_ptr<Clock> monotonic();
};

}  // namespace fnd
