// The application delegate: first-launch defaults, the launch counter, the
// news feed, the promotion client, URLs and the life cycle.

#include "MainScreenTest.h"

#include "facebook/session/VTFacebookSession.h"

#include "Select-PP-Categories-Presets/SortHidePostProcessSupportManager.h"
#include "ShareManager/VTShareManager.h"

#include "support/LogCapture.h"
#include "support/ScopedFileHooks.h"
#include "support/loopback/PromotionFakeService.h"

#include "PromoboardSDK/client/PMPBEventTracker.h"
#include "PromoboardSDK/service/PMSDKWebService.h"

#include "network/IPAddress.h"
#include "network/RoutingTableProvider.h"
#include "services/Pasteboard.h"
#include "support/SettingsFile.h"

#include "foundation/NotificationCenter.h"

#include <algorithm>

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

TEST_F(StartUpTest, ComingBackFromAnotherProgramThatCopiedAPictureOffersTheClipboard)
{
    auto delegate = launch();
    ui::Button* clipboard = delegate->viewController()->btnLoadFromClipboard();
    EXPECT_TRUE(clipboard->isHidden());
    app().resignActive();
    svc::Pasteboard::generalPasteboard()->setImage(*kestrova_test::photo(4, 4));
    app().becomeActive();
    EXPECT_FALSE(clipboard->isHidden());
    svc::Pasteboard::generalPasteboard()->setItems({});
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

// A news host missing, then of the wrong form, is logged once for each
// value, not again at every return to the editor.
TEST_F(StartUpTest, WithoutAUsableNewsHostNothingIsAskedAndEachValueIsLoggedOnce)
{
    RecordingNewsSource news;
    NewsFeedSource::setShared(&news);
    testing_support::LogCapture log;
    const auto newsHostLines = [&] {
        size_t lines = 0;
        for (const std::string& line : log.lines())
            lines += line.find("news_host") != std::string::npos;
        return lines;
    };
    const auto returnTwice = [&] {
        for (int i = 0; i < 2; ++i) {
            app().enterBackground();
            app().enterForeground();
        }
    };
    launch();
    returnTwice();
    EXPECT_EQ(newsHostLines(), 1u) << "missing\n" << log.text();

    testing_support::writeSettingsFile("news_host = 127.0.0.1:8123\n");
    returnTwice();
    EXPECT_EQ(newsHostLines(), 2u) << "a host where a URL belongs\n" << log.text();
    EXPECT_TRUE(news.requests.empty());
}

TEST_F(StartUpTest, ThePromotionClientConnectsAndFollowsThePushRegistration)
{
    const std::string key = "0123456789ABCDEF0123456789ABCDEF";
    testing_support::writeSettingsFile("promotion_api_key = " + key + "\n");
    testing_support::LogCapture log;
    launch();
    EXPECT_EQ(PMSDKCache::getObjectFromCacheWithFilename(PMPromoBoardSDK::kLastSDKTokenFile, PMSDKCache::Type::String),
              fnd::Value(key));
    EXPECT_TRUE(PMSDKConfig::sharedInstance().handleBadgeCount());
    EXPECT_TRUE(PMSDKConfig::sharedInstance().handleBadgeCountRemotely());

    // This platform has no push service: the failure comes on the next turn.
    driver.runUntilIdle();
    EXPECT_TRUE(log.contains("Push notifications are not supported here."));
    EXPECT_TRUE(PMSDKConfig::sharedInstance().handleBadgeCount());
    EXPECT_FALSE(PMSDKConfig::sharedInstance().handleBadgeCountRemotely());
}

TEST_F(StartUpTest, ThePromotionClientRunsFromLaunchAndTheButtonShowsItsCount)
{
    const std::string key = "0123456789ABCDEF0123456789ABCDEF";
    const auto address = [](const char* text) { return *net::IPAddress::parse(text); };
    net::RoutingTableProvider::setCurrent(std::make_shared<net::FixedRoutingTable>(net::RoutingTable{
        {{"lo", true, true, {{address("127.0.0.1"), 8}}}, {"eth0", true, false, {{address("192.0.2.10"), 24}}}},
        {{address("0.0.0.0"), 0, "eth0"}}}));
    auto service = testing_support::PromotionFakeService::start("promotion_api_key = " + key + "\n");
    service->script("/ws/sdk/generic/v1/notifications.php", 200,
                    "{\"notifications\":[{\"id\":1,\"title\":\"a\"},{\"id\":2,\"title\":\"b\"},"
                    "{\"id\":3,\"title\":\"c\"}]}");
    PMSDKWebService::sharedInstance().resetForTesting();
    // The service answers in real time: the loop turns without moving the clock.
    const auto awaitService = [](const std::function<bool()>& condition, double seconds) {
        return fnd::RunLoop::main().runUntil(condition, seconds);
    };
    testing_support::LogCapture log;
    auto delegate = launch();
    const auto badgeRequests = [&] {
        std::vector<std::string> manage;
        for (const auto& request : service->requestsTo("/ws/sdk/generic/v1/push_registration.php"))
            if (request.form.count("manage"))
                manage.push_back(request.form.at("manage"));
        return manage;
    };
    // The push registration fails on the next turn: the service stops keeping the count.
    // The flags reach it in the order they were made, so that it keeps the last.
    ASSERT_TRUE(awaitService([&] { return badgeRequests().size() == 2; }, 15));
    EXPECT_EQ(badgeRequests(), (std::vector<std::string>{"1", "0"}));

    ASSERT_TRUE(awaitService(
        [&] {
            const auto& badge = delegate->viewController()->promoBoardBadge();
            return badge && badge->badgeText() == "3";
        },
        15));
    EXPECT_EQ(service->requestsTo("/ws/sdk/generic/v1/notifications.php").size(), 1u);

    const fnd::Data token(32, 0xab);
    delegate->applicationDidRegisterForRemoteNotificationsWithDeviceToken(app(), token);
    std::string hex;
    for (int i = 0; i < 32; ++i)
        hex += "ab";
    const auto tokenSent = [&] {
        for (const auto& request : service->requestsTo("/ws/sdk/generic/v1/push_registration.php"))
            if (request.form.count("requestname") && request.form.at("requestname") == "registerpushtoken")
                return request.form.at("pushtoken") == hex;
        return false;
    };
    ASSERT_TRUE(awaitService(tokenSent, 15));

    PMPBEventTracker::sharedInstance()->recordEvent(PMPBEventTracker::kPanelShown, 0);
    const size_t uploads = service->requestsTo("/ws/sdk/generic/v1/setevents.php").size();
    app().enterBackground();
    ASSERT_TRUE(
        awaitService([&] { return service->requestsTo("/ws/sdk/generic/v1/setevents.php").size() > uploads; }, 15));
    EXPECT_EQ(app().applicationIconBadgeNumber(), 3);

    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(key), std::string::npos) << line;
        EXPECT_EQ(line.find("abababab"), std::string::npos) << line;
    }
    PMSDKWebService::sharedInstance().resetForTesting();
    net::RoutingTableProvider::setCurrent(nullptr);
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
    testing_support::writeSettingsFile("facebook_app_id = 123456789012\n");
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
    testing_support::writeSettingsFile("");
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
    setPendingPromotions(2);
    auto controller = showMainScreen();
    ASSERT_TRUE(controller->promoBoardBadge());
    EXPECT_EQ(controller->promoBoardBadge()->badgeText(), "2");
    EXPECT_EQ(controller->promoBoardBadge()->superview(), controller->promoBoardButton());

    setPendingPromotions(0);
    controller->updatePromoBoardBadge();
    EXPECT_FALSE(controller->promoBoardBadge());
}

}  // namespace
