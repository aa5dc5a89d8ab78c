#include "postcard/service/PCServiceSettings.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"

std::optional<std::string> postcardAPIHost()
{
    fnd::Result<std::string> host = fnd::Settings::shared().host(kPostcardAPIHostSetting);
    if (!host) {
        fnd::log("Postcard: " + host.error().localizedDescription() + "; nothing is sent");
        return std::nullopt;
    }
    if (host->empty())
        return std::nullopt;
    return std::move(*host);
}

double postcardRequestTimeout()
{
    const double seconds = fnd::Settings::shared().real(kPostcardRequestTimeoutSetting, kDefaultPostcardRequestTimeout);
    return seconds > 0 ? seconds : kDefaultPostcardRequestTimeout;
}

std::optional<std::string> postcardHelloKey()
{
    std::string key = fnd::Settings::shared().string(kPostcardHelloKeySetting);
    if (key.empty())
        return std::nullopt;
    return key;
}

std::optional<std::string> postcardAnalyticsURL()
{
    std::string url = fnd::Settings::shared().string(kPostcardAnalyticsURLSetting);
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    if (url.empty())
        return std::nullopt;
    if (url.find("://") == std::string::npos)
        url = "https://" + url;
    return url;
}
