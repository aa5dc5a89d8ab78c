#include "foundation/Clock.h"

#include <time.h>

namespace fnd {

namespace {

class MonotonicClock final : public Clock {
public:
    double now() const override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }
};

}  // namespace

std::shared_ptr<Clock> Clock::monotonic()
{
    static const std::shared_ptr<Clock> clock = std::make_shared<MonotonicClock>();
    return clock;
}

}  // namespace fnd
