#include "ShareManager/VTShareManager.h"

#include "ShareManager/UI/VTUIAlertView.h"

#include "support/ScreenTest.h"
#include "support/SettingsFile.h"

#include "uikit/AlertView.h"

#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class VTShareManagerTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        show(std::make_shared<ui::ViewController>());
        fnd::UserDefaults::standard().removeObjectForKey(kShowVorteskaAlert);
    }
    void TearDown() override { ui::AlertView::dismissAllWithoutCallbacks(); }

    std::shared_ptr<VTShareManager> manager = VTShareManager::defaultManager();
};

TEST_F(VTShareManagerTest, AnOpenedURLIsPostedOnceWithoutObject)
{
    std::vector<fnd::Notification> seen;
    auto token = fnd::NotificationCenter::defaultCenter().observe(
        std::string(kVTShareManagerHandleOpenURLNotificationName), nullptr,
        [&](const fnd::Notification& n) { seen.push_back(n); });
    manager->postNotificationForUrl("kestrova-flickr://callback?oauth_token=t");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].object(), nullptr);
    EXPECT_EQ(seen[0].userInfo()[kVTShareManagerNotificationURLKey].string(),
              "kestrova-flickr://callback?oauth_token=t");
    EXPECT_EQ(seen[0].userInfo().dictionaryValue().size(), 1u);
    EXPECT_EQ(manager, VTShareManager::defaultManager());
}

TEST_F(VTShareManagerTest, TheConsentAlertStoresTheAnswer)
{
    EXPECT_TRUE(manager->shouldShowVorteskaFacebokAlert());
    int denials = 0;
    auto token = fnd::NotificationCenter::defaultCenter().observe(
        std::string(kVTShareManagerDenyFBAuthorizationNotification), nullptr,
        [&](const fnd::Notification& n) { denials += n.object() == nullptr && n.objectValue().isNull(); });
    struct Case {
        const char* button;
        bool storedShow;
        int runs, denials;
    } cases[] = {{"Deny", true, 0, 1}, {"Ok", false, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        int runs = 0;
        manager->showVorteskaFacebookAlertWithCompletionBlock([&] { ++runs; });
        ui::AlertView* alert = driver.visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_TRUE(dynamic_cast<VTUIAlertView*>(alert));
        EXPECT_EQ(alert->title(), "Info");
        EXPECT_EQ(alert->message(),
                  "Kestrova requires connection to your Facebook account to conduct this operation. The app won't have "
                  "access to your personal information and will not be able to access your account by itself.");
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "Deny");
        EXPECT_EQ(alert->buttonTitleAtIndex(1), "Ok");
        ASSERT_TRUE(driver.pressAlertButton(c.button));
        settle();
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(denials, c.denials);
        EXPECT_EQ(fnd::UserDefaults::standard().boolForKey(kShowVorteskaAlert), c.storedShow);
        EXPECT_EQ(manager->shouldShowVorteskaFacebokAlert(), c.storedShow);
    }
}

TEST_F(VTShareManagerTest, ACompletionBlockIsCalledAtOnceWithTheSharedManager)
{
    manager->evaluateCompletionBlock(nullptr, true);  // nothing to call, nothing breaks
    std::vector<std::pair<VTShareManager*, bool>> calls;
    std::thread::id thread;
    manager->evaluateCompletionBlock(
        [&](VTShareManager& m, bool result) {
            calls.emplace_back(&m, result);
            thread = std::this_thread::get_id();
        },
        false);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, VTShareManager::defaultManager().get());
    EXPECT_FALSE(calls[0].second);
    EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(VTShareManagerTest, OneButtonAlerts)
{
    struct Case {
        void (*show)();
        const char* title;
        const char* message;
    } cases[] = {
        {[] { VTShareManager::showAlertLoginInSettingsToServiceNamed("Twitter"); },
         "Please login to Twitter in Settings app first.", ""},
        {[] { VTShareManager::showNetworkErrorAlert(); }, "Network Error", "Please, try again later"},
        {[] { VTShareManager::defaultManager()->showFacebookLoginErrorAlert(); }, "Error",
         "An error occurred while trying to connect to your Facebook account. Please try again later"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        c.show();
        ui::AlertView* alert = driver.visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->message(), c.message);
        ASSERT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
        EXPECT_TRUE(driver.pressAlertButton("OK"));
    }
}

TEST_F(VTShareManagerTest, TheAddressesFollowTheSettings)
{
    testing_support::writeSettingsFile("");
    EXPECT_EQ(kVTShareManagerAppStoreURL(), "");
    EXPECT_EQ(kVTShareManagerFacebookLikeAppURL(), "") << "no content host, no like page";
    EXPECT_EQ(kVTShareManagerAppSiteURL(), "");
    testing_support::writeSettingsFile("store_page_url = https://store.example.test/lumetra\n"
                                       "news_host = http://content.example.test\n"
                                       "app_site_url = https://lumetra.example.test/\n");
    EXPECT_EQ(kVTShareManagerAppStoreURL(), "https://store.example.test/lumetra");
    EXPECT_EQ(kVTShareManagerFacebookLikeAppURL(), "http://content.example.test/appdata/lumetrax/like_btn.html");
    EXPECT_EQ(kVTShareManagerAppSiteURL(), "https://lumetra.example.test/");
    testing_support::writeSettingsFile("");
}

}  // namespace
