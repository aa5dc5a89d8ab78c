#include "PromoClientTestSupport.h"

#include "PromoboardSDK/service/PMSDKDeviceIntrospection.h"

#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/loopback/LoopbackServer.h"
#include "support/loopback/RequestFaults.h"
#include "support/loopback/UnreachableHost.h"

#include "uikit/AlertView.h"
#include "uikit/HeadlessDriver.h"

#include "uikit/Application.h"

#include "foundation/FileManager.h"
#include "foundation/ManualClock.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <set>
#include <thread>

using promo_test::runUntil;
using Store = PMPromoBoardNotificationTableDelegate;

namespace {

class PMNotificationStoreTest : public promo_test::PromoClientTest {
protected:
    // Records the names of the store's notifications, in order.
    std::vector<std::string> posted;
    std::vector<fnd::ObservationToken> observers;
    void SetUp() override
    {
        PromoClientTest::SetUp();
        for (std::string_view name : {Store::kCounterNeedsUpdateNotification, Store::kWindowNeedsReloadNotification,
                                      Store::kMarkAsReadCheckNotification, Store::kBadgeServerSideNotification})
            observers.push_back(fnd::NotificationCenter::defaultCenter().observe(
                name, nullptr, [this](const fnd::Notification& note) { posted.push_back(note.name()); }));
    }
    void TearDown() override
    {
        observers.clear();
        PromoClientTest::TearDown();
    }
    static void saveList(const std::vector<fnd::Value>& objects)
    {
        std::vector<PMSDKNotificationRef> list;
        for (const fnd::Value& object : objects)
            list.push_back(PMSDKNotification::notificationWithObject(object));
        pm_store::saveNotifications(Store::kNotificationsFile, list);
    }
};

TEST_F(PMNotificationStoreTest, AYoungListIsUsedWithoutARequestUnlessAnOldPollForcesOne)
{
    saveList({notification(1), notification(2)});
    loadAndWait(false);
    EXPECT_TRUE(service->requestsTo(promo_test::kNotificationsPath).empty());
    EXPECT_EQ(liveIDs(), (std::vector<int>{1, 2}));
    EXPECT_EQ(posted,
              (std::vector<std::string>{std::string(Store::kCounterNeedsUpdateNotification),
                                        std::string(Store::kWindowNeedsReloadNotification),
                                        std::string(Store::kMarkAsReadCheckNotification)}));
    EXPECT_FALSE(store()->isRefreshing());

    // A last poll more than 1800 s ago forces the request.
    PMSDKCache::saveToCacheUsingFilename(fnd::Value(std::to_string(PMStringUtils::UTCTimeNowDouble() - 1801)),
                                         Store::kLastTimestampFile);
    loadAndWait(false);
    EXPECT_EQ(service->requestsTo(promo_test::kNotificationsPath).size(), 1u);
}

// Connecting starts a forced refresh and the initialisation an unforced load;
// on a busy machine the refresh may be answered before that load starts,
// which must then take that answer instead of asking again, whatever it listed.
TEST_F(PMNotificationStoreTest, AnUnforcedLoadAfterAnAnswerTakesItWithoutAskingAgain)
{
    const struct {
        const char* name;
        std::vector<fnd::Value> listed;
    } cases[] = {
        {"two notifications", {notification(1), notification(2)}},
        {"no notification", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PMSDKCache::deleteFileFromCacheWithName(Store::kNotificationsFile);
        const size_t asked = service->requestsTo(promo_test::kNotificationsPath).size();
        answerNotifications(fnd::Value::dictionary({{"notifications", fnd::Value(fnd::Value::Array(c.listed))}}));
        loadAndWait(true, true);
        const std::vector<int> answered = liveIDs();
        EXPECT_EQ(answered.size(), c.listed.size());
        loadAndWait(false);
        EXPECT_EQ(service->requestsTo(promo_test::kNotificationsPath).size(), asked + 1);
        EXPECT_EQ(liveIDs(), answered);
        EXPECT_FALSE(store()->isRefreshing());
    }
}

TEST_F(PMNotificationStoreTest, TheRequestCarriesTheStoredPollAutoRefreshAndChangedFactsOnly)
{
    answerNotifications(fnd::Value::dictionary({{"lastpoll", 1700000000}, {"deviceInfoOK", 1}}));
    loadAndWait(true, false);
    loadAndWait(true, true);
    const auto requests = service->requestsTo(promo_test::kNotificationsPath);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].form.at("timestamp"), "0");
    EXPECT_EQ(requests[0].form.at("sdktoken"), promo_test::kAPIKey);
    EXPECT_EQ(requests[0].form.count("autorefresh"), 0u);
    EXPECT_EQ(requests[0].form.at("config"),
              PMStringUtils::getJSONstringFromObject(PMSDKDeviceIntrospection::userAppInformation()));
    EXPECT_EQ(requests[1].form.at("timestamp"), "1700000000.000000");
    EXPECT_EQ(requests[1].form.at("autorefresh"), "1");
    EXPECT_EQ(requests[1].form.count("config"), 0u) << "the service acknowledged the facts";
    ASSERT_TRUE(runUntil([&] { return posted.size() == 8; }));
    EXPECT_EQ(std::vector<std::string>(posted.begin() + 4, posted.end()),
              (std::vector<std::string>{std::string(Store::kWindowNeedsReloadNotification),
                                        std::string(Store::kCounterNeedsUpdateNotification),
                                        std::string(Store::kBadgeServerSideNotification),
                                        std::string(Store::kMarkAsReadCheckNotification)}));
}

