#include "PromoClientTestSupport.h"

#include "PromoboardSDK/panel/PMPBWebView.h"
#include "PromoboardSDK/panel/PMSDKAlertViewPrompt.h"
#include "PromoboardSDK/service/PMTranslator.h"
#include "PromoboardSDK/views/PMSDKNotificationCell.h"

#include "support/ScopedEnvironment.h"

#include "uikit/AlertView.h"
#include "uikit/Application.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/TableView.h"

#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using promo_test::runUntil;
using Store = PMPromoBoardNotificationTableDelegate;

namespace {

constexpr const char* kOwnScheme = "kestrova-own";
constexpr const char* kOtherScheme = "other-app";

using promo_test::translated;

// The store as the data source and delegate of a bare table, in a headless
// window (alerts need a key window), with the client started against the
// fake service, the built-in English texts, a store host, the application's
// own URL scheme and one other application installed.
class PMNotificationListTest : public promo_test::PromoClientTest {
protected:
    void SetUp() override
    {
        PromoClientTest::SetUp();
        testing_support::writeSettingsFile(service->settings() + "app_store_host = store.test\n");
        const std::string bundle = testing_support::makeTempFolder("bundle");
        ASSERT_TRUE(fnd::PropertyList::writePropertyList(
                        fnd::Value::dictionary({{"CFBundleURLTypes",
                                                 fnd::Value::array({fnd::Value::dictionary(
                                                     {{"CFBundleURLSchemes", fnd::Value::array({kOwnScheme})}})})}}),
                        fnd::Paths::appendingPathComponent(bundle, "Info.plist"))
                        .ok());
        resources.emplace("KESTROVA_RESOURCES", bundle);
        service->script("/ws/generic/dictionary.php", 404, "");
        PMTranslator::sharedInstance().setWords(PMTranslator::builtInTable("en"));
        for (const char* scheme : {kOwnScheme, kOtherScheme, "itms-apps"})
            ui::Application::sharedApplication().registerURLScheme(scheme, [](const std::string&) { return true; });

        ASSERT_TRUE(PMPromoBoardSDK::connectWithAPIKey(promo_test::kAPIKey));
        ASSERT_TRUE(runUntil([] { return PMPromoBoardSDK::sharedInstance()->sdkInitialized(); }));
        drainGlobalQueue();
        ASSERT_TRUE(runUntil([] { return !store()->isRefreshing(); }));
        // The first load's last posts wait for the main thread.
        drainMainQueue();
        drainGlobalQueue();

        auto& center = fnd::NotificationCenter::defaultCenter();
        for (std::string_view name : {Store::kOpenURLNotification, Store::kOpenFeedbackFormNotification,
                                      Store::kCounterNeedsUpdateNotification, PMPromoBoardSDK::kCloseSDKNotification})
            observers.push_back(center.observe(name, nullptr, [this](const fnd::Notification& note) {
                posted.push_back(note.name());
                if (note.name() == Store::kOpenURLNotification) {
                    openedWith = note.userInfo();
                    pageOutcome = note.userObject<PMPBWebView::PageOutcome>(Store::kPageOutcomeKey);
                }
            }));
        table = std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, 400));
        table->setDataSource(store());
        table->setDelegate(store());
        driver.window().addSubview(table);
    }
    void TearDown() override
    {
        ui::AlertView::dismissAllWithoutCallbacks();
        observers.clear();
        for (const char* scheme : {kOwnScheme, kOtherScheme, "itms-apps"})
            ui::Application::sharedApplication().unregisterURLScheme(scheme);
        PMSDKConfig::sharedInstance().resetForTesting();
        PromoClientTest::TearDown();
    }
    static PMSDKNotificationRef record(fnd::Value object)
    {
        if (!object.contains("id"))
            object.set("id", 7);
        if (!object.contains("title"))
            object.set("title", "T");
        return PMSDKNotification::notificationWithObject(object);
    }
    void show(std::vector<PMSDKNotificationRef> list)
    {
        store()->setNotifications(std::move(list));
        table->reloadData();
        table->layoutIfNeeded();
    }
    void tapRow(int row)
    {
        posted.clear();
        openedWith = {};
        pageOutcome.reset();
        store()->tableViewDidSelectRowAtIndexPath(*table, ui::IndexPath::forRow(row, 0));
        drainMainQueue();
        drainGlobalQueue();
    }
    static void drainMainQueue()
    {
        bool done = false;
        fnd::DispatchQueue::main()->async([&] { done = true; });
        runUntil([&] { return done; });
    }
    // The usage events recorded for that notification, but the marks of a
    // shown row (the table shows its rows by itself), and as many 15s (which
    // name no notification) as were recorded after the first `missingBefore`.
    static std::vector<int> eventsFor(int identifier, size_t missingBefore = 0)
    {
        std::vector<int> codes;
        size_t missing = 0;
        for (const fnd::Value& event :
             pm_store::readArray(PMPBEventTracker::kSessionDataFile).value_or(fnd::Value::Array{})) {
            const int code = event["e"].intValue();
            if (code == PMPBEventTracker::kAppMissing && ++missing > missingBefore)
                codes.push_back(code);
            else if (event["id"].intValue() == identifier && code != PMPBEventTracker::kShownUnread &&
                     code != PMPBEventTracker::kShownRead)
                codes.push_back(code);
        }
        std::sort(codes.begin(), codes.end());
        return codes;
    }
    static size_t missingAppEvents()
    {
        const auto events = pm_store::readArray(PMPBEventTracker::kSessionDataFile).value_or(fnd::Value::Array{});
        return std::count_if(events.begin(), events.end(),
                             [](const fnd::Value& e) { return e["e"].intValue() == PMPBEventTracker::kAppMissing; });
    }
    // Events are recorded on the global queue, in no set order.
    static std::vector<int> awaitEvents(int identifier, const std::vector<int>& expected, size_t missingBefore = 0)
    {
        runUntil([&] { return eventsFor(identifier, missingBefore) == expected; });
        return eventsFor(identifier, missingBefore);
    }
    bool wasPosted(std::string_view name) const
    {
        return std::find(posted.begin(), posted.end(), std::string(name)) != posted.end();
    }
    std::string alertText() const
    {
        const ui::AlertView* alert = driver.visibleAlert();
        return alert ? alert->message() : "";
    }

    ui::HeadlessDriver driver;
    std::optional<testing_support::ScopedEnvironment> resources;
    std::shared_ptr<ui::TableView> table;
    std::vector<std::string> posted;
    fnd::Value openedWith;
    // What the last page request asks the panel to tell once its page shows.
    std::shared_ptr<PMPBWebView::PageOutcome> pageOutcome;
    std::vector<fnd::ObservationToken> observers;
};

