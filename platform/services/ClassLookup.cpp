#include "services/ClassLookup.h"

#include <array>

namespace svc {

bool classExists(std::string_view name)
{
    // The services of this layer that stand in for a platform class.
    static constexpr std::array<std::string_view, 3> kClasses = {"UIPrintInteractionController", "UIPrintInfo",
                                                                 "MFMailComposeViewController"};
    for (std::string_view known : kClasses)
        if (known == name)
            return true;
    return false;
}

}  // namespace svc
