#pragma once

#include "graphics/Image.h"

#include "foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Settings of the outside services the partner hand-off talks to. None has a
// default: the partners' list host and the store are somebody else's.
inline constexpr std::string_view kPhotoAppLinkHostSetting = "photoapplink_host";
inline constexpr std::string_view kAppStoreAffiliateTokenSetting = "app_store_affiliate_token";
inline constexpr std::string_view kPALUnknownAppIconName = "PAL_unknown_app_icon.png";

// One partner application, read from one dictionary of the partners' list
// (outside data: a key of the wrong type reads as absent).
class PALAppInfo {
public:
    // Whether the application is installed is decided here, once: a partner
    // installed later stays out of the destinations until the list is read
    // again.
    explicit PALAppInfo(const fnd::Value& propertyDict);

    const std::string& bundleID() const { return bundleID_; }
    const std::string& name() const { return name_; }
    bool canSend() const { return canSend_; }
    bool canReceive() const { return canReceive_; }
    bool liveOnAppStore() const { return liveOnAppStore_; }
    // "<scheme>://", or nothing when the list names none.
    const std::optional<std::string>& scheme() const { return scheme_; }
    const std::string& appleID() const { return appleID_; }
    const std::string& platform() const { return platform_; }
    void setPlatform(std::string platform) { platform_ = std::move(platform); }
    bool freeApp() const { return freeApp_; }
    void setFreeApp(bool freeApp) { freeApp_ = freeApp; }
    const std::string& appDescription() const { return appDescription_; }
    // The icon's address for the main screen's scale, or nothing.
    const std::optional<std::string>& thumbnailURL() const { return thumbnailURL_; }
    bool installed() const { return installed_; }

    // The cached icon (kept once found), else the unknown-application icon,
    // which is not kept so that the cache is asked again next time. Main
    // thread only.
    gfx::ImageRef thumbnail() const;
    // The store page of the application, or nothing without an identifier or
    // without the store's settings (logged by the setting's name).
    std::optional<std::string> appStoreLink() const;

    // The same icon address as a record of `propertyDict` would have, for the
    // icon download, which must not ask the application what it can open
    // (it runs on a worker).
    static std::optional<std::string> thumbnailURLOf(const fnd::Value& propertyDict);

private:
    std::string bundleID_;
    std::string name_;
    bool canSend_ = false;
    bool canReceive_ = false;
    bool liveOnAppStore_ = false;
    std::optional<std::string> scheme_;
    std::string appleID_;
    std::string platform_;
    bool freeApp_ = false;
    std::string appDescription_;
    std::optional<std::string> thumbnailURL_;
    bool installed_ = false;
    mutable gfx::ImageRef thumbnail_;
};

using PALAppInfoRef = std::shared_ptr<const PALAppInfo>;
using PALAppList = std::vector<PALAppInfoRef>;