// ---- taps ---------------------------------------------------------------------

TEST_F(PMNotificationListTest, Taps)
{
    std::vector<std::string> heardVars;
    PMPromoBoardSDK::createAction(
        "go", [&](const fnd::Value& vars) { heardVars.push_back(vars.isNull() ? "none" : vars.string()); });
    const std::string review = "itms-apps://store.test/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=8&id=1";
    struct Case {
        const char* name;
        fnd::Value object;
        const char* opened;  // the page's "where", or none
        bool feedback;
        std::string alert;
        std::vector<int> events;  // in ascending order
        bool read;
        bool counter;
        int typeAfter;
        std::vector<std::string> vars;  // heard once the clock passed 0.5 s
        bool closed;
    };
    const std::vector<Case> cases = {
        {"action 8 on type 2",
         fnd::Value::dictionary({{"type", 2}, {"action", 8}, {"url", "http://x.test/"}}),
         nullptr,
         true,
         "",
         {1},
         true,
         true,
         8,
         {},
         false},
        {"missing application",
         fnd::Value::dictionary({{"type", 2}, {"url", "gone-app://open"}}),
         nullptr,
         false,
         "Ouch! This link can't be opened. Sorry.",
         {1, 15},
         true,
         false,
         2,
         {},
         false},
        {"type 3 web address",
         fnd::Value::dictionary({{"type", 3}, {"url", "http://x.test/a"}}),
         nullptr,
         false,
         "Continue to Mobile Safari?",
         {1},
         true,
         true,
         3,
         {},
         false},
        // Read only once its page shows (APageOpenedInThePanel... below).
        {"type 2 web address",
         fnd::Value::dictionary({{"type", 2}, {"url", "http://x.test/a"}}),
         "inapp",
         false,
         "",
         {},
         false,
         false,
         2,
         {},
         false},
        {"review page",
         fnd::Value::dictionary({{"type", 3}, {"url", review}}),
         nullptr,
         false,
         "We're going to redirect you to the App Store to review this app.",
         {1},
         true,
         true,
         3,
         {},
         false},
        {"other store link",
         fnd::Value::dictionary({{"type", 3}, {"url", "itms-apps://store.test/app/id1"}}),
         nullptr,
         false,
         "Continue to App Store?",
         {1},
         true,
         true,
         3,
         {},
         false},
        {"own scheme",
         fnd::Value::dictionary({{"type", 3}, {"url", std::string(kOwnScheme) + "://x"}}),
         "safari",
         false,
         "",
         {1},
         true,
         true,
         3,
         {},
         false},
        {"another installed application",
         fnd::Value::dictionary({{"type", 3}, {"url", std::string(kOtherScheme) + "://x"}}),
         nullptr,
         false,
         "We're going to open the related app. Continue?",
         {1},
         true,
         true,
         3,
         {},
         false},
        {"type 1 store prompt",
         fnd::Value::dictionary({{"type", 1}, {"url", "http://x.test/ref"}}),
         nullptr,
         false,
         "Continue to App Store?",
         {1},
         true,
         true,
         1,
         {},
         false},
        {"unregistered action",
         fnd::Value::dictionary({{"type", 11}, {"trigger", "none"}}),
         nullptr,
         false,
         "",
         {1},
         true,
         true,
         11,
         {},
         false},
        {"registered action with vars",
         fnd::Value::dictionary({{"type", 11}, {"trigger", "go"}, {"vars", "x"}}),
         nullptr,
         false,
         "",
         {1},
         true,
         true,
         11,
         {"x"},
         true},
        {"registered action without vars",
         fnd::Value::dictionary({{"type", 11}, {"trigger", "go"}}),
         nullptr,
         false,
         "",
         {1},
         true,
         true,
         11,
         {"none"},
         true},
        {"test record",
         fnd::Value::dictionary({{"type", 2}, {"url", "http://x.test/a"}, {"test", 1}}),
         "inapp",
         false,
         "",
         {},
         false,
         false,
         2,
         {},
         false},
        {"type 0", fnd::Value::dictionary({{"type", 0}}), nullptr, false, "", {1}, true, true, 0, {}, false},
    };
    // A plain row tapped after a case expecting no event: its event
    // arriving says the case's would have arrived too.
    const auto control = [] { return record(fnd::Value::dictionary({{"id", 99}, {"type", 0}})); };
    std::vector<int> controlEvents;  // one read event a tap of it
    int identifier = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++identifier;
        fnd::Value object = c.object;
        object.set("id", identifier);
        const auto note = record(object);
        show({note, control()});
        const size_t missingBefore = missingAppEvents();
        heardVars.clear();
        tapRow(0);
        if (c.opened) {
            EXPECT_EQ(openedWith["where"].string(), c.opened);
            EXPECT_EQ(openedWith["url"], object["url"]);
            EXPECT_EQ(openedWith["url_type"].string(), "customURL");
            EXPECT_EQ(pageOutcome != nullptr, std::string_view(c.opened) == "inapp")
                << "a page in the panel says when it shows";
        } else
            EXPECT_FALSE(wasPosted(Store::kOpenURLNotification));
        EXPECT_EQ(wasPosted(Store::kOpenFeedbackFormNotification), c.feedback);
        EXPECT_EQ(alertText(), c.alert);
        EXPECT_EQ(awaitEvents(identifier, c.events, missingBefore), c.events);
        EXPECT_EQ(note->isRead(), c.read);
        EXPECT_EQ(wasPosted(Store::kCounterNeedsUpdateNotification), c.counter);
        EXPECT_EQ(note->notificationType, c.typeAfter);
        if (!c.vars.empty() && c.vars.front() == "x") {
            EXPECT_TRUE(heardVars.empty()) << "the variables wait half a second";
        }
        driver.advance(0.5);
        EXPECT_EQ(heardVars, c.vars);
        EXPECT_EQ(wasPosted(PMPromoBoardSDK::kCloseSDKNotification), c.closed);
        ui::AlertView::dismissAllWithoutCallbacks();
        if (c.events.empty()) {
            tapRow(1);
            controlEvents.push_back(PMPBEventTracker::kOpened);
            ASSERT_EQ(awaitEvents(99, controlEvents, missingBefore), controlEvents);
            EXPECT_EQ(eventsFor(identifier, missingBefore), std::vector<int>{});
        }
    }
}

