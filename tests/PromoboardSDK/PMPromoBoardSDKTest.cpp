#include "PromoClientTestSupport.h"

#include "PromoboardSDK/service/PMTranslator.h"

#include "services/DeviceFacts.h"

#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/loopback/LoopbackServer.h"

#include "uikit/AlertView.h"
#include "uikit/Application.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/ViewController.h"

#include "foundation/ManualClock.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

using promo_test::runUntil;

namespace {

// The facade against the fake service, on a manual clock for its timers.
class PMPromoBoardSDKTest : public promo_test::PromoClientTest {
protected:
    void SetUp() override
    {
        PromoClientTest::SetUp();
        // The real panel needs the web view, which these cases leave out.
        PMPromoBoardSDK::setPanelHooks({});
        realClock = fnd::RunLoop::main().clock();
        fnd::RunLoop::main().setClock(clock);
        ui::Application::sharedApplication().setApplicationIconBadgeNumber(0);
    }
    void TearDown() override
    {
        ui::AlertView::dismissAllWithoutCallbacks();
        PMPromoBoardSDK::setPanelHooks({});
        PromoClientTest::TearDown();
        fnd::RunLoop::main().setClock(realClock);
    }
    static std::shared_ptr<PMPromoBoardSDK> client() { return PMPromoBoardSDK::sharedInstance(); }
    // Moves the main loop's clock on and runs what falls due.
    void advance(double seconds)
    {
        clock->advance(seconds);
        fnd::RunLoop::main().runFor(0.01);
    }
    std::vector<testing_support::PromotionFakeService::Request> badgeRequests(const std::string& name) const
    {
        std::vector<testing_support::PromotionFakeService::Request> found;
        for (const auto& request : service->requestsTo(promo_test::kPushPath))
            if (request.form.count("requestname") && request.form.at("requestname") == name)
                found.push_back(request);
        for (const auto& request : service->requestsTo(promo_test::kBadgePath))
            if (request.form.count("requestname") && request.form.at("requestname") == name)
                found.push_back(request);
        return found;
    }
    void answerPush(const std::string& request, const std::string& status, const std::string& value = "1") const
    {
        service->script(promo_test::kPushPath, 200,
                        "{\"request\":\"" + request + "\",\"status\":\"" + status + "\",\"value\":\"" + value + "\"}");
    }
    // Waits until `count` requests of that name have reached the service and been answered.
    void awaitRequests(const std::string& name, size_t count)
    {
        ASSERT_TRUE(runUntil([&] { return badgeRequests(name).size() >= count; })) << name;
        ASSERT_TRUE(promo_test::lookupEmpties()) << name;
    }
    void startInitialised()
    {
        ASSERT_TRUE(PMPromoBoardSDK::connectWithAPIKey(promo_test::kAPIKey));
        ASSERT_TRUE(runUntil([] { return client()->sdkInitialized(); }));
        drainGlobalQueue();
        ASSERT_TRUE(runUntil([] { return !store()->isRefreshing(); }));
    }
    const std::shared_ptr<fnd::ManualClock> clock = std::make_shared<fnd::ManualClock>(1000);
    std::shared_ptr<fnd::Clock> realClock;
};

fnd::Value bytes(size_t count)
{
    fnd::Data data(count);
    for (size_t i = 0; i < count; ++i)
        data[i] = uint8_t(i);
    return fnd::Value(data);
}

TEST_F(PMPromoBoardSDKTest, AnOldSystemOrAnEmptyKeyIsRefused)
{
    struct Case {
        const char* version;
        std::string key;
        bool started;
    };
    const std::vector<Case> cases = {{"3.2", promo_test::kAPIKey, false},
                                     {"4.0", "", false},
                                     {"4.0", promo_test::kAPIKey, true},
                                     {"10.1", promo_test::kAPIKey, true}};
    for (const Case& c : cases) {
        testing_support::writeSettingsFile(service->settings() + std::string(svc::DeviceFacts::kSystemVersionSetting) +
                                           " = " + c.version + "\n");
        PMSDKCache::resetEntireCache();
        EXPECT_EQ(PMPromoBoardSDK::initWithAPIkey(c.key), c.started) << c.version << " " << c.key;
        EXPECT_TRUE(PMPromoBoardSDK::connectWithAPIKey(c.key)) << "the application's call always answers YES";
        EXPECT_EQ(pm_store::exists(PMPromoBoardSDK::kLastSDKTokenFile), c.started) << c.version;
        drainGlobalQueue();
        client()->resetForTesting();
    }
}

TEST_F(PMPromoBoardSDKTest, ANewKeyClearsTheCacheTheSameKeyKeepsIt)
{
    // Each initialisation starts a refresh; its answer (no notification) is
    // held, so that the list the test looks at is the one the key left.
    service->script(promo_test::kNotificationsPath, 200, "{\"notifications\":[]}", "held");
    PMSDKCache::saveToCacheUsingFilename(fnd::Value(promo_test::kAPIKey), PMPromoBoardSDK::kLastSDKTokenFile);
    PMSDKCache::saveToCacheUsingFilename(fnd::Value("kept"), "someEntry");
    PMSDKCache::sharedInstance().setAllItems({{"h", fnd::Data{1}}});
    store()->setNotifications({PMSDKNotification::notificationWithObject(fnd::Value::dictionary({{"id", 1}}))});
    PMPromoBoardSDK::abortInitialization();
    ASSERT_TRUE(PMPromoBoardSDK::initWithAPIkey(promo_test::kAPIKey));
    EXPECT_TRUE(pm_store::exists("someEntry"));
    EXPECT_EQ(store()->notifications().size(), 1u);

    ASSERT_TRUE(PMPromoBoardSDK::initWithAPIkey("FEDCBA9876543210FEDCBA9876543210"));
    EXPECT_FALSE(pm_store::exists("someEntry"));
    EXPECT_TRUE(PMSDKCache::sharedInstance().allItems().empty());
    EXPECT_TRUE(store()->notifications().empty());
    EXPECT_EQ(pm_store::readText(PMPromoBoardSDK::kLastSDKTokenFile), "FEDCBA9876543210FEDCBA9876543210");
}

TEST_F(PMPromoBoardSDKTest, InitialisationUploadsFetchesTheImagesAndLoadsOnce)
{
    PMPBEventTracker::sharedInstance()->recordEvent(PMPBEventTracker::kPanelShown, 0);
    service->script(promo_test::kEventsPath, 200, "ACK", "", "text/plain");
    startInitialised();
    EXPECT_TRUE(PMPromoBoardSDK::isInitialized());
    ASSERT_TRUE(runUntil([&] { return service->requestsTo(promo_test::kEventsPath).size() == 1; }));
    ASSERT_TRUE(runUntil([] { return !PMPBEventTracker::sharedInstance()->isUploading(); }));
    EXPECT_EQ(service->requestsTo(promo_test::kNotificationsPath).size(), 1u);
    EXPECT_FALSE(pm_store::exists(PMPBEventTracker::kSessionDataFile)) << "acknowledged";
    ASSERT_TRUE(runUntil([&] {
        size_t images = 0;
        for (const auto& request : service->requests())
            images += request.path.rfind("/static/sdk/ios/", 0) == 0;
        return images == PMPromoBoardSDK::panelImagePaths().size();
    }));
    EXPECT_EQ(client()->armedRefreshInterval(), PMPromoBoardSDK::kDefaultRefreshRate);
}

TEST_F(PMPromoBoardSDKTest, TheBackgroundFirstAbortsInitialisation)
{
    table->setTable(promo_test::offlineTable());
    ASSERT_TRUE(runUntil([] { return !PMSDKWebService::isConnected(); }));
    ASSERT_TRUE(PMPromoBoardSDK::connectWithAPIKey(promo_test::kAPIKey));
    // The start's own refresh pass, offline, only arms the timer. Left running
    // into what follows, it could read the foreground before the background
    // and the network after its return, and load.
    ASSERT_TRUE(runUntil([] { return client()->armedRefreshInterval() > 0; }));
    fnd::NotificationCenter::defaultCenter().post(std::string(ui::kApplicationDidEnterBackgroundNotification));
    table->setTable(promo_test::onlineTable());
    ASSERT_TRUE(runUntil([] { return PMSDKWebService::isConnected(); }));
    drainGlobalQueue();
    fnd::RunLoop::main().runFor(0.2);
    EXPECT_FALSE(client()->sdkInitialized());
    EXPECT_TRUE(service->requestsTo(promo_test::kNotificationsPath).empty());
}

TEST_F(PMPromoBoardSDKTest, TheRefreshRateIsTheStoredOneWithinItsBounds)
{
    const std::vector<std::pair<double, double>> cases = {{14, 120}, {86401, 120}, {15, 15}, {86400, 86400}};
    for (const auto& [stored, used] : cases) {
        pm_store::saveArchivedNumber(PMPromoBoardNotificationTableDelegate::kAutoRefreshRateFile, stored);
        EXPECT_EQ(PMPromoBoardSDK::refreshRate(), used) << stored;
    }
    PMSDKCache::deleteFileFromCacheWithName(PMPromoBoardNotificationTableDelegate::kAutoRefreshRateFile);
    EXPECT_EQ(PMPromoBoardSDK::refreshRate(), 120);
}

TEST_F(PMPromoBoardSDKTest, RefreshPassesThatMayNotLoadOnlyReArm)
{
    pm_store::saveArchivedNumber(PMPromoBoardNotificationTableDelegate::kAutoRefreshRateFile, 300);
    struct Case {
        const char* name;
        std::function<void(bool)> set;
        double armed;
    };
    const std::vector<Case> cases = {
        {"paused", [](bool on) { PMSDKConfig::sharedInstance().setPaused(on); }, 120},
        {"panel shown", [](bool on) { PMSDKConfig::sharedInstance().setIsDisplayed(on); }, 300},
    };
    for (const Case& c : cases) {
        c.set(true);
        client()->refreshNotificationData();
        ASSERT_TRUE(runUntil([&] { return client()->armedRefreshInterval() == c.armed; })) << c.name;
        c.set(false);
        client()->resetForTesting();
    }
    EXPECT_TRUE(service->requestsTo(promo_test::kNotificationsPath).empty());
    client()->refreshNotificationData();
    ASSERT_TRUE(runUntil([&] { return service->requestsTo(promo_test::kNotificationsPath).size() == 1; }));
    ASSERT_TRUE(runUntil([&] { return client()->armedRefreshInterval() == 300; }));
    EXPECT_EQ(service->requestsTo(promo_test::kNotificationsPath).front().form.at("autorefresh"), "1");
    // The armed timer starts the next pass.
    ASSERT_TRUE(runUntil([] { return !store()->isRefreshing(); }));
    advance(300);
    ASSERT_TRUE(runUntil([&] { return service->requestsTo(promo_test::kNotificationsPath).size() == 2; }));
}

TEST_F(PMPromoBoardSDKTest, AForegroundAfterMoreThan600SecondsRenewsTheSession)
{
    startInitialised();
    const std::string lastPoll = "1700000000.000000";
    // The time away is measured on the wall clock, which goes on while the
    // test works: the case that keeps the session stays a few seconds short.
    for (const auto& [away, renewed] : std::vector<std::pair<double, bool>>{{595, false}, {601, true}}) {
        const std::string before = PMPromoBoardSDK::getSessionID();
        PMSDKCache::saveToCacheUsingFilename(fnd::Value(lastPoll),
                                             PMPromoBoardNotificationTableDelegate::kLastTimestampFile);
        PMSDKCache::saveToCacheUsingFilename(fnd::Value(std::to_string(PMStringUtils::UTCTimeNowDouble() - away)),
                                             PMPromoBoardSDK::kBackgroundTimeFile);
        PMPromoBoardNotificationTableDelegate::updateAndSetPRINTED(
            PMSDKNotification::notificationWithObject(fnd::Value::dictionary({{"id", 5}})));
        ASSERT_TRUE(runUntil([] { return !store()->notificationsAlreadyMarkedAsPrinted().empty(); }));
        // The foreground's refresh pass comes after its session decision.
        const size_t loads = service->requestsTo(promo_test::kNotificationsPath).size();
        client()->didEnterForeground();
        ASSERT_TRUE(runUntil([&] {
            return service->requestsTo(promo_test::kNotificationsPath).size() > loads && !store()->isRefreshing();
        }));
        EXPECT_EQ(store()->notificationsAlreadyMarkedAsPrinted().empty(), renewed) << away;
        EXPECT_EQ(PMPromoBoardSDK::getSessionID(), renewed ? lastPoll : before) << away;
        store()->clearNotificationsAlreadyMarkedAsPrinted();
    }
}

TEST_F(PMPromoBoardSDKTest, TheBackgroundSetsTheIconBadge)
{
    startInitialised();
    PMPromoBoardSDK::handleBadgeCountLocally(true);
    store()->setNotifications({PMSDKNotification::notificationWithObject(fnd::Value::dictionary({{"id", 1}})),
                               PMSDKNotification::notificationWithObject(fnd::Value::dictionary({{"id", 2}}))});
    client()->didEnterBackground();
    EXPECT_EQ(ui::Application::sharedApplication().applicationIconBadgeNumber(), 2);
    EXPECT_TRUE(pm_store::exists(PMPromoBoardSDK::kBackgroundTimeFile));
}

TEST_F(PMPromoBoardSDKTest, BadgeFlagsAreSentOnlyWhenTheyChangeAndAFailureGoesAgain)
{
    answerPush("badgecount", "0", "1");
    PMPromoBoardSDK::handleBadgeCountLocallyAndRemotely(true);
    PMPromoBoardSDK::handleBadgeCountLocallyAndRemotely(true);
    awaitRequests("badgecount", 1);
    fnd::RunLoop::main().runFor(0.1);
    EXPECT_EQ(badgeRequests("badgecount").size(), 1u);
    EXPECT_EQ(badgeRequests("badgecount")[0].form.at("manage"), "1");
    EXPECT_EQ(badgeRequests("badgecount")[0].form.at("sdktoken"), promo_test::kAPIKey);

    // A refusal is asked again 8 s later, even though the flag is stored.
    answerPush("badgecount", "1");
    PMPromoBoardSDK::handleBadgeCountLocally(true);
    awaitRequests("badgecount", 2);
    EXPECT_EQ(badgeRequests("badgecount")[1].form.at("manage"), "0");
    answerPush("badgecount", "0", "0");
    advance(7.9);
    EXPECT_EQ(badgeRequests("badgecount").size(), 2u);
    advance(0.2);
    awaitRequests("badgecount", 3);
    EXPECT_EQ(pm_store::readText(PMPromoBoardSDK::kManageBadgeCountRemoteFile), "0");
}

// The service keeps the flag it heard last: "manage" 1 then 0, made one
// right after the other, reach it in that order, round after round (the
// fake answers each with the flag it received).
TEST_F(PMPromoBoardSDKTest, BadgeFlagsReachTheServiceInTheOrderTheyWereMade)
{
    constexpr size_t kRounds = 50;
    std::vector<std::string> made;
    for (size_t round = 0; round < kRounds; ++round) {
        PMPromoBoardSDK::handleBadgeCountLocallyAndRemotely(true);
        PMPromoBoardSDK::handleBadgeCountLocally(true);
        made.insert(made.end(), {"1", "0"});
        awaitRequests("badgecount", made.size());
    }
    std::vector<std::string> received;
    for (const auto& request : badgeRequests("badgecount"))
        received.push_back(request.form.at("manage"));
    EXPECT_EQ(received, made);
    EXPECT_EQ(pm_store::readText(PMPromoBoardSDK::kManageBadgeCountRemoteFile), "0") << "the last flag's answer";
}

TEST_F(PMPromoBoardSDKTest, TheFirstLocalFlagEverStillTellsTheService)
{
    answerPush("badgecount", "0", "0");
    PMPromoBoardSDK::handleBadgeCountLocally(true);
    awaitRequests("badgecount", 1);
    EXPECT_EQ(badgeRequests("badgecount")[0].form.at("manage"), "0");
}

TEST_F(PMPromoBoardSDKTest, TheServerSideCountStoresWhatWasSentAndRecommendationsGoApart)
{
    PMSDKCache::saveToCacheUsingFilename(fnd::Value("0"), PMPromoBoardSDK::kManageBadgeCountRemoteFile);
    client()->updateBadgeCountServerSide();
    fnd::RunLoop::main().runFor(0.1);
    EXPECT_TRUE(service->requestsTo(promo_test::kPushPath).empty()) << "remote \"0\" sends nothing";

    PMSDKCache::saveToCacheUsingFilename(fnd::Value("1"), PMPromoBoardSDK::kManageBadgeCountRemoteFile);
    store()->setNotifications({PMSDKNotification::notificationWithObject(fnd::Value::dictionary({{"id", 3}})),
                               PMSDKNotification::notificationWithObject(fnd::Value::dictionary({{"id", -1}})),
                               PMSDKNotification::notificationWithObject(fnd::Value::dictionary({{"id", -2}}))});
    service->script(promo_test::kPushPath, 200, "{\"request\":\"count\",\"status\":\"0\"}", "held");
    service->script(promo_test::kBadgePath, 200, "{\"request\":\"extraBadgeInfo\",\"status\":\"1\"}");
    client()->updateBadgeCountServerSide();
    ASSERT_TRUE(runUntil([&] { return service->isHoldingAnAnswer() && badgeRequests("extraBadgeInfo").size() == 1; }));
    EXPECT_EQ(badgeRequests("count")[0].form.at("badgecount"), "3");
    EXPECT_EQ(badgeRequests("extraBadgeInfo")[0].form.at("info"), "{\"recos\":\"2\"}");
    // The count changes before the answer comes: what was sent is stored.
    store()->setNotifications({});
    service->releaseHeldAnswers();
    ASSERT_TRUE(runUntil([] { return pm_store::exists(PMPromoBoardSDK::kBadgeCountFile); }));
    EXPECT_EQ(pm_store::readText(PMPromoBoardSDK::kBadgeCountFile), "3");
    // The failed extra information goes again from the main loop, 8 s after
    // its refusal was heard (which may come after the count's answer).
    ASSERT_TRUE(promo_test::lookupEmpties());
    service->script(promo_test::kBadgePath, 200, "{\"request\":\"extraBadgeInfo\",\"status\":\"0\"}");
    store()->setNotifications({PMSDKNotification::notificationWithObject(fnd::Value::dictionary({{"id", -1}})),
                               PMSDKNotification::notificationWithObject(fnd::Value::dictionary({{"id", -2}}))});
    advance(8);
    awaitRequests("extraBadgeInfo", 2);
    ASSERT_TRUE(runUntil([] { return pm_store::exists(PMPromoBoardSDK::kRecoCountFile); }));
    EXPECT_EQ(pm_store::readText(PMPromoBoardSDK::kRecoCountFile), "2");
}

TEST_F(PMPromoBoardSDKTest, PushTokensAreSentAsHexOnlyWhenLongEnoughAndRetried)
{
    answerPush("registerpushtoken", "1");
    PMPromoBoardSDK::registerPushToken(bytes(31));
    PMPromoBoardSDK::registerPushToken(fnd::Value("not data"));
    fnd::RunLoop::main().runFor(0.1);
    EXPECT_TRUE(badgeRequests("registerpushtoken").empty());

    PMPromoBoardSDK::registerPushToken(bytes(32));
    awaitRequests("registerpushtoken", 1);
    EXPECT_EQ(badgeRequests("registerpushtoken")[0].form.at("pushtoken"),
              "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    answerPush("registerpushtoken", "0");
    advance(8);
    awaitRequests("registerpushtoken", 2);
}

// News's panel, or why there is none, said as it is: no network, or a
// network on which the service does not answer, as the request the tap
// itself made found it.
class PMPromoBoardSDKNewsTest : public PMPromoBoardSDKTest {
protected:
    void SetUp() override
    {
        PMPromoBoardSDKTest::SetUp();
        PMTranslator::sharedInstance().setWords(PMTranslator::builtInTable("en"));
        driver.setRootViewController(std::make_shared<ui::ViewController>());
        PMPromoBoardSDK::PanelHooks hooks;
        hooks.show = [this] { ++panels; };
        PMPromoBoardSDK::setPanelHooks(hooks);
    }
    // What a tap on News says once the tap's own question to the service
    // (when it asks one) has its answer: the alert's title and message (its
    // Close is the service's word once its texts have come), "" for none.
    std::string tapNews()
    {
        PMPromoBoardSDK::presentNotifications();
        return said();
    }
    std::string said()
    {
        EXPECT_TRUE(runUntil([] { return !client()->isAskingTheService(); }));
        driver.runUntilIdle();
        const ui::AlertView* alert = driver.visibleAlert();
        const std::string said = alert ? alert->title() + " / " + alert->message() : std::string();
        ui::AlertView::dismissAllWithoutCallbacks();
        return said;
    }

    ui::HeadlessDriver driver;  // alerts need the window
    int panels = 0;
    const std::string offline = "Error / Please connect to the internet.";
    const std::string unreachable = "Error / The News service cannot be reached right now. Please try again later.";
};

TEST_F(PMPromoBoardSDKNewsTest, NewsSaysWhyThereIsNoPanelAndFindsItsServiceBack)
{

    // Not started: offline, or online with a service that never answered.
    table->setTable(promo_test::offlineTable());
    ASSERT_TRUE(runUntil([] { return !PMSDKWebService::isConnected(); }));
    EXPECT_EQ(tapNews(), offline);
    table->setTable(promo_test::onlineTable());
    ASSERT_TRUE(runUntil([] { return PMSDKWebService::isConnected(); }));
    EXPECT_EQ(tapNews(), unreachable);

    // Started while the service refuses every connection.
    const testing_support::RefusingLoopbackPort refusing;
    testing_support::writeSettingsFile(
        service->settings() + "promotion_service_url = http://127.0.0.1:" + std::to_string(refusing.port()) + "/\n");
    startInitialised();
    ASSERT_TRUE(runUntil([] { return PMSDKWebService::serviceUnreachable(); }));
    EXPECT_EQ(tapNews(), unreachable);
    EXPECT_EQ(panels, 0);
    drainGlobalQueue();
    ASSERT_TRUE(runUntil([] { return !store()->isRefreshing(); })) << "the tap's own try has ended";
    // So have the start's other requests (the panel's images, from the
    // service's host): one answered after the service is back would find it
    // back before the tap does.
    ASSERT_TRUE(promo_test::lookupEmpties());

    // The service is back: the tap asks it, and its answer opens the panel.
    testing_support::writeSettingsFile(service->settings());
    EXPECT_EQ(tapNews(), "");
    EXPECT_EQ(service->requestsTo(promo_test::kNotificationsPath).size(), 1u);
    EXPECT_EQ(panels, 1);
}

// The service stops and starts again while the client runs. Stopped, a tap
// that finds it down says so; started again, the tap's own request gets its
// answer, and that is what the tap says: the panel, no failure shown or
// logged for a request that succeeded.
TEST_F(PMPromoBoardSDKNewsTest, StoppedTappedStartedTappedSaysNoFailureForARequestThatSucceeded)
{
    answerNotifications(fnd::Value::dictionary({{"notifications", fnd::Value::array({notification(1)})}}));
    startInitialised();
    EXPECT_EQ(tapNews(), "");
    EXPECT_EQ(panels, 1);

    service->stop();
    loadAndWait();  // a refresh pass while it is down
    ASSERT_TRUE(PMSDKWebService::serviceUnreachable());
    EXPECT_EQ(tapNews(), unreachable);
    EXPECT_EQ(panels, 1);

    service->startAgain();
    const size_t asked = service->requestsTo(promo_test::kNotificationsPath).size();
    testing_support::LogCapture log;
    EXPECT_EQ(tapNews(), "");
    EXPECT_EQ(panels, 2);
    EXPECT_EQ(service->requestsTo(promo_test::kNotificationsPath).size(), asked + 1) << "the tap's own request";
    EXPECT_FALSE(PMSDKWebService::serviceUnreachable());
    EXPECT_EQ(log.count("request failed"), 0u) << log.text();
    EXPECT_EQ(liveIDs(), std::vector<int>{1});
}

// Taps while the tap's question is still unanswered add nothing: one
// request, one answer shown.
TEST_F(PMPromoBoardSDKNewsTest, TapsWhileTheServiceIsAskedActOnce)
{
    startInitialised();
    service->stop();
    loadAndWait();
    ASSERT_TRUE(PMSDKWebService::serviceUnreachable());
    service->startAgain();
    service->script(promo_test::kNotificationsPath, 200, "{\"notifications\":[]}", "held");
    const size_t asked = service->requestsTo(promo_test::kNotificationsPath).size();
    for (int tap = 0; tap < 3; ++tap)
        PMPromoBoardSDK::presentNotifications();
    ASSERT_TRUE(runUntil([&] { return service->isHoldingAnAnswer(); }));
    service->releaseHeldAnswers();
    EXPECT_EQ(said(), "");
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(service->requestsTo(promo_test::kNotificationsPath).size(), asked + 1);
}

// A badge request the service refuses, or that gets no reply, goes again
// ever later (8, 16, 32 s), then waits for its next occasion; a flag that
// got no reply is no longer taken as stored, so it goes again.
TEST_F(PMPromoBoardSDKTest, AFailedBadgeRequestGoesAgainEverLaterAndThenWaits)
{
    answerPush("badgecount", "1");
    PMPromoBoardSDK::handleBadgeCountLocallyAndRemotely(true);
    awaitRequests("badgecount", 1);
    for (const double delay : {8.0, 16.0, 32.0}) {
        const size_t before = badgeRequests("badgecount").size();
        advance(delay - 0.1);
        // Not sent: neither under way nor answered.
        EXPECT_EQ(PMSDKWebService::sharedInstance().lookupCount(), 0u) << delay;
        EXPECT_EQ(badgeRequests("badgecount").size(), before) << delay;
        advance(0.2);
        awaitRequests("badgecount", before + 1);
    }
    advance(1000);
    EXPECT_EQ(badgeRequests("badgecount").size(), 4u) << "three retries at most";
    EXPECT_FALSE(pm_store::exists(PMPromoBoardSDK::kManageBadgeCountRemoteFile)) << "sent again at its next occasion";

    const testing_support::RefusingLoopbackPort refusing;
    testing_support::writeSettingsFile(
        service->settings() + "promotion_service_url = http://127.0.0.1:" + std::to_string(refusing.port()) + "/\n");
    PMPromoBoardSDK::handleBadgeCountLocally(true);
    ASSERT_TRUE(promo_test::lookupEmpties());
    EXPECT_FALSE(pm_store::exists(PMPromoBoardSDK::kManageBadgeCountRemoteFile)) << "the service never heard it";
    // Back before the retry: the flag reaches it then.
    testing_support::writeSettingsFile(service->settings());
    answerPush("badgecount", "0", "0");
    advance(8);
    awaitRequests("badgecount", 5);
    EXPECT_EQ(badgeRequests("badgecount")[4].form.at("manage"), "0");
    ASSERT_TRUE(runUntil([] { return pm_store::exists(PMPromoBoardSDK::kManageBadgeCountRemoteFile); }));
    EXPECT_EQ(pm_store::readText(PMPromoBoardSDK::kManageBadgeCountRemoteFile), "0");
}

// The host application's listener, keeping every outcome it hears.
struct RecordingDelegate : PMSDKApplicationDelegate {
    std::vector<std::string> results;
    void SDKopenNotificationResult(const std::string& result) override { results.push_back(result); }
};

TEST_F(PMPromoBoardSDKTest, OpeningByIdentifierOpensItsRowOrGivesUpAfterItsRetries)
{
    service->script(promo_test::kNotificationsPath, 200,
                    PMStringUtils::getJSONstringFromObject(fnd::Value::dictionary(
                        {{"notifications", fnd::Value::array({notification(4, 9, 1000), notification(5, 9, 2000)})}})));
    startInitialised();
    ASSERT_TRUE(runUntil([] { return !PMPBEventTracker::sharedInstance()->isUploading(); }));
    const auto delegate = std::make_shared<RecordingDelegate>();
    PMPromoBoardSDK::setApplicationDelegate(delegate);
    int shown = 0;
    std::vector<size_t> opened;
    PMPromoBoardSDK::PanelHooks hooks;
    hooks.show = [&] { ++shown; };
    hooks.openRow = [&](size_t row) { opened.push_back(row); };
    PMPromoBoardSDK::setPanelHooks(hooks);
    // The opening loads afresh; the row is looked up once the load is over.
    const auto settle = [&] {
        ASSERT_TRUE(runUntil([] { return !store()->isRefreshing(); }));
        advance(PMPromoBoardSDK::kPushRetryDelay);
    };

    PMPromoBoardSDK::openSDKNotificationID(4);
    settle();
    EXPECT_EQ(delegate->results, std::vector<std::string>{"PMSDK:PUSH:NOTIFICATION_OPENED"});
    EXPECT_EQ(opened, std::vector<size_t>{1}) << "the newest first";
    EXPECT_GE(shown, 1);
    // Usage events are recorded on the global queue.
    const auto identified = [] {
        std::vector<int> ids;
        for (const fnd::Value& record :
             pm_store::readArray(PMPBEventTracker::kSessionDataFile).value_or(fnd::Value::Array{}))
            if (record["e"].intValue() == PMPBEventTracker::kOpenedByIdentifier)
                ids.push_back(record["id"].intValue());
        return ids;
    };
    ASSERT_TRUE(runUntil([&] { return !identified().empty(); }));
    EXPECT_EQ(identified(), std::vector<int>{4});

    // A success leaves the look-up count where it was; start the next from none.
    PMSDKConfig::sharedInstance().setPushOpenNotificationRetries(0);
    delegate->results.clear();
    PMPromoBoardSDK::openSDKNotificationID(99);
    settle();
    for (int retry = 2; retry < PMPromoBoardSDK::kPushMaxRetries; ++retry)
        advance(PMPromoBoardSDK::kPushRetryDelay);
    EXPECT_TRUE(delegate->results.empty()) << "still looking";
    advance(PMPromoBoardSDK::kPushRetryDelay);
    EXPECT_EQ(delegate->results, std::vector<std::string>{"PMSDK:PUSH:NOTIFICATION_ABSENT"});
    EXPECT_EQ(PMSDKConfig::sharedInstance().pushOpenNotificationRetries(), 0);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(PMPromoBoardSDKTest, SmallSettersReachTheConfiguration)
{
    PMPromoBoardSDK::pause();
    EXPECT_TRUE(PMSDKConfig::sharedInstance().paused());
    PMPromoBoardSDK::resume();
    EXPECT_FALSE(PMSDKConfig::sharedInstance().paused());
    EXPECT_TRUE(PMPromoBoardSDK::setUserEmail(std::string("a@b.c"), true));
    EXPECT_EQ(pm_store::readText(PMPromoBoardSDK::kUserEmailFile), "a@b.c");
    EXPECT_TRUE(PMPromoBoardSDK::setUserEmail(std::nullopt, false));
    EXPECT_FALSE(pm_store::exists(PMPromoBoardSDK::kUserEmailFile));
    int called = 0;
    EXPECT_TRUE(PMPromoBoardSDK::createAction("go", [&](const fnd::Value&) { ++called; }));
    PMSDKConfig::sharedInstance().customTriggers().at("go")(fnd::Value());
    EXPECT_EQ(called, 1);
    EXPECT_EQ(PMPromoBoardSDK::getAFSDKVersionInfo(), "Promoserve PromoBoard SDK Version 1.1.5 (5354274)");
    PMPromoBoardSDK::connectWithAPIKey(promo_test::kAPIKey, 40);
    EXPECT_EQ(client()->delayInitTime(), 15);
}

}  // namespace
