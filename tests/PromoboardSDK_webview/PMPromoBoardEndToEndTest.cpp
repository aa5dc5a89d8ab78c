// The promotion client from launch to a closed panel, through the main
// screen's button, against the fake service.

#include "KestrovaViewController_end_to_end/MainScreenTest.h"

#include "PromoboardSDK/client/PMPBEventTracker.h"
#include "PromoboardSDK/client/PMStoreFiles.h"
#include "PromoboardSDK/json/PMJSONDeserializer.h"
#include "PromoboardSDK/panel/PMPBWebView.h"
#include "PromoboardSDK/panel/PMPromoBoardNotificationView.h"
#include "PromoboardSDK/service/PMSDKWebService.h"

#include "support/LogCapture.h"
#include "support/loopback/PromotionFakeService.h"

#include "network/IPAddress.h"
#include "network/RoutingTableProvider.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using Panel = PMPromoBoardNotificationView;
constexpr const char* kKey = "0123456789ABCDEF0123456789ABCDEF";
constexpr const char* kPushPath = "/ws/sdk/generic/v1/push_registration.php";
constexpr const char* kNotificationsPath = "/ws/sdk/generic/v1/notifications.php";
constexpr const char* kEventsPath = "/ws/sdk/generic/v1/setevents.php";

class PMPromoBoardEndToEndTest : public kestrova_test::MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        const auto address = [](const char* text) { return *net::IPAddress::parse(text); };
        net::RoutingTableProvider::setCurrent(std::make_shared<net::FixedRoutingTable>(net::RoutingTable{
            {{"lo", true, true, {{address("127.0.0.1"), 8}}}, {"eth0", true, false, {{address("192.0.2.10"), 24}}}},
            {{address("0.0.0.0"), 0, "eth0"}}}));
        service = testing_support::PromotionFakeService::start();
        testing_support::writeSettingsFile(service->settings() + "promotion_api_key = " + kKey +
                                           "\npromotion_web_url = " + service->rootURL() +
                                           "\npromotion_command_hosts = 127.0.0.1\n");
        for (const std::string& path : PMPromoBoardSDK::panelImagePaths())
            service->addImage(path.substr(path.rfind('/') + 1), "not a picture");
        PMSDKWebService::sharedInstance().resetForTesting();
        PMPBEventTracker::sharedInstance()->resetForTesting();
    }
    void TearDown() override
    {
        PMSDKWebService::sharedInstance().endRequests();
        MainScreenTest::TearDown();
        PMPromoBoardSDK::sharedInstance()->resetForTesting();
        PMPBEventTracker::sharedInstance()->resetForTesting();
        PMSDKWebService::sharedInstance().resetForTesting();
        ui::Application::sharedApplication().reset();
        net::RoutingTableProvider::setCurrent(nullptr);
    }
    // The service answers in real time: the loop turns without moving the clock.
    static bool awaitService(const std::function<bool()>& condition)
    {
        return fnd::RunLoop::main().runUntil(condition, 30);
    }
    std::vector<int> uploadedEvents() const
    {
        std::vector<int> codes;
        for (const auto& request : service->requestsTo(kEventsPath)) {
            const std::string& text = request.form.at("events");
            const auto records =
                PMJSONDeserializer::deserializer().deserializeAsArray(fnd::Data(text.begin(), text.end()));
            if (records && records->isArray())
                for (const fnd::Value& record : records->arrayValue())
                    codes.push_back(record["e"].intValue());
        }
        return codes;
    }
    bool inCaches(std::string_view logicalName) const
    {
        return fnd::FileManager::fileExists(fnd::Paths::cachesDirectory() + "/" + PMSDKCache::hashForName(logicalName) +
                                            ".afcache");
    }

    std::unique_ptr<testing_support::PromotionFakeService> service;
};