// A notification whose page opens in the panel is read once the page shows,
// on the row that shows it then (a load may have replaced the record and
// moved it), and not at all when the page never shows.
TEST_F(PMNotificationListTest, APageOpenedInThePanelMarksItsNotificationReadOnlyOnceShown)
{
    const auto note = [](int id) {
        return record(fnd::Value::dictionary({{"id", id}, {"type", 2}, {"url", "http://x.test/a"}}));
    };
    show({note(5), note(6)});
    tapRow(0);
    ASSERT_TRUE(pageOutcome && *pageOutcome);
    const std::shared_ptr<PMPBWebView::PageOutcome> failed = std::exchange(pageOutcome, nullptr);
    (*failed)(false);
    drainMainQueue();
    drainGlobalQueue();
    EXPECT_FALSE(store()->notifications()[0]->isRead());
    EXPECT_TRUE(eventsFor(5).empty());

    tapRow(0);
    ASSERT_TRUE(pageOutcome && *pageOutcome);
    // Meanwhile a load replaced the records, the tapped one now second.
    show({note(6), note(5)});
    const auto cell =
        std::dynamic_pointer_cast<PMSDKNotificationCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->isRead());
    (*pageOutcome)(true);
    drainMainQueue();
    const auto list = store()->notifications();
    EXPECT_FALSE(list[0]->isRead());
    EXPECT_TRUE(list[1]->isRead()) << "the live record";
    EXPECT_TRUE(cell->isRead()) << "its row shows it read";
    EXPECT_TRUE(wasPosted(Store::kCounterNeedsUpdateNotification));
    EXPECT_EQ(awaitEvents(5, {PMPBEventTracker::kOpened}), std::vector<int>{PMPBEventTracker::kOpened});
    std::vector<int> saved;
    for (const auto& id : pm_store::readArray(Store::kReadFile).value_or(fnd::Value::Array{}))
        saved.push_back(id.intValue());
    EXPECT_EQ(saved, std::vector<int>{5});
}

