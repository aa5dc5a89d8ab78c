#pragma once

#include "foundation/RunLoop.h"
#include "foundation/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace fnd {

// A one-shot or repeating timer on a run loop. The loop keeps the timer
// alive while it is scheduled; invalidate() takes it off the loop for good.
// A repeating timer fires at start + k × interval on the loop's clock; when
// the loop was busy past several firings it fires once and goes on with the
// next multiple still ahead, rather than catching up with a burst.
//
// The callback captures whatever it needs. An owner that hands itself to a
// timer uses the weak-target forms: the callback gets the target only while
// it lives, and the first firing that finds it gone invalidates the timer.
//
// A debounce is a one-shot timer restarted on every event: it fires once the
// events have paused for its interval.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    // A timer not yet on any loop (add it with RunLoop::addTimer).
    static std::shared_ptr<Timer> create(double interval, bool repeats, Callback callback, Value userInfo = {});
    // A timer scheduled on the calling thread's loop in the default mode.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Callback callback, Value userInfo = {});

    // The same, calling back with `target` while it lives (the timer holds it weakly).
    template <class T>
    static std::shared_ptr<Timer> create(double interval, bool repeats, std::weak_ptr<T> target,
                                         std::type_identity_t<std::function<void(T&)>> callback, Value userInfo = {})
    {
        return create(interval, repeats, whileAlive(std::move(target), std::move(callback)), std::move(userInfo));
    }
    template <class T>
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, std::weak_ptr<T> target,
                                            std::type_identity_t<std::function<void(T&)>> callback, Value userInfo = {})
    {
        return scheduled(interval, repeats, whileAlive(std::move(target), std::move(callback)), std::move(userInfo));
    }

    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Stops the timer for good; safe from any thread and from its own
    // callback. Once it returns on the loop's thread the callback never runs again.
    void invalidate();
    bool isValid() const;

    // Puts the next firing one interval after now, in the modes the timer was
    // scheduled in; a one-shot timer that has already fired is scheduled
    // again. Safe from any thread and from the callback. False (and nothing
    // happens) for a timer that was invalidated or never scheduled, or whose
    // loop is gone.
    bool restart();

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

    template <class T>
    static Callback whileAlive(std::weak_ptr<T> target, std::function<void(T&)> callback)
    {
        return [target = std::move(target), callback = std::move(callback)](Timer& timer) {
            if (auto alive = target.lock())
                callback(*alive);
            else
                timer.invalidate();
        };
    }
    // Takes a one-shot timer off its loop after it fired, remembering where
    // it ran so that restart() can schedule it again.
    void retire(uint64_t firedScheduleId);

    const double interval_;
    const bool repeats_;
    const Value userInfo_;
    Callback callback_;  // written only at creation

    mutable std::mutex mutex_;
    bool valid_ = true;
    std::weak_ptr<RunLoop> loop_;     // the loop it is scheduled on (after a one-shot's firing: the one it ran on)
    std::vector<std::string> modes_;  // the modes it is scheduled in
    uint64_t scheduleId_ = 0;
    double fireDate_ = 0;
    bool spent_ = false;  // a one-shot that fired: invalid, but restart() schedules it again
};

}  // namespace fnd
