#include "ShareManager/ServiceShareRun.h"

#include "ShareManager/VTShareManager.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"

std::string requiredServiceSetting(std::string_view service, std::string_view setting, std::string_view use)
{
    std::string value = fnd::Settings::shared().string(setting);
    if (value.empty())
        fnd::log(std::string(service) + " " + std::string(use) + " needs the setting " + std::string(setting) +
                 ", which is not set");
    return value;
}

std::string requiredServiceHost(std::string_view service, std::string_view setting, std::string_view use)
{
    fnd::Result<std::string> host = fnd::Settings::shared().host(setting);
    if (!host) {
        fnd::log(std::string(service) + " " + std::string(use) + ": " + host.error().localizedDescription());
        return {};
    }
    if (host->empty())
        fnd::log(std::string(service) + " " + std::string(use) + " needs the setting " + std::string(setting) +
                 ", which is not set");
    return std::move(*host);
}

void ServiceShareRun::evaluateCompletionBlock(bool result) const
{
    VTShareManager::defaultManager()->evaluateCompletionBlock(completionBlock_, result);
}

void ServiceShareRun::evaluatePostAuthorizationBlock() const
{
    // A copy runs: the block may replace or clear itself (a run's follow-up
    // clears itself once it has opened the caption form).
    if (PostAuthorizationBlock block = postAuthorizationBlock_)
        block();
}