TEST_F(PMNotificationListTest, APromptIsKeptAsTheMainPromptWithTheRecordsIdentifier)
{
    show({record(fnd::Value::dictionary({{"id", 5}, {"type", 3}, {"url", "http://x.test/a"}}))});
    tapRow(0);
    ASSERT_NE(store()->mainPrompt(), nullptr);
    EXPECT_EQ(store()->mainPrompt()->notificationID(), 5);
    EXPECT_EQ(store()->mainPrompt()->safariDictionary()["where"].string(), "safari");
    // Leaving for the application's own scheme asks nothing and forgets it.
    show({record(fnd::Value::dictionary({{"id", 5}, {"type", 3}, {"url", std::string(kOwnScheme) + "://x"}}))});
    tapRow(0);
    EXPECT_EQ(store()->mainPrompt(), nullptr);
}

TEST_F(PMNotificationListTest, AnActionRegisteredWithoutACallableSaysSoInTheApplicationsWords)
{
    PMSDKConfig::sharedInstance().setCustomTrigger("broken", nullptr);
    const auto note = record(fnd::Value::dictionary({{"type", 11}, {"trigger", "broken"}, {"vars", "x"}}));
    show({note});
    tapRow(0);
    const ui::AlertView* alert = driver.visibleAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), translated("ERROR"));
    EXPECT_EQ(alert->message(), "Sorry, we are unable to open this notification.");
    EXPECT_NE(driver.findByTitle(translated("CLOSE")), nullptr);
    driver.advance(0.5);
    EXPECT_FALSE(wasPosted(PMPromoBoardSDK::kCloseSDKNotification)) << "nothing ran";
    EXPECT_TRUE(note->isRead());
}

