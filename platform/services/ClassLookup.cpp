#include "services/ClassLookup.h"

#include <array>
#include <mutex>

namespace svc {

namespace {

std::mutex overrideMutex;
std::function<bool(std::string_view)> classExistsOverride;

}  // namespace

bool classExists(std::string_view name)
{
    {
        std::lock_guard lock(overrideMutex);
        if (classExistsOverride)
            return classExistsOverride(name);
    }
    // The services of this layer that stand in for a platform class.
    static constexpr std::array<std::string_view, 3> kClasses = {"UIPrintInteractionController", "UIPrintInfo",
                                                                 "MFMailComposeViewController"};
    for (std::string_view known : kClasses)
        if (known == name)
            return true;
    return false;
}

void setClassExistsOverrideForTesting(std::function<bool(std::string_view name)> override)
{
    std::lock_guard lock(overrideMutex);
    classExistsOverride = std::move(override);
}

}  // namespace svc