TEST_F(PMPromoBoardEndToEndTest, FromLaunchThroughThePanelToItsClosedSession)
{
    const std::string page = service->rootURL() + "page/200";
    service->script(kNotificationsPath, 200,
                    "{\"notifications\":[{\"id\":1,\"type\":2,\"title\":\"a\",\"url\":\"" + page +
                        "\"},{\"id\":2,\"type\":2,\"title\":\"b\",\"url\":\"" + page + "\"}]}");
    testing_support::LogCapture log;
    auto delegate = loadMainWindow();
    ui::Application::sharedApplication().setDelegate(delegate);
    ASSERT_TRUE(ui::Application::sharedApplication().launch());
    const auto& controller = delegate->viewController();

    // Connected: the badge flags, then the initialisation with the panel's pictures and one load.
    ASSERT_TRUE(awaitService([&] {
        size_t flags = 0;
        for (const auto& request : service->requestsTo(kPushPath))
            flags += request.form.count("requestname") && request.form.at("requestname") == "badgecount";
        return flags >= 1;
    }));
    ASSERT_TRUE(awaitService(
        [&] { return controller->promoBoardBadge() && controller->promoBoardBadge()->badgeText() == "2"; }));
    const auto pictures = [&] {
        std::set<std::string> paths;
        for (const auto& request : service->requests())
            if (request.path.rfind("/static/", 0) == 0)
                paths.insert(request.path);
        return paths.size();
    };
    ASSERT_TRUE(awaitService([&] {
        return PMPromoBoardSDK::sharedInstance()->sdkInitialized() &&
            pictures() == PMPromoBoardSDK::panelImagePaths().size();
    }));
    EXPECT_EQ(service->requestsTo(kNotificationsPath).size(), 1u);

    // The button opens the panel over the application.
    driver.finishAnimations();
    // The launch's import panel lies over the screen: the button is pressed
    // through its control events.
    controller->promoBoardButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    auto* panel = driver.findOfType<Panel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(PMPromoBoardSDK::isDisplayed());
    driver.finishAnimations();
    panel->layoutIfNeeded();

    // A type-2 row opens its page in the panel, fetched as the web view fetches.
    auto cell = panel->_table()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver.tap(cell.get()));
    EXPECT_TRUE(panel->webViewOpen());
    ASSERT_TRUE(awaitService([&] { return !service->requestsTo("/page/200").empty(); }));
    const auto fetched = service->requestsTo("/page/200").front();
    EXPECT_EQ(fetched.headers.count("User-Agent") ? fetched.headers.at("User-Agent") : "",
              panel->webview()->userAgent());
    ASSERT_TRUE(awaitService([&] { return !panel->webview()->webviewSpinner()->isAnimating(); }));
    driver.finishAnimations();
    EXPECT_TRUE(driver.isVisible(*panel->webview()));

    ASSERT_TRUE(driver.tap(panel->tableFooterView()->backButton().get()));
    driver.finishAnimations();
    EXPECT_FALSE(panel->webViewOpen());
    EXPECT_TRUE(panel->webview()->isHidden());

    // Mark all read, then close: the session's events go out and are acknowledged.
    ASSERT_TRUE(driver.tap(panel->tableFooterView()->clearButton().get()));
    EXPECT_FALSE(controller->promoBoardBadge());
    // The service set another refresh time meanwhile (as a reply's
    // "setAutoRefreshTime" does): the close arms the timer anew, with it.
    EXPECT_EQ(PMPromoBoardSDK::sharedInstance()->armedRefreshInterval(), PMPromoBoardSDK::kDefaultRefreshRate);
    pm_store::saveArchivedNumber(PMPromoBoardNotificationTableDelegate::kAutoRefreshRateFile, 600);
    ASSERT_TRUE(driver.tap(panel->tableHeaderView()->closeButton().get()));
    driver.finishAnimations();
    EXPECT_EQ(driver.findOfType<Panel>(), nullptr);
    EXPECT_FALSE(PMPromoBoardSDK::isDisplayed());
    EXPECT_EQ(PMPromoBoardSDK::sharedInstance()->armedRefreshInterval(), 600);
    ASSERT_TRUE(awaitService([&] {
        const auto codes = uploadedEvents();
        return std::find(codes.begin(), codes.end(), PMPBEventTracker::kPanelClosed) != codes.end() &&
            !PMPBEventTracker::sharedInstance()->isUploading();
    }));
    const auto codes = uploadedEvents();
    for (const int code : {PMPBEventTracker::kPanelShown, PMPBEventTracker::kOpened, PMPBEventTracker::kAllMarkedRead,
                           PMPBEventTracker::kPanelClosed})
        EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;

    // Library/Caches: nothing left to send, the read list holds both.
    ASSERT_TRUE(awaitService([&] { return !inCaches(PMPBEventTracker::kSessionDataFile); }));
    EXPECT_TRUE(inCaches(PMPromoBoardNotificationTableDelegate::kReadFile));
    std::set<int> read;
    for (const fnd::Value& id :
         pm_store::readArray(PMPromoBoardNotificationTableDelegate::kReadFile).value_or(fnd::Value::Array{}))
        read.insert(id.intValue());
    EXPECT_EQ(read, (std::set<int>{1, 2}));
    EXPECT_FALSE(controller->promoBoardBadge());
    EXPECT_EQ(PMPromoBoardSDK::numberOfPendingNotifications(), 0);

    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find(kKey), std::string::npos) << line;
}

}  // namespace