TEST_F(PMNotificationListTest, ARowPastTheEndIsHarmless)
{
    show({record(fnd::Value::dictionary({{"type", 2}, {"url", "http://x.test/a"}}))});
    const auto cell = store()->tableViewCellForRowAtIndexPath(*table, ui::IndexPath::forRow(1, 0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<PMSDKNotificationCell>(cell), nullptr) << "an empty cell";
    tapRow(1);
    // (The client's own refreshes may post counter updates meanwhile.)
    EXPECT_FALSE(wasPosted(Store::kOpenURLNotification));
    EXPECT_FALSE(wasPosted(Store::kOpenFeedbackFormNotification));
    EXPECT_EQ(driver.visibleAlert(), nullptr);
    drainGlobalQueue();
    EXPECT_TRUE(eventsFor(7).empty());
}

TEST_F(PMNotificationListTest, TheTableAsksTheStore)
{
    show({record(fnd::Value::dictionary({{"id", 1}})), record(fnd::Value::dictionary({{"id", 2}}))});
    EXPECT_EQ(store()->numberOfSectionsInTableView(*table), 1);
    EXPECT_EQ(store()->tableViewNumberOfRowsInSection(*table, 0), 2);
    EXPECT_EQ(store()->tableViewHeightForRowAtIndexPath(*table, {}), PMSDKConfig::floatFromKey("kPMCellHeight"));
    EXPECT_FALSE(store()->tableViewCanEditRowAtIndexPath(*table, {}));
    // A tapped row's cell shows it read at once.
    const auto cell =
        std::dynamic_pointer_cast<PMSDKNotificationCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->notificationID(), 2);
    EXPECT_FALSE(cell->isRead());
    tapRow(1);
    EXPECT_TRUE(cell->isRead());
}

// ---- decoration ---------------------------------------------------------------

TEST_F(PMNotificationListTest, Decoration)
{
    const std::string arrow = PMSDKStaticImageURL("sdk/ios/moreArrow.png");
    struct Case {
        const char* name;
        fnd::Value object;
        int32_t cellType;
        bool sponsoredShown, typeLabelShown, typeImageShown;
        std::string typeLabel, bottomImage;
    };
    const std::vector<Case> cases = {
        {"sponsored label", fnd::Value::dictionary({{"type", 2}, {"sponsoredLabel", "Ad"}}), 1, true, false, false, "",
         ""},
        {"type 2", fnd::Value::dictionary({{"type", 2}}), 1, false, true, true, "More", arrow},
        {"type 3", fnd::Value::dictionary({{"type", 3}}), 1, false, true, true, "More", arrow},
        {"type 5", fnd::Value::dictionary({{"type", 5}}), 1, false, true, true, "More", arrow},
        {"type 8", fnd::Value::dictionary({{"type", 8}}), 1, false, true, true, "More", arrow},
        {"type 6", fnd::Value::dictionary({{"type", 6}}), 1, true, false, false, "", ""},
        {"type 7", fnd::Value::dictionary({{"type", 7}}), 1, true, false, false, "", ""},
        {"type 1 with an address", fnd::Value::dictionary({{"type", 1}, {"url", "http://x.test/"}}), 1, false, true,
         true, "More", arrow},
        {"type 1 plain", fnd::Value::dictionary({{"type", 1}}), 1, false, false, false, "", ""},
        {"own type picture", fnd::Value::dictionary({{"type", 1}, {"typeImage", "http://x.test/t.png"}}), 1, false,
         false, true, "", "http://x.test/t.png"},
        {"large icon", fnd::Value::dictionary({{"type", 1}, {"icon_url", "http://x.test/i.png"}}), 2, false, false,
         false, "", ""},
        {"small icon, ignored without a picture",
         fnd::Value::dictionary({{"type", 1}, {"small_icon_url", "http://x.test/i.png"}}), 3, false, false, false, "",
         ""},
    };
    int identifier = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fnd::Value object = c.object;
        object.set("id", ++identifier);
        show({record(object)});
        const auto cell = std::dynamic_pointer_cast<PMSDKNotificationCell>(
            store()->tableViewCellForRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0)));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->cellType(), c.cellType);
        EXPECT_EQ(cell->reuseIdentifier(), "AFcellType" + std::to_string(c.cellType));
        EXPECT_EQ(cell->notificationID(), identifier);
        EXPECT_EQ(cell->lbl_title()->text(), "T");
        EXPECT_EQ(!cell->lbl_sponsored()->isHidden(), c.sponsoredShown);
        EXPECT_EQ(!cell->lbl_type_label()->isHidden() && !cell->lbl_type_label()->text().empty(), c.typeLabelShown);
        EXPECT_EQ(!cell->img_type()->isHidden(), c.typeImageShown);
        EXPECT_EQ(cell->lbl_type_label()->text(), c.typeLabel);
        EXPECT_EQ(cell->imageBottomURL(), c.bottomImage);
    }
    ASSERT_TRUE(promo_test::lookupEmpties());
}

