#include "foundation/Timer.h"

namespace fnd {

Timer::Timer(double interval, bool repeats, Callback callback, Value userInfo)
    : interval_(interval), repeats_(repeats), userInfo_(std::move(userInfo)), callback_(std::move(callback))
{
}

std::shared_ptr<Timer> Timer::create(double interval, bool repeats, Callback callback, Value userInfo)
{
    return std::shared_ptr<Timer>(new Timer(interval, repeats, std::move(callback), std::move(userInfo)));
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback callback, Value userInfo)
{
    auto timer = create(interval, repeats, std::move(callback), std::move(userInfo));
    RunLoop::current().addTimer(timer);
    return timer;
}

void Timer::invalidate()
{
    std::shared_ptr<RunLoop> loop;
    uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        spent_ = false;  // an invalidated timer is not restarted either
        if (!valid_) {
            loop_.reset();
            return;
        }
        valid_ = false;
        loop = loop_.lock();
        id = scheduleId_;
        loop_.reset();
        scheduleId_ = 0;
        fireDate_ = 0;
    }
    // Taken after the timer's own mutex is released: the loop locks its
    // mutex before a timer's, never the other way round.
    if (loop)
        loop->removeTimer(id);
}

bool Timer::isValid() const
{
    std::lock_guard lock(mutex_);
    return valid_;
}

double Timer::fireDate() const
{
    std::lock_guard lock(mutex_);
    return fireDate_;
}

bool Timer::restart()
{
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard lock(mutex_);
        if (!valid_ && !spent_)
            return false;
        loop = loop_.lock();
    }
    return loop && loop->restartTimer(shared_from_this());
}

void Timer::fire()
{
    uint64_t scheduleId = 0;
    {
        std::lock_guard lock(mutex_);
        if (!valid_)
            return;
        scheduleId = scheduleId_;
    }
    // Keep the timer alive through its callback, which may drop the last
    // reference its owner held.
    auto self = shared_from_this();
    if (callback_)
        callback_(*this);
    if (!repeats_)
        retire(scheduleId);
}

void Timer::retire(uint64_t firedScheduleId)
{
    std::shared_ptr<RunLoop> loop;
    uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        // Invalidated or restarted by its own callback: nothing to retire.
        if (!valid_ || scheduleId_ != firedScheduleId)
            return;
        valid_ = false;
        spent_ = true;
        loop = loop_.lock();
        id = scheduleId_;
        scheduleId_ = 0;
        fireDate_ = 0;
    }
    // A one-shot fired by hand before it was due leaves the schedule too.
    if (loop)
        loop->removeTimer(id);
}

}  // namespace fnd