TEST_F(PMNotificationStoreTest, OfflineOrDisplayedLoadsEndNotRefreshing)
{
    PMSDKConfig::sharedInstance().setIsDisplayed(true);
    loadAndWait(false);
    EXPECT_FALSE(store()->isRefreshing());
    PMSDKConfig::sharedInstance().setIsDisplayed(false);
    table->setTable(promo_test::offlineTable());
    ASSERT_TRUE(runUntil([] { return !PMSDKWebService::isConnected(); }));
    loadAndWait(true);
    EXPECT_FALSE(store()->isRefreshing());
    EXPECT_TRUE(service->requestsTo(promo_test::kNotificationsPath).empty());
}

TEST_F(PMNotificationStoreTest, AnswerKeysOutOfRangeAreIgnored)
{
    struct Case {
        const char* key;
        int64_t value;
        std::string_view file;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"setAutoRefreshTime", 14, Store::kAutoRefreshRateFile, false},
        {"setAutoRefreshTime", 86401, Store::kAutoRefreshRateFile, false},
        {"setAutoRefreshTime", 15, Store::kAutoRefreshRateFile, true},
        {"setAutoRefreshTime", 86400, Store::kAutoRefreshRateFile, true},
        {"setDisappearTime", 59, Store::kDisappearFile, true},
        {"setDisappearTime", 60, Store::kDisappearFile, false},
        {"lastpoll", 0, Store::kLastTimestampFile, false},
    };
    for (const Case& c : cases) {
        PMSDKCache::resetEntireCache();
        answerNotifications(fnd::Value::dictionary({{c.key, c.value}}));
        loadAndWait();
        EXPECT_EQ(pm_store::exists(c.file), c.kept) << c.key << " " << c.value;
        if (c.kept && c.file != Store::kLastTimestampFile) {
            EXPECT_EQ(pm_store::readArchivedNumber(c.file), double(c.value)) << c.key;
        }
    }
}

