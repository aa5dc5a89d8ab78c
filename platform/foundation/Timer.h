#pragma once

#include "foundation/RunLoop.h"
#include "foundation/Value.h"

#include <functional>
#include <memory>
#include <mutex>

namespace fnd {

// A one-shot or repeating timer on a run loop. The loop keeps the timer
// alive while it is scheduled; invalidate() takes it off the loop for good.
// A repeating timer fires at start + k × interval on the loop's clock; when
// the loop was busy past several firings it fires once and goes on with the
// next multiple still ahead, rather than catching up with a burst.
//
// The callback captures whatever it needs; an owner that hands itself to a
// timer should capture a weak reference and invalidate the timer when it goes.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    // A timer not yet on any loop (add it with RunLoop::addTimer).
    static std::shared_ptr<Timer> create(double interval, bool repeats, Callback callback, Value userInfo = {});
    // A timer scheduled on the calling thread's loop in the default mode.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Callback callback, Value userInfo = {});

    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Stops the timer for good; safe from any thread and from its own
    // callback. Once it returns on the loop's thread the callback never runs again.
    void invalidate();
    bool isValid() const;

    // Runs the callback now, outside the schedule; a one-shot timer is then
    // invalidated, a repeating one keeps its schedule. Does nothing once invalid.
    void fire();

    double timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }
    const Value& userInfo() const { return userInfo_; }
    // The clock time of the next firing, or 0 when not scheduled.
    double fireDate() const;

private:
    friend class RunLoop;

    Timer(double interval, bool repeats, Callback callback, Value userInfo);

    const double interval_;
    const bool repeats_;
    const Value userInfo_;
    Callback callback_;  // written only at creation

    mutable std::mutex mutex_;
    bool valid_ = true;
    std::weak_ptr<RunLoop> loop_;  // the loop it is scheduled on
    uint64_t scheduleId_ = 0;
    double fireDate_ = 0;
};

}  // namespace fnd
