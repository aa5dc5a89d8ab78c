#include "postcard/PCServiceSettings.h"

#include "foundation/Settings.h"

std::optional<std::string> postcardAPIHost()
{
    std::string host = fnd::Settings::shared().string(kPostcardAPIHostSetting);
    if (host.empty())
        return std::nullopt;
    return host;
}

double postcardRequestTimeout()
{
    const double seconds = fnd::Settings::shared().real(kPostcardRequestTimeoutSetting, kDefaultPostcardRequestTimeout);
    return seconds > 0 ? seconds : kDefaultPostcardRequestTimeout;
}
