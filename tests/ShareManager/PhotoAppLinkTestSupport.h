#pragma once

#include "ShareManager/PhotoAppLink/PALManager.h"

#include "support/SettingsFile.h"

#include "uikit/Application.h"
#include "uikit/Screen.h"

#include "graphics/Bitmap.h"

#include "foundation/FileManager.h"
#include "foundation/UserDefaults.h"

#include <string>
#include <vector>

namespace pal_test {

// A list entry of a partner; the keys a test leaves out stay absent.
inline fnd::Value partner(std::string bundleID, std::string name, std::string scheme, bool canReceive = true,
                          fnd::Value::Dictionary more = {})
{
    fnd::Value::Dictionary entry = std::move(more);
    entry["bundleID"] = std::move(bundleID);
    entry["name"] = std::move(name);
    if (!scheme.empty())
        entry["scheme"] = std::move(scheme);
    entry["canReceive"] = canReceive;
    return fnd::Value(std::move(entry));
}

inline void storeList(std::vector<fnd::Value> partners, fnd::Value::Dictionary more = {})
{
    fnd::Value::Dictionary list = std::move(more);
    list["supportedApps"] = fnd::Value(fnd::Value::Array(std::move(partners)));
    fnd::UserDefaults::standard().setObject(fnd::Value(std::move(list)), kPALPListDictionaryKey);
    PALManager::sharedPALManager()->forgetSupportedApps();
}

// Every trace of the hand-off's state gone: stored list, validators, date,
// the list in memory, icons, the partners' schemes and the main screen's scale.
class PhotoAppLinkState {
public:
    explicit PhotoAppLinkState(std::vector<std::string> schemes = {})
        : schemes_(std::move(schemes)), scale_(ui::Screen::mainScreen().scale())
    {
        clear();
        for (const auto& scheme : schemes_)
            ui::Application::sharedApplication().registerURLScheme(scheme, [this](const std::string& url) {
                opened.push_back(url);
                return true;
            });
    }
    ~PhotoAppLinkState()
    {
        for (const auto& scheme : schemes_)
            ui::Application::sharedApplication().unregisterURLScheme(scheme);
        clear();
        ui::Screen::mainScreen().setScale(scale_);
    }
    std::vector<std::string> opened;

private:
    static void clear()
    {
        auto& defaults = fnd::UserDefaults::standard();
        for (auto key :
             {kPALPListDictionaryKey, kPALLastUpdateDateKey, kPALPlistLastModifiedDateKey, kPALPlistLastETagKey})
            defaults.removeObjectForKey(key);
        PALManager::sharedPALManager()->forgetSupportedApps();
        PALManager::sharedPALManager()->setFetchTimeoutForTesting(PALManager::kDefaultFetchTimeout);
        (void)fnd::FileManager::removeItem(PALManager::appIconCacheDirectory());
    }
    std::vector<std::string> schemes_;
    float scale_;
};

inline gfx::ImageRef solidPicture(int width, int height, gfx::AlphaInfo layout)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0xC0);
    return gfx::Image::make(*gfx::Bitmap::create(width, height, layout, std::move(pixels)));
}

}  // namespace pal_test
