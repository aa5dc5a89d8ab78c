#include "ShareManager/VTShareManager.h"

#include "support/ScreenTest.h"

#include "uikit/AlertView.h"

#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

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
        std::string(kHandleOpenUrlNotification), nullptr, [&](const fnd::Notification& n) { seen.push_back(n); });
    manager->postNotificationForUrl("kestrova-flickr://callback?oauth_token=t");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].object(), nullptr);
    EXPECT_EQ(seen[0].userInfo()[kHandleOpenUrlKey].string(), "kestrova-flickr://callback?oauth_token=t");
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
        EXPECT_EQ(alert->title(), "Info");
        EXPECT_EQ(alert->message(),
                  "Lumetra requires connection to your Facebook account to conduct this operation. The app won't have "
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

}  // namespace