TEST_F(PMNotificationListTest, ASponsoredLabelGivesTheBadgeItsText)
{
    show({record(fnd::Value::dictionary({{"type", 2}, {"sponsored", 1}, {"sponsoredLabel", "Partner"}}))});
    const auto cell = std::dynamic_pointer_cast<PMSDKNotificationCell>(
        store()->tableViewCellForRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->isSponsored());
    ASSERT_NE(cell->lbl_sponsored()->label(), nullptr);
    EXPECT_EQ(cell->lbl_sponsored()->label()->text(), "Partner");
}

TEST_F(PMNotificationListTest, AShownRowIsMarkedPrintedOnceASession)
{
    const auto note = record(fnd::Value::dictionary({{"id", 9}, {"type", 2}}));
    show({note});
    for (int shown = 0; shown < 3; ++shown)
        store()->tableViewCellForRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0));
    // Several shown marks would be recorded by as many blocks at once.
    const auto printed = [] {
        return pm_store::readArray(PMPBEventTracker::kSessionDataFile).value_or(fnd::Value::Array{});
    };
    // The mark's block counts the print last; the queue runs blocks side by side.
    ASSERT_TRUE(runUntil([&] { return !printed().empty() && !note->rawValue("printCount").string().empty(); }));
    drainGlobalQueue();
    ASSERT_EQ(printed().size(), 1u);
    EXPECT_EQ(printed()[0]["e"].intValue(), PMPBEventTracker::kShownUnread);
    EXPECT_EQ(printed()[0]["id"].intValue(), 9);
    EXPECT_EQ(note->rawValue("printCount").string(), "0");
    EXPECT_EQ(store()->notificationsAlreadyMarkedAsPrinted(), std::vector<int>{9});
}

// ---- threads ------------------------------------------------------------------

// Loads replace the list on a worker while the table counts, shows and taps
// its rows: a row gone by the time it is asked for is answered harmlessly,
// and every tap that took its record keeps its read mark in the read file.
TEST_F(PMNotificationListTest, TapsAgainstABackgroundLoadLoseNoMark)
{
    answerNotifications(fnd::Value::dictionary(
        {{"notifications", fnd::Value::array({notification(1, 0), notification(2, 0), notification(3, 0)})}}));
    loadAndWait();
    std::atomic<bool> loading{true};
    std::thread loader([&] {
        for (int i = 0; i < 5; ++i) {
            Store::loadNotificationsWithForceRefresh(true, false);
            store()->setNotifications({record(fnd::Value::dictionary({{"id", 1}, {"type", 0}}))});
        }
        loading = false;
    });
    std::set<int> tapped;
    // A few turns after the loads too, so that some taps surely find their row.
    for (int turn = 0; loading || store()->isRefreshing() || turn < 10; ++turn) {
        const int rows = store()->tableViewNumberOfRowsInSection(*table, 0);
        for (int row = 0; row <= rows; ++row) {
            ASSERT_NE(store()->tableViewCellForRowAtIndexPath(*table, ui::IndexPath::forRow(row, 0)), nullptr);
            const auto before = store()->notifications();
            store()->tableViewDidSelectRowAtIndexPath(*table, ui::IndexPath::forRow(row, 0));
            const auto after = store()->notifications();
            // The same record at the row before and after: the tap took it.
            if (static_cast<size_t>(row) < std::min(before.size(), after.size()) && before[row] == after[row])
                tapped.insert(before[row]->notificationID);
        }
        fnd::RunLoop::main().runFor(0.001);
    }
    loader.join();
    drainGlobalQueue();
    EXPECT_FALSE(tapped.empty());
    std::set<int> saved;
    for (const fnd::Value& id : pm_store::readArray(Store::kReadFile).value_or(fnd::Value::Array{}))
        saved.insert(id.intValue());
    EXPECT_TRUE(std::includes(saved.begin(), saved.end(), tapped.begin(), tapped.end()));
}

}  // namespace
