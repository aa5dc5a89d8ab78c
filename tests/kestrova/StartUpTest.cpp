// The application delegate: first-launch defaults, the launch counter, the
// news feed, the promotion client, URLs and the life cycle.

#include "MainScreenTest.h"

#include "facebook/VTFacebookSession.h"

#include "Select-PP-Categories-Presets/SortHidePostProcessSupportManager.h"
#include "ShareManager/VTShareManager.h"

#include "support/LogCapture.h"
#include "support/ScopedFileHooks.h"
#include "support/TestSettings.h"

#include "foundation/NotificationCenter.h"

namespace {

using kestrova_test::MainScreenTest;
using kestrova_test::RecordingNewsSource;

class StartUpTest : public MainScreenTest {
protected:
    void TearDown() override
    {
        MainScreenTest::TearDown();
        ui::Application::sharedApplication().reset();
    }
    // Launches the application with the main interface's delegate.
    std::shared_ptr<KestrovaAppDelegate> launch()
    {
        auto delegate = loadMainWindow();
        ui::Application::sharedApplication().setDelegate(delegate);
        EXPECT_TRUE(ui::Application::sharedApplication().launch());
        return delegate;
    }
    ui::Application& app() { return ui::Application::sharedApplication(); }
};

TEST_F(StartUpTest, AFirstLaunchFillsOnlyTheAbsentOptionsAndCountsBeforeTheScreenLoads)
{
    defaults().setBool(false, OptionsViewControllerShowSqareCropKey);
    auto delegate = launch();
    EXPECT_TRUE(defaults().boolForKey(OptionsViewControllerAmazingFactsKey));
    EXPECT_TRUE(defaults().boolForKey(OptionsViewControllerShakeKey));
    EXPECT_TRUE(defaults().boolForKey(OptionsViewControllerEffectsParametersKey));
    EXPECT_EQ(defaults().objectForKey(kSelectedTabKey), fnd::Value(1));
    EXPECT_EQ(defaults().objectForKey(OptionsViewControllerPreviewOptionQualityKey), fnd::Value(1));
    EXPECT_EQ(defaults().objectForKey(OptionsViewControllerShowSqareCropKey), fnd::Value(false))
        << "the user's NO stays";
    EXPECT_EQ(defaults().objectForKey(OptionsViewControllerShowBrushOutlineKey), fnd::Value(false));
    EXPECT_EQ(defaults().objectForKey(OptionsViewControllerShowDrawingPreviewKey), fnd::Value(false));
    EXPECT_TRUE(defaults().boolForKey(OptionsViewControllerSaveImageLocationKey));
    EXPECT_EQ(defaults().integerForKey(KestrovaCountOfLaunchesNumber), 1);

    const auto& controller = delegate->viewController();
    ASSERT_TRUE(controller->isViewLoaded()) << "showing the window loads the main screen";
    EXPECT_EQ(controller->countOfLaunchesApp(), 1);
    EXPECT_EQ(controller->select_pp_tab_index(), 1u) << "the set-up read the tab stored before it";
    EXPECT_EQ(app().keyWindow(), delegate->window().get());
}

TEST_F(StartUpTest, TheLaunchCounterGrowsAtLaunchAndOnEveryReturn)
{
    defaults().setInteger(5, KestrovaCountOfLaunchesNumber);
    auto delegate = launch();
    EXPECT_EQ(defaults().integerForKey(KestrovaCountOfLaunchesNumber), 6);
    app().enterBackground();
    app().enterForeground();
    EXPECT_EQ(defaults().integerForKey(KestrovaCountOfLaunchesNumber), 7);
    EXPECT_EQ(delegate->viewController()->countOfLaunchesApp(), 7);
}

TEST_F(StartUpTest, TheNewsFeedIsAskedForOnTheConfiguredHostUnlessADownloadRuns)
{
    RecordingNewsSource news;
    NewsFeedSource::setShared(&news);
    testing_support::writeSettingsFile("news_host = http://127.0.0.1:8123\n");
    launch();
    ASSERT_EQ(news.requests.size(), 1u);
    EXPECT_EQ(news.requests[0].url, "http://127.0.0.1:8123/appdata/lumetrax/news/news.plist");
    EXPECT_TRUE(news.requests[0].needShow);

    news.downloading = true;
    app().enterBackground();
    app().enterForeground();
    EXPECT_EQ(news.requests.size(), 1u);
    news.downloading = false;
    app().enterBackground();
    app().enterForeground();
    EXPECT_EQ(news.requests.size(), 2u);
}

TEST_F(StartUpTest, WithoutANewsHostNothingIsAskedAndItIsLoggedOnce)
{
    RecordingNewsSource news;
    NewsFeedSource::setShared(&news);
    testing_support::LogCapture log;
    launch();
    app().enterBackground();
    app().enterForeground();
    EXPECT_TRUE(news.requests.empty());
    size_t lines = 0;
    for (const std::string& line : log.lines())
        lines += line.find("news_host") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

TEST_F(StartUpTest, ThePromotionClientConnectsAndFollowsThePushRegistration)
{
    const std::string key = "0123456789ABCDEF0123456789ABCDEF";
    testing_support::writeSettingsFile("promotion_api_key = " + key + "\n");
    testing_support::LogCapture log;
    auto delegate = launch();
    EXPECT_EQ(defaults().stringForKey(PMPromoBoardSDK::kLastSDKTokenKey), key);
    EXPECT_TRUE(PMPromoBoardSDK::handlesBadgeCountLocally());
    EXPECT_TRUE(PMPromoBoardSDK::handlesBadgeCountRemotely());

    // This platform has no push service: the failure comes on the next turn.
    driver.runUntilIdle();
    EXPECT_TRUE(log.contains("Push notifications are not supported here."));
    EXPECT_TRUE(PMPromoBoardSDK::handlesBadgeCountLocally());
    EXPECT_FALSE(PMPromoBoardSDK::handlesBadgeCountRemotely());

    fnd::Data token(32, 0xab);
    delegate->applicationDidRegisterForRemoteNotificationsWithDeviceToken(app(), token);
    std::string hex;
    for (int i = 0; i < 32; ++i)
        hex += "ab";
    EXPECT_EQ(PMPromoBoardSDK::pushToken(), hex);
    EXPECT_TRUE(PMPromoBoardSDK::handlesBadgeCountRemotely());
}

TEST_F(StartUpTest, OpenedURLsGoToTheShareManagersBroadcastAndAreAlwaysAccepted)
{
    auto delegate = launch();
    std::vector<std::string> broadcast;
    auto token = fnd::NotificationCenter::defaultCenter().observe(
        kVTShareManagerHandleOpenURLNotificationName, nullptr, [&](const fnd::Notification& note) {
            broadcast.push_back(note.userInfo()[kVTShareManagerNotificationURLKey].string());
        });
    EXPECT_TRUE(app().openURLFromOutside("kestrova-flickr://auth?frob=1", "com.example.browser"));
    EXPECT_TRUE(delegate->applicationHandleOpenURL(app(), "kestrova-tumblr://callback"));
    EXPECT_EQ(broadcast, (std::vector<std::string>{"kestrova-flickr://auth?frob=1", "kestrova-tumblr://callback"}));

    // A Facebook sign-in's reply reaches only the session, and is accepted
    // too; one nobody awaits goes to the broadcast like any other URL.
    testing_support::useSettings("facebook_app_id = 123456789012\n");
    EXPECT_TRUE(delegate->applicationHandleOpenURL(app(), "fb123456789012://authorize#access_token=x"));
    EXPECT_EQ(broadcast.size(), 3u);
    std::vector<std::string> browsed;
    app().registerURLScheme("https", [&](const std::string& url) {
        browsed.push_back(url);
        return true;
    });
    std::vector<bool> answers;
    VTFacebookSession::open([&](bool open) { answers.push_back(open); });
    ASSERT_EQ(browsed.size(), 1u);
    EXPECT_TRUE(delegate->applicationHandleOpenURL(
        app(), "fb123456789012://authorize#access_token=BROWSER-TOKEN&expires_in=3600"));
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_TRUE(app().openURLFromOutside("kestrova-flickr://auth?frob=2", "com.example.browser"));
    EXPECT_EQ(broadcast.size(), 4u);
    EXPECT_EQ(broadcast.back(), "kestrova-flickr://auth?frob=2");

    // A sign-in left in the browser ends with NO when the application is active again.
    VTFacebookSession::closeAndClearTokenInformation();
    VTFacebookSession::open([&](bool open) { answers.push_back(open); });
    EXPECT_EQ(browsed.size(), 2u);
    delegate->applicationDidBecomeActive(app());
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    app().unregisterURLScheme("https");
    VTFacebookSession::closeAndClearTokenInformation();
    VTFacebookSession::resetForTesting();
    FCSession::resetForTesting();
    testing_support::useSettings("");
}

TEST_F(StartUpTest, BackgroundAndTerminationEachSaveTheHideAndOrderStoreOnce)
{
    launch();
    const std::string prefs = defaults().filePath();
    int writes = 0;
    testing_support::ScopedAtomicWriteHook count([&](auto stage, const std::string& path) {
        writes += stage == fnd::FileManager::AtomicWriteStage::Commit && path == prefs;
        return 0;
    });
    SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager().ppVisibleDictionary();
    defaults().removeObjectForKey(kSortHidePPSupportManagerVisibleDictionaryKey);
    app().enterBackground();
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(defaults().objectForKey(kSortHidePPSupportManagerVisibleDictionaryKey).isNull());

    defaults().removeObjectForKey(kSortHidePPSupportManagerVisibleDictionaryKey);
    app().terminate();
    EXPECT_EQ(writes, 2);
    EXPECT_FALSE(defaults().objectForKey(kSortHidePPSupportManagerVisibleDictionaryKey).isNull());
}

TEST_F(StartUpTest, PendingPromotionsBadgeTheButton)
{
    PMPromoBoardSDK::setNumberOfPendingNotificationsForTesting(2);
    auto controller = showMainScreen();
    ASSERT_TRUE(controller->promoBoardBadge());
    EXPECT_EQ(controller->promoBoardBadge()->badgeText(), "2");
    EXPECT_EQ(controller->promoBoardBadge()->superview(), controller->promoBoardButton());

    PMPromoBoardSDK::setNumberOfPendingNotificationsForTesting(0);
    controller->updatePromoBoardBadge();
    EXPECT_FALSE(controller->promoBoardBadge());
}

}  // namespace
