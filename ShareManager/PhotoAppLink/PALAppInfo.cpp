#include "ShareManager/PhotoAppLink/PALAppInfo.h"

#include "ShareManager/PhotoAppLink/PALManager.h"

#include "services/AppStoreHost.h"

#include "uikit/Application.h"
#include "uikit/Screen.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/URL.h"

#include <algorithm>
#include <cctype>

namespace {

std::string stringEntry(const fnd::Value& dict, std::string_view key)
{
    const fnd::Value* value = dict.isDictionary() ? dict.find(key) : nullptr;
    return value && value->isString() ? value->string() : std::string();
}

std::optional<std::string> optionalStringEntry(const fnd::Value& dict, std::string_view key)
{
    const fnd::Value* value = dict.isDictionary() ? dict.find(key) : nullptr;
    if (!value || !value->isString())
        return std::nullopt;
    return value->string();
}

bool boolEntry(const fnd::Value& dict, std::string_view key)
{
    const fnd::Value* value = dict.isDictionary() ? dict.find(key) : nullptr;
    return value && value->isNumber() && value->boolValue();
}

constexpr size_t kAffiliateTokenLength = 11;

bool isAffiliateToken(std::string_view token)
{
    return token.size() == kAffiliateTokenLength &&
        std::all_of(token.begin(), token.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

}  // namespace

PALAppInfo::PALAppInfo(const fnd::Value& propertyDict)
    : bundleID_(stringEntry(propertyDict, "bundleID")), name_(stringEntry(propertyDict, "name")),
      canSend_(boolEntry(propertyDict, "canSend")), canReceive_(boolEntry(propertyDict, "canReceive")),
      liveOnAppStore_(boolEntry(propertyDict, "liveOnAppStore")), appleID_(stringEntry(propertyDict, "appleID")),
      platform_(optionalStringEntry(propertyDict, "platform").value_or("universal")),
      freeApp_(boolEntry(propertyDict, "freeApp")), appDescription_(stringEntry(propertyDict, "description")),
      thumbnailURL_(thumbnailURLOf(propertyDict))
{
    if (auto scheme = optionalStringEntry(propertyDict, "scheme"))
        scheme_ = *scheme + "://";
    installed_ = canReceive_ && scheme_ && ui::Application::sharedApplication().canOpenURL(*scheme_);
}

std::optional<std::string> PALAppInfo::thumbnailURLOf(const fnd::Value& propertyDict)
{
    if (ui::Screen::mainScreen().scale() == 2)
        return optionalStringEntry(propertyDict, "thumbnail2xURL");
    return optionalStringEntry(propertyDict, "thumbnailURL");
}

gfx::ImageRef PALAppInfo::thumbnail() const
{
    if (thumbnail_)
        return thumbnail_;
    if (auto cached = PALManager::sharedPALManager()->cachedIconForApp(*this)) {
        thumbnail_ = cached;
        return thumbnail_;
    }
    return gfx::Image::named(kPALUnknownAppIconName);
}

std::optional<std::string> PALAppInfo::appStoreLink() const
{
    if (appleID_.empty())
        return std::nullopt;
    const auto& settings = fnd::Settings::shared();
    const fnd::Result<std::string> read = settings.host(svc::kAppStoreHostSetting);
    if (!read) {
        fnd::log("no store link: " + read.error().localizedDescription());
        return std::nullopt;
    }
    const std::string& host = *read;
    if (host.empty()) {
        fnd::log("no store link: the setting " + std::string(svc::kAppStoreHostSetting) + " is not set");
        return std::nullopt;
    }
    const std::string token = settings.string(kAppStoreAffiliateTokenSetting);
    if (!isAffiliateToken(token)) {
        fnd::log("no store link: the setting " + std::string(kAppStoreAffiliateTokenSetting) +
                 " is not 11 letters and digits");
        return std::nullopt;
    }
    // The identifier comes from the partners' list: encoded, so that it
    // stays inside the path.
    return "http://" + host + "/app/id" + fnd::percentEncode(appleID_) + "?mt=8&partnerId=30&tduid=" + token;
}
