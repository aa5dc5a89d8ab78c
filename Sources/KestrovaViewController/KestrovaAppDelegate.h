#pragma once

#include "uikit/ApplicationDelegate.h"
#include "uikit/Window.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class KestrovaViewController;

// The launch counter, kept in the user defaults.
inline constexpr std::string_view KestrovaCountOfLaunchesNumber = "KestrovaCountOfLaunchesNumber";
// The promotion service's key (settings.conf).
inline constexpr std::string_view kPromotionAPIKeySetting = "promotion_api_key";
// The feed's path on the news host.
inline constexpr std::string_view kNewsFeedPath = "/appdata/lumetrax/news/news.plist";

// The application's delegate: prepares the option defaults on the first
// launch, counts launches, shows the window (whose root is the main screen),
// starts the news download, connects the promotion client and registers for
// remote notifications; later it passes life-cycle events, URLs and push
// registration results on. It holds no editing state. Main thread only.
class KestrovaAppDelegate : public ui::ApplicationDelegate {
public:
    std::shared_ptr<ui::Window> window() const override { return m_window; }
    void setWindow(std::shared_ptr<ui::Window> window) { m_window = std::move(window); }
    const std::shared_ptr<KestrovaViewController>& viewController() const { return m_viewController; }
    void setViewController(std::shared_ptr<KestrovaViewController> controller)
    {
        m_viewController = std::move(controller);
    }

    void applicationDidFinishLaunching(ui::Application& app) override;
    void applicationWillEnterForeground(ui::Application& app) override;
    // Ends a Facebook sign-in the user left in the browser without a reply.
    void applicationDidBecomeActive(ui::Application& app) override;
    void applicationDidEnterBackground(ui::Application& app) override;
    void applicationWillTerminate(ui::Application& app) override;
    bool applicationHandleOpenURL(ui::Application& app, const std::string& url) override;
    bool applicationOpenURL(ui::Application& app, const std::string& url, const std::string& sourceApplication,
                            const fnd::Value& annotation) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application& app,
                                                                     const fnd::Data& deviceToken) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(ui::Application& app,
                                                                     const fnd::Error& error) override;

    void handleOpenURL(const std::string& url);
    void updateNews();

private:
    // Logs `problem` unless it was logged for this news_host `value` last.
    void logNewsHostProblemOnce(const std::string& value, const std::string& problem);
    // Fills the option keys that hold nothing with their first-launch values.
    static void registerFirstLaunchDefaults();
    // Adds one to the launch counter and tells the main screen.
    void countLaunch();

    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<KestrovaViewController> m_viewController;
    // The news_host value whose problem was logged last ("" when missing).
    std::optional<std::string> m_newsHostProblemLogged;
};
