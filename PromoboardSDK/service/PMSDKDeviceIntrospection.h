#pragma once

#include "foundation/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace fnd {
class UserDefaults;
}

// What the promotion client tells its service about the device and the
// application, and its probes for other applications.
class PMSDKDeviceIntrospection {
public:
    static constexpr std::string_view kSDKVersion = "1.1.5";
    // The URL schemes of the service maker's own applications, separated by
    // commas or blanks: the first and second probes below ask for them.
    static constexpr std::string_view kMakerSchemesSetting = "promotion_maker_schemes";

    // "deviceos", "devicetype", "sdkVersion", "locale", "appversion",
    // "devicemodel", all texts.
    static fnd::Value userAppInformation();
    static std::string osVersion();
    static std::string deviceName();
    static std::string deviceModel();
    // The bundle's short version, or its build version when the short one is
    // missing or empty.
    static std::string appVersion();
    static std::string userLocaleLang();
    // The shared identifier of the standard defaults (or of the given
    // ones), and the MD5 digest of it followed by a line feed.
    static std::string UDID();
    static std::string UDID(fnd::UserDefaults& defaults);
    static std::string hashedUDID();
    static std::string hashedUDID(fnd::UserDefaults& defaults);
    // Every "CFBundleURLSchemes" text of every "CFBundleURLTypes" entry of
    // the bundle's information values, in order.
    static std::vector<std::string> appURLSchemes();
    static bool deviceHasApp(const std::string& url);

    static bool runningOniPhone();
    static bool runningOniPodTouch();
    static bool runningOniPad();
    // Whether the maker's first (second) application is there: NO when the
    // setting names no such scheme.
    static bool deviceHasMakerApp1();
    static bool deviceHasMakerApp2();
    static std::string localeCountryCode();
    static std::string localeCountryName();
    // Warns the developer, on the main loop, when the bundle's short version
    // is missing or empty: the service would be sent the build number.
    static void checkPlist();
};
