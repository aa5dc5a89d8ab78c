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

fnd::Result<std::string> postcardAnalyticsURL()
{
    fnd::Result<std::string> url = fnd::Settings::shared().url(kPostcardAnalyticsURLSetting, {"http", "https"});
    if (!url)
        return url.error();
    while (!url->empty() && url->back() == '/')
        url->pop_back();
    return url;
}
