#include "foundation/Date.h"

#include <chrono>

namespace fnd {

Date Date::now()
{
    using namespace std::chrono;
    auto sinceEpoch = duration_cast<duration<double>>(system_clock::now().time_since_epoch());
    return Date::fromTimeIntervalSince1970(sinceEpoch.count());
}

}  // namespace fnd
