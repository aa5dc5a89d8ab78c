#include "KestrovaViewController/KestrovaAppDelegate.h"

#include "KestrovaViewController/KestrovaViewController.h"
#include "NewsManager/NewsFeedSource.h"
#include "OptionsViewController/OptionsKeys.h"
#include "PromoboardSDK/client/PMPromoBoardSDK.h"
#include "Select-PP-Categories-Presets/SortHidePostProcessSupportManager.h"
#include "ShareManager/DocumentsExport.h"
#include "ShareManager/VTShareManager.h"
#include "facebook/session/VTFacebookSession.h"

#include "uikit/Application.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/URL.h"
#include "foundation/UserDefaults.h"

#include <variant>

namespace {

// The option keys a first launch fills, in this order, with their values.
struct FirstLaunchDefault {
    std::string_view key;
    std::variant<bool, int64_t> value;
};
constexpr FirstLaunchDefault kFirstLaunchDefaults[] = {
    {OptionsViewControllerAmazingFactsKey, true},
    {OptionsViewControllerShakeKey, true},
    {OptionsViewControllerEffectsParametersKey, true},
    {kSelectedTabKey, int64_t{1}},
    {OptionsViewControllerPreviewOptionQualityKey, int64_t{1}},
    {OptionsViewControllerShowSqareCropKey, true},
    {OptionsViewControllerShowBrushOutlineKey, false},
    {OptionsViewControllerShowDrawingPreviewKey, false},
    {OptionsViewControllerSaveImageLocationKey, true},
};

constexpr unsigned kRemoteNotificationTypes =
    ui::RemoteNotificationTypeBadge | ui::RemoteNotificationTypeSound | ui::RemoteNotificationTypeAlert;

}  // namespace

void KestrovaAppDelegate::registerFirstLaunchDefaults()
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    for (const FirstLaunchDefault& entry : kFirstLaunchDefaults) {
        if (!defaults.objectForKey(entry.key).isNull())
            continue;  // a stored NO or 0 is the user's choice
        if (const bool* on = std::get_if<bool>(&entry.value))
            defaults.setBool(*on, entry.key);
        else
            defaults.setInteger(std::get<int64_t>(entry.value), entry.key);
    }
    defaults.synchronize();
}

void KestrovaAppDelegate::countLaunch()
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    const fnd::Value stored = defaults.objectForKey(KestrovaCountOfLaunchesNumber);
    const int64_t count = stored.isNull() ? 1 : stored.integerValue() + 1;
    defaults.setInteger(count, KestrovaCountOfLaunchesNumber);
    if (m_viewController)
        m_viewController->setCountOfLaunchesApp(int(count));
}

void KestrovaAppDelegate::applicationDidFinishLaunching(ui::Application& app)
{
    removeUnfinishedSaves();
    registerFirstLaunchDefaults();
    countLaunch();
    if (m_window) {
        if (m_viewController && m_window->rootViewController() != m_viewController)
            m_window->setRootViewController(m_viewController);
        m_window->makeKeyAndVisible();
    }
    updateNews();
    PMPromoBoardSDK::connectWithAPIKey(fnd::Settings::shared().string(kPromotionAPIKeySetting));
    PMPromoBoardSDK::handleBadgeCountLocallyAndRemotely(true);
    app.registerForRemoteNotificationTypes(kRemoteNotificationTypes);
}

void KestrovaAppDelegate::applicationWillEnterForeground(ui::Application& /*app*/)
{
    countLaunch();
    if (m_viewController) {
        m_viewController->validateRecommendAndWanstMore();
        m_viewController->show_ask_to_users();
        m_viewController->handlePasteboardButtonDisplay();
    }
    updateNews();
}

void KestrovaAppDelegate::applicationDidEnterBackground(ui::Application& /*app*/)
{
    SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager().save();
}

void KestrovaAppDelegate::applicationDidBecomeActive(ui::Application& /*app*/)
{
    VTFacebookSession::handleDidBecomeActive();
    // Back from another program, which may have copied a picture.
    if (m_viewController && m_viewController->isViewLoaded())
        m_viewController->handlePasteboardButtonDisplay();
}

void KestrovaAppDelegate::applicationWillTerminate(ui::Application& /*app*/)
{
    SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager().save();
}

void KestrovaAppDelegate::handleOpenURL(const std::string& url)
{
    if (!VTFacebookSession::handleOpenURL(url))
        VTShareManager::defaultManager()->postNotificationForUrl(url);
}

bool KestrovaAppDelegate::applicationHandleOpenURL(ui::Application& /*app*/, const std::string& url)
{
    handleOpenURL(url);
    return true;
}

bool KestrovaAppDelegate::applicationOpenURL(ui::Application& /*app*/, const std::string& url,
                                             const std::string& /*sourceApplication*/, const fnd::Value& /*annotation*/)
{
    handleOpenURL(url);
    return true;
}

void KestrovaAppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application& /*app*/,
                                                                                      const fnd::Data& deviceToken)
{
    PMPromoBoardSDK::registerPushToken(fnd::Value(deviceToken));
    PMPromoBoardSDK::handleBadgeCountLocallyAndRemotely(true);
}

void KestrovaAppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(ui::Application& /*app*/,
                                                                                      const fnd::Error& /*error*/)
{
    // The only failure this platform has: it has no push service. A hint at a
    // store's provisioning portal would send the user on a useless errand.
    fnd::log("Push notifications are not supported here.");
    PMPromoBoardSDK::handleBadgeCountLocally(true);
}

void KestrovaAppDelegate::updateNews()
{
    const fnd::Settings& settings = fnd::Settings::shared();
    const fnd::Result<std::string> root = settings.url(kVTShareManagerNewsHostSetting, {"http", "https"});
    if (!root) {
        logNewsHostProblemOnce(settings.string(kVTShareManagerNewsHostSetting),
                               "the news banner stays empty: " + root.error().localizedDescription());
        return;
    }
    const std::string& host = *root;
    if (host.empty()) {
        logNewsHostProblemOnce(host, "no news host is configured (setting news_host): the news banner stays empty");
        return;
    }
    NewsFeedSource& news = NewsFeedSource::shared();
    if (news.isDownloading())
        return;
    const std::optional<fnd::URL> url = fnd::URL::parse(host + std::string(kNewsFeedPath));
    if (!url) {
        logNewsHostProblemOnce(host, "the news host is not a URL: " + host);
        return;
    }
    m_newsHostProblemLogged.reset();
    news.newsWithURL(*url, true);
}

void KestrovaAppDelegate::logNewsHostProblemOnce(const std::string& value, const std::string& problem)
{
    // Asked at every start and every return to the editor: a setting that
    // stays as it was would otherwise fill the log with the same line.
    if (m_newsHostProblemLogged == value)
        return;
    m_newsHostProblemLogged = value;
    fnd::log(problem);
}
