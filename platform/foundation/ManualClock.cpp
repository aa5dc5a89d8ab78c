#include "foundation/ManualClock.h"

#include <cmath>

namespace fnd {

double ManualClock::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

void ManualClock::advance(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return;
    std::lock_guard lock(mutex_);
    now_ += seconds;
}

}  // namespace fnd
