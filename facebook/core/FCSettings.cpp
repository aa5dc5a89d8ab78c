#include "facebook/core/FCSettings.h"

#include <atomic>
#include <mutex>

namespace {

struct EnabledBehaviors {
    std::mutex lock;
    FCSettings::BehaviorSet names;
};

EnabledBehaviors& enabledBehaviors()
{
    static EnabledBehaviors enabled;
    return enabled;
}

}  // namespace

FCSettings::BehaviorSet FCSettings::loggingBehavior()
{
    EnabledBehaviors& enabled = enabledBehaviors();
    std::lock_guard guard(enabled.lock);
    return enabled.names;
}

void FCSettings::setLoggingBehavior(BehaviorSet behaviors)
{
    EnabledBehaviors& enabled = enabledBehaviors();
    std::lock_guard guard(enabled.lock);
    enabled.names = std::move(behaviors);
}

bool FCSettings::isLoggingBehaviorEnabled(std::string_view behavior)
{
    EnabledBehaviors& enabled = enabledBehaviors();
    std::lock_guard guard(enabled.lock);
    return enabled.names.contains(behavior);
}

bool FCSettings::isAnyLoggingBehaviorEnabled()
{
    EnabledBehaviors& enabled = enabledBehaviors();
    std::lock_guard guard(enabled.lock);
    return !enabled.names.empty();
}
