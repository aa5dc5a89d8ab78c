#include "foundation/Date.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace fnd {

namespace {

using WallClock = std::function<Date()>;

// Held through an atomic shared pointer so that a test may swap the clock
// while other threads read it.
std::atomic<std::shared_ptr<const WallClock>>& testClock()
{
    static std::atomic<std::shared_ptr<const WallClock>> clock;
    return clock;
}

Date systemNow()
{
    using namespace std::chrono;
    auto sinceEpoch = duration_cast<duration<double>>(system_clock::now().time_since_epoch());
    return Date::fromTimeIntervalSince1970(sinceEpoch.count());
}

}  // namespace

Date Date::now()
{
    if (auto clock = testClock().load(std::memory_order_acquire))
        return (*clock)();
    return systemNow();
}

void Date::setNowForTesting(std::function<Date()> clock)
{
    testClock().store(clock ? std::make_shared<const WallClock>(std::move(clock)) : nullptr, std::memory_order_release);
}

}  // namespace fnd
