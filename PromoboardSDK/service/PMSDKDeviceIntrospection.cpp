#include "PromoboardSDK/service/PMSDKDeviceIntrospection.h"

#include "PromoboardSDK/service/PMSDKSharedUDID.h"
#include "PromoboardSDK/service/PMStringUtils.h"

#include "services/DeviceFacts.h"

#include "uikit/AlertView.h"
#include "uikit/Application.h"
#include "uikit/Device.h"

#include "foundation/Bundle.h"
#include "foundation/Locale.h"
#include "foundation/RunLoop.h"
#include "foundation/Settings.h"
#include "foundation/StringFormat.h"
#include "foundation/StringUtils.h"
#include "foundation/UserDefaults.h"

#include <algorithm>
#include <optional>

namespace {

constexpr std::string_view kShortVersionKey = "CFBundleShortVersionString";

// The %@ text of an information value, "(null)" when it is absent.
std::string infoValueText(std::string_view key)
{
    const fnd::Value value = fnd::Bundle::main().objectForInfoDictionaryKey(key);
    return value.isNull() ? std::string("(null)") : fnd::objectDescription(value);
}

// A short version that says something: the information values always hold
// one, but an application's own Info.plist may empty it.
std::optional<std::string> shortVersion()
{
    std::string version = infoValueText(kShortVersionKey);
    if (version.empty() || version == "(null)")
        return std::nullopt;
    return version;
}

bool deviceHasMakerApp(size_t index)
{
    std::string schemes = fnd::Settings::shared().string(PMSDKDeviceIntrospection::kMakerSchemesSetting);
    std::replace(schemes.begin(), schemes.end(), ',', ' ');
    std::vector<std::string> names;
    for (std::string& piece : fnd::componentsSeparatedByString(schemes, " ")) {
        if (!piece.empty())
            names.push_back(std::move(piece));
    }
    return index < names.size() && PMSDKDeviceIntrospection::deviceHasApp(names[index] + "://");
}

}  // namespace

fnd::Value PMSDKDeviceIntrospection::userAppInformation()
{
    return fnd::Value::dictionary({
        {"deviceos", osVersion()},
        {"devicetype", deviceName()},
        {"sdkVersion", std::string(kSDKVersion)},
        {"locale", userLocaleLang()},
        {"appversion", appVersion()},
        {"devicemodel", deviceModel()},
    });
}

std::string PMSDKDeviceIntrospection::osVersion() { return svc::DeviceFacts::systemVersion(); }

std::string PMSDKDeviceIntrospection::deviceName() { return ui::Device::currentDevice().model(); }

std::string PMSDKDeviceIntrospection::deviceModel() { return svc::DeviceFacts::machine(); }

std::string PMSDKDeviceIntrospection::appVersion() { return shortVersion().value_or(infoValueText("CFBundleVersion")); }

std::string PMSDKDeviceIntrospection::userLocaleLang() { return fnd::Locale::preferredLanguages().front(); }

std::string PMSDKDeviceIntrospection::UDID() { return UDID(fnd::UserDefaults::standard()); }

std::string PMSDKDeviceIntrospection::UDID(fnd::UserDefaults& defaults) { return PMSDKSharedUDID::value(defaults); }

std::string PMSDKDeviceIntrospection::hashedUDID() { return hashedUDID(fnd::UserDefaults::standard()); }

std::string PMSDKDeviceIntrospection::hashedUDID(fnd::UserDefaults& defaults)
{
    return PMStringUtils::PMMD5Hash(UDID(defaults) + "\n");
}

std::vector<std::string> PMSDKDeviceIntrospection::appURLSchemes()
{
    std::vector<std::string> schemes;
    const fnd::Value types = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleURLTypes");
    for (const fnd::Value& type : types.arrayValue()) {
        for (const fnd::Value& scheme : type["CFBundleURLSchemes"].arrayValue()) {
            if (scheme.isString())
                schemes.push_back(scheme.string());
        }
    }
    return schemes;
}

bool PMSDKDeviceIntrospection::deviceHasApp(const std::string& url)
{
    return ui::Application::sharedApplication().canOpenURL(url);
}

bool PMSDKDeviceIntrospection::runningOniPhone() { return deviceName() == "iPhone"; }

bool PMSDKDeviceIntrospection::runningOniPodTouch() { return deviceName() == "iPod touch"; }

bool PMSDKDeviceIntrospection::runningOniPad() { return fnd::hasPrefix(deviceName(), "iPad"); }

bool PMSDKDeviceIntrospection::deviceHasMakerApp1() { return deviceHasMakerApp(0); }

bool PMSDKDeviceIntrospection::deviceHasMakerApp2() { return deviceHasMakerApp(1); }

std::string PMSDKDeviceIntrospection::localeCountryCode() { return fnd::Locale::countryCode(); }

std::string PMSDKDeviceIntrospection::localeCountryName() { return fnd::Locale::countryName(); }

void PMSDKDeviceIntrospection::checkPlist()
{
    if (shortVersion())
        return;
    fnd::RunLoop::main().post([] {
        ui::AlertView::create("Promoboard SDK Debug",
                              "The application's Info.plist lacks CFBundleShortVersionString: the promotion service "
                              "will be sent the build version instead.",
                              {}, "OK")
            ->show();
    });
}