TEST_F(PMNotificationStoreTest, RecalledAndUnusableEntriesAreNeverShown)
{
    answerNotifications(fnd::Value::dictionary(
        {{"recalled", fnd::Value::array({2})},
         {"notifications",
          fnd::Value::array({notification(1), notification(2), fnd::Value::dictionary({{"x", 1}}), fnd::Value("junk"),
                             notification(3)})}}));
    loadAndWait();
    EXPECT_EQ(liveIDs(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(store()->idIsRecalled(2));
}

TEST_F(PMNotificationStoreTest, BadRepliesLeaveTheClientGoingAndALaterAnswerIsUsed)
{
    struct Case {
        const char* name;
        int status;
        std::string body, fault;
        std::string contentType = "application/json";
    };
    const std::vector<Case> cases = {
        {"500 HTML", 500, "<html>oops</html>", "", "text/html"},
        {"truncated", 200, "{\"notifications\":[{\"id\":1}]}", "truncated"},
        {"reset", 200, "", "reset"},
        {"notifications an object", 200, "{\"notifications\":{\"id\":1}}", ""},
        {"title a number", 200, "{\"notifications\":[{\"id\":1,\"title\":5}]}", ""},
        {"huge", 200, "", "huge"},
    };
    for (const Case& c : cases) {
        service->script(promo_test::kNotificationsPath, c.status, c.body, c.fault, c.contentType);
        loadAndWait();
        EXPECT_FALSE(store()->isRefreshing()) << c.name;
    }
    // The huge answer failed: the list saved from the last usable one serves,
    // its entry kept without the unusable title.
    ASSERT_EQ(liveIDs(), std::vector<int>{1});
    EXPECT_EQ(store()->notifications().front()->title, "");
    answerNotifications(fnd::Value::dictionary({{"notifications", fnd::Value::array({notification(5)})}}));
    loadAndWait();
    EXPECT_EQ(liveIDs(), std::vector<int>{5});
}

// What the user reads when the list cannot be had, and the one log line
// naming the host, the path and the cause, without the key.
TEST_F(PMNotificationStoreTest, AFailedLoadIsToldAndLoggedWithItsHostPathAndCause)
{
    using enum testing_support::RequestFault;
    const testing_support::RequestFaultCase cases[] = {
        {"unreachable host", Unreachable, "(NSURLErrorDomain -1003"},
        {"refused connection", Refused, "(NSURLErrorDomain -1004"},
        {"a reply that stops mid-body", CutMidBody, "(NSURLErrorDomain -1005"},
        {"HTTP 500", ServerError, "HTTP status 500, the reply is not JSON"},
        {"a reply that is not JSON", Unreadable, "the reply is not JSON"},
    };
    const testing_support::RefusingLoopbackPort refusing;
    ui::HeadlessDriver driver;  // the window the alert comes up in
    driver.window();
    PMSDKConfig::sharedInstance().setIsDisplayed(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<testing_support::UnreachableHostNames> unreachable;
        std::string host = service->rootURL().substr(std::string("http://").size());
        host.pop_back();  // the root's "/"
        if (c.fault == Unreachable) {
            unreachable.emplace();
            host = testing_support::UnreachableHostNames::kHost;
        } else if (c.fault == Refused) {
            host = "127.0.0.1:" + std::to_string(refusing.port());
        }
        testing_support::writeSettingsFile(service->settings() + "promotion_service_url = http://" + host + "/\n");
        if (c.fault == CutMidBody)
            service->script(promo_test::kNotificationsPath, 200, "{\"notifications\":[{\"id\":1}]}", "truncated");
        if (c.fault == ServerError)
            service->script(promo_test::kNotificationsPath, 500, "<html>oops</html>", "", "text/html");
        if (c.fault == Unreadable)
            service->script(promo_test::kNotificationsPath, 200, "Service Unavailable", "", "text/plain");
        testing_support::LogCapture log;
        loadAndWait();
        ASSERT_TRUE(runUntil([&] { return driver.visibleAlert() != nullptr; }));
        EXPECT_EQ(driver.visibleAlert()->title(), "Error");
        EXPECT_EQ(driver.visibleAlert()->message(),
                  "We were unable to fetch new notifications. Please try again later.");
        ui::AlertView::dismissAllWithoutCallbacks();
        const std::string where = "Promotion request failed: " + host + " " + promo_test::kNotificationsPath;
        EXPECT_EQ(log.count(std::string(promo_test::kNotificationsPath)), 1u) << log.text();
        EXPECT_TRUE(log.contains(where + ": ")) << log.text();
        EXPECT_TRUE(log.contains(c.cause)) << log.text();
        EXPECT_FALSE(log.contains(promo_test::kAPIKey)) << log.text();
    }
    PMSDKConfig::sharedInstance().setIsDisplayed(false);
}

TEST_F(PMNotificationStoreTest, ASilentServiceTimesOutToTheCachedListAndItsLateAnswerStillCounts)
{
    const auto clock = std::make_shared<fnd::ManualClock>(0);
    const auto realClock = fnd::RunLoop::main().clock();
    fnd::RunLoop::main().setClock(clock);
    saveList({notification(7)});
    promo_test::ageCacheFile(PMSDKCache::hashForName(Store::kNotificationsFile), 3600);
    service->script(promo_test::kNotificationsPath, 200, "{\"notifications\":[{\"id\":8,\"release_date\":1000}]}",
                    "held");
    std::atomic<bool> sent{false};
    fnd::DispatchQueue::global()->async([&] {
        Store::loadNotificationsWithForceRefresh(true, false);
        sent = true;
    });
    ASSERT_TRUE(runUntil([&] { return sent && service->isHoldingAnAnswer(); }));
    clock->advance(19);
    fnd::RunLoop::main().runFor(0.05);
    EXPECT_TRUE(store()->isRefreshing());
    clock->advance(1);
    ASSERT_TRUE(runUntil([] { return !store()->isRefreshing(); }));
    EXPECT_EQ(liveIDs(), std::vector<int>{7}) << "the cached list, under 7200 s old";
    service->releaseHeldAnswers();
    ASSERT_TRUE(runUntil([] {
        return PMPromoBoardNotificationTableDelegate::sharedInstance()->notifications().size() == 1 &&
            liveIDs() == std::vector<int>{8};
    }));
    fnd::RunLoop::main().setClock(realClock);
}

TEST_F(PMNotificationStoreTest, LoadsAndReadMarksAtOnceLoseNoMark)
{
    answerNotifications(fnd::Value::dictionary(
        {{"notifications", fnd::Value::array({notification(1), notification(2), notification(3)})}}));
    loadAndWait();
    std::atomic<bool> loading{true};
    std::thread loader([&] {
        for (int i = 0; i < 5; ++i)
            Store::loadNotificationsWithForceRefresh(true, false);
        loading = false;
    });
    std::set<int> marked;
    while (loading || store()->isRefreshing()) {
        for (const PMSDKNotificationRef& entry : store()->notifications())
            if (marked.insert(entry->notificationID).second)
                entry->setIsRead(true);
        fnd::RunLoop::main().runFor(0.001);
    }
    loader.join();
    const auto read = pm_store::readArray(Store::kReadFile).value_or(fnd::Value::Array{});
    EXPECT_EQ(read.size(), marked.size());
}

TEST_F(PMNotificationStoreTest, PendingCountsUnreadEntriesAndTheirCounts)
{
    struct Case {
        const char* name;
        fnd::Value object;
        int pending;
    };
    const std::vector<Case> cases = {
        {"type 6 with count 4", fnd::Value::dictionary({{"id", 1}, {"type", 6}, {"count", 4}}), 5},
        {"a test entry", fnd::Value::dictionary({{"id", 1}, {"test", 1}}), 0},
        {"a huge count is clamped", fnd::Value::dictionary({{"id", 1}, {"count", "99999999999999999999"}}), 10000},
        {"a negative count adds nothing", fnd::Value::dictionary({{"id", 1}, {"count", -50}}), 1},
    };
    for (const Case& c : cases) {
        store()->setNotifications({PMSDKNotification::notificationWithObject(c.object)});
        EXPECT_EQ(Store::numOfPendingNotifications(true), c.pending) << c.name;
    }
}

// The display rules over one type's records, files and times.
class PMDisplayRulesTest : public PMNotificationStoreTest {
protected:
    void SetUp() override
    {
        PMNotificationStoreTest::SetUp();
        // The service's clock: now.
        PMSDKCache::saveToCacheUsingFilename(fnd::Value(std::to_string(now)), Store::kLastTimestampFile);
    }
    void types(int64_t min, int64_t max)
    {
        store()->updateTypeLimitDefinitions({fnd::Value::dictionary({{"id", 1}, {"min", min}, {"max", max}})});
    }
    static PMSDKNotificationRef entry(int id, int64_t release, fnd::Value::Dictionary extra = {})
    {
        fnd::Value object = notification(id, 1, release);
        for (auto& [key, value] : extra)
            object.set(key, value);
        return PMSDKNotification::notificationWithObject(object);
    }
    std::vector<int> shown(std::vector<PMSDKNotificationRef> live)
    {
        store()->setNotifications(std::move(live));
        Store::mergeAndLoadNotificationsWithCache();
        return liveIDs();
    }
    const int64_t now = int64_t(PMStringUtils::UTCTimeNowDouble());
};

TEST_F(PMDisplayRulesTest, MinimumTakesReleasedUnexpiredUnreadFirstNewestFirst)
{
    types(2, 0);
    PMSDKCache::saveToCacheUsingFilename(fnd::Value(fnd::Value::array({3})), Store::kReadFile);
    const std::vector<int> result = shown({
        entry(1, now - 300), entry(2, now - 100), entry(3, now - 50),  // read
        entry(4, now + 3600),                                          // not released
        entry(5, now - 10, {{"expiration_date", now - 1}}),            // expired
    });
    EXPECT_EQ(result, (std::vector<int>{2, 1}));
}

TEST_F(PMDisplayRulesTest, RepeatCountAndIntervalDecideTheFirstPass)
{
    types(0, 5);
    const std::string session = PMPromoBoardSDK::getSessionID();
    const std::string tenMinutesAgo = std::to_string(now - 600);
    EXPECT_EQ(shown({entry(1, now - 10, {{"maxRepeatCount", 3}, {"printCount", "3"}})}), std::vector<int>{});
    const fnd::Value::Dictionary printed = {
        {"repeatInterval", 3600}, {"printCount", "1"}, {"lastPrinted", tenMinutesAgo}, {"sessionid", session}};
    EXPECT_EQ(shown({entry(2, now - 10, printed)}), std::vector<int>{2}) << "the same session";
    PMSDKCache::deleteFileFromCacheWithName(Store::typeCacheName(1));
    fnd::Value::Dictionary later = printed;
    later["sessionid"] = "another session";
    EXPECT_EQ(shown({entry(3, now - 10, later)}), std::vector<int>{}) << "a later session";
}

TEST_F(PMDisplayRulesTest, ExpiryRemovesNeighboursAndReadEntriesDropUnlessTheySayNot)
{
    store()->setNotifications({entry(1, now - 10, {{"expiration_date", now - 5}}),
                               entry(2, now - 20, {{"expiration_date", now - 5}}), entry(3, now - 30)});
    Store::sortNotifications();
    EXPECT_EQ(liveIDs(), std::vector<int>{3});

    auto read = entry(4, now - 1);
    read->setIsReadWithoutSavingFiles(true);
    auto keeps = entry(5, now - 2, {{"dropToBottom", false}});
    keeps->setIsReadWithoutSavingFiles(true);
    auto unread = entry(6, now - 3, {{"priority", 500}});
    store()->setNotifications({read, keeps, unread});
    Store::sortNotifications();
    EXPECT_EQ(liveIDs(), (std::vector<int>{5, 6, 4}));
}

TEST_F(PMDisplayRulesTest, WithoutTypesTheParsedListIsShownAndAnEmptyAnswerRebuildsFromTheCaches)
{
    answerNotifications(fnd::Value::dictionary(
        {{"notifications", fnd::Value::array({notification(1, 9, now - 5), notification(2, 9, now - 1)})}}));
    loadAndWait();
    EXPECT_EQ(liveIDs(), (std::vector<int>{2, 1}));

    types(0, 5);
    store()->updateTypeLimitDefinitions({fnd::Value::dictionary({{"id", 9}, {"max", 5}})});
    loadAndWait();  // the type caches now hold both
    answerNotifications(fnd::Value::dictionary({{"lastpoll", now}}));
    loadAndWait();
    EXPECT_EQ(liveIDs(), (std::vector<int>{2, 1}));
}

TEST_F(PMDisplayRulesTest, AnEntryPromotingAnInstalledApplicationIsDroppedWithItsEvent)
{
    // The handler comes scrambled: the tables need their alphabets.
    testing_support::writeSettingsFile(
        service->settings() + promo_test::alphabetSettings(promo_test::testAlphabet(0), promo_test::testAlphabet(7)));
    PMStringUtils::resetScramblerForTesting();
    ui::Application& application = ui::Application::sharedApplication();
    application.registerURLScheme("kestrovapromoted", [](const std::string&) { return true; });
    const auto handler = [](const char* scheme) { return PMStringUtils::scrbl(scheme, true, true, 1); };
    fnd::Value installed = notification(1, 9, now - 5);
    installed.set("urlhandler", handler("kestrovapromoted"));
    fnd::Value missing = notification(2, 9, now - 1);
    missing.set("urlhandler", handler("kestrovamissing"));
    answerNotifications(fnd::Value::dictionary({{"notifications", fnd::Value::array({installed, missing})}}));
    loadAndWait();
    application.unregisterURLScheme("kestrovapromoted");
    PMStringUtils::resetScramblerForTesting();

    EXPECT_EQ(liveIDs(), std::vector<int>{2});
    // Usage events are recorded on the global queue.
    fnd::Value::Array events;
    ASSERT_TRUE(runUntil([&] {
        events = pm_store::readArray(PMPBEventTracker::kSessionDataFile).value_or(fnd::Value::Array{});
        return !events.empty();
    }));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["e"], fnd::Value(int(PMPBEventTracker::kDroppedAsInstalled)));
    EXPECT_EQ(events[0]["id"], fnd::Value(1));
}

TEST_F(PMNotificationStoreTest, ADamagedListIsReportedAndKeptAside)
{
    const std::string path = PMSDKCache::pathForHash(PMSDKCache::hashForName(Store::kNotificationsFile));
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(path, fnd::Data{'g', 'a', 'r', 'b', 'l', 'e'}, 0600));
    testing_support::LogCapture log;
    loadAndWait(false);
    EXPECT_TRUE(log.contains("\"PMNotificationsFile\" cannot be read"));
    EXPECT_TRUE(fnd::FileManager::fileExists(path + ".damaged"));
    EXPECT_FALSE(store()->isRefreshing());
}

}  // namespace
