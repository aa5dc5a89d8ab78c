#include "ServiceTestSupport.h"

#include "ShareManager/twitter/VTTwitterShareManager.h"

#include "support/loopback/TwitterFakeService.h"

#include "webclient/TwitterAccountKeys.h"

#include "uikit/NavigationController.h"

#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TwitterFakeService;

class TwitterSignInTest : public share_services_test::ServiceScreenTest {
protected:
    void SetUp() override
    {
        ServiceScreenTest::SetUp();
        for (std::string_view key : kTwitterAccountKeys)
            fnd::UserDefaults::standard().removeObjectForKey(key);
        service = TwitterFakeService::start();
        twitter = VTTwitterShareManager::create();
        twitter->setPostAuthorizationBlock([this] { ++signIns; });
        ASSERT_FALSE(twitter->isTwitterAuthorized());
        twitter->login();
        settle();
        popup = twitter->twitterLoginPopup();
        ASSERT_TRUE(popup);
    }

    std::unique_ptr<TwitterFakeService> service;
    std::shared_ptr<VTTwitterShareManager> twitter;
    std::shared_ptr<CustomLoginPopup> popup;
    int signIns = 0;
};

TEST_F(TwitterSignInTest, CancelOnlyCloses)
{
    service->holdReplies();
    driver.tap(popup->getPinButton());
    EXPECT_TRUE(popup->activityIndicator()->isAnimating());
    ASSERT_TRUE(waitFor([&] { return service->isHoldingAReply(); })) << service->log();
    driver.window().layoutIfNeeded();
    ASSERT_TRUE(tapTitled("Cancel"));
    settle();
    EXPECT_EQ(twitter->twitterLoginPopup(), nullptr);
    EXPECT_FALSE(root->modalViewController());
    service->releaseReplies();
    EXPECT_EQ(signIns, 0);
    EXPECT_FALSE(twitter->isTwitterAuthorized());
}

// One https page, the authorisation page.
TEST_F(TwitterSignInTest, ThePopupSignsInSavesTheAccountAndRunsTheFollowUp)
{
    auto* navigation = popup->navigationController();
    ASSERT_TRUE(navigation);
    EXPECT_EQ(root->modalViewController().get(), static_cast<ui::ViewController*>(navigation));
    ASSERT_TRUE(popup->activityIndicator());
    EXPECT_EQ(popup->activityIndicator()->superview(), popup->view().get());
    EXPECT_EQ(popup->activityIndicator()->frame().origin, (ui::Point{10, 10}));
    EXPECT_EQ(popup->activityIndicator()->style(), ui::ActivityIndicatorViewStyle::Gray);

    driver.tap(popup->getPinButton());
    EXPECT_TRUE(popup->activityIndicator()->isAnimating()) << "while the token is asked for";
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() == popup->webViewController(); }))
        << service->log();
    EXPECT_FALSE(popup->activityIndicator()->isAnimating());
    navigation->popViewControllerAnimated(false);
    settle();

    popup->pinField()->setText(TwitterFakeService::kPIN);
    driver.tap(popup->signInButton());
    EXPECT_TRUE(popup->activityIndicator()->isAnimating()) << "while the PIN is checked";
    ASSERT_TRUE(waitFor([&] { return signIns == 1; })) << service->log();
    EXPECT_EQ(twitter->twitterLoginPopup(), nullptr);
    EXPECT_FALSE(root->modalViewController()) << "dismissed without animation";
    EXPECT_TRUE(twitter->isTwitterAuthorized());
    EXPECT_EQ(twitter->twitterUserName(), TwitterFakeService::kScreenName);
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    EXPECT_EQ(defaults.stringForKey(kTwitterOAuthTokenKey), TwitterFakeService::kAccessToken);
    EXPECT_EQ(defaults.stringForKey(kTwitterOAuthTokenSecretKey), TwitterFakeService::kAccessTokenSecret);
    EXPECT_EQ(defaults.stringForKey(kTwitterScreenNameKey), TwitterFakeService::kScreenName);
    EXPECT_EQ(defaults.stringForKey(kTwitterUserIDKey), TwitterFakeService::kUserID);
    EXPECT_FALSE(defaults.objectForKey(kTwitterOAuthTokenAuthorizedKey).isNull());
    EXPECT_TRUE(VTTwitterShareManager::create()->isTwitterAuthorized()) << "restored at the next start";
}

}  // namespace
