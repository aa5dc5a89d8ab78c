#include "ServiceTestSupport.h"

#include "ShareManager/twitter/VTTwitterShareManager.h"

#include "support/loopback/TwitterFakeService.h"

#include "webclient/TwitterAccountKeys.h"

#include "support/LogCapture.h"
#include "support/SettingsFile.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/AlertView.h"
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

    // Get PIN, the authorisation page, then back to the PIN part.
    void getPinAndComeBack()
    {
        auto* navigation = popup->navigationController();
        ASSERT_TRUE(navigation);
        ASSERT_TRUE(driver.tap(popup->getPinButton()));
        ASSERT_TRUE(waitFor([&] { return navigation->topViewController() == popup->webViewController(); }))
            << service->log();
        navigation->popViewControllerAnimated(false);
        settle();
    }
    // The spinner just right of `button`, centred on its height, in the
    // button's own view and inside the popup.
    void expectSpinnerBeside(const ui::View& button)
    {
        const ui::ActivityIndicatorView& spinner = *popup->activityIndicator();
        ASSERT_EQ(spinner.superview(), button.superview());
        const ui::Rect by = button.frame();
        const ui::Rect at = spinner.frame();
        EXPECT_FLOAT_EQ(at.midY(), by.midY());
        EXPECT_GE(at.minX(), by.maxX()) << "clear of the button";
        EXPECT_LE(at.minX(), by.maxX() + 20) << "beside it";
        const ui::Rect inPopup = spinner.convertRectToView(spinner.bounds(), popup->view().get());
        EXPECT_TRUE(popup->view()->bounds().contains(inPopup));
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
    EXPECT_EQ(popup->activityIndicator()->style(), ui::ActivityIndicatorViewStyle::Gray);

    driver.tap(popup->getPinButton());
    EXPECT_TRUE(popup->activityIndicator()->isAnimating()) << "while the token is asked for";
    expectSpinnerBeside(*popup->getPinButton());
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() == popup->webViewController(); }))
        << service->log();
    EXPECT_FALSE(popup->activityIndicator()->isAnimating());
    navigation->popViewControllerAnimated(false);
    settle();

    popup->pinField()->setText(TwitterFakeService::kPIN);
    driver.tap(popup->signInButton());
    EXPECT_TRUE(popup->activityIndicator()->isAnimating()) << "while the PIN is checked";
    expectSpinnerBeside(*popup->signInButton());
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

// The page's host setting, mistyped between the start and Get PIN, stops
// the sign-in at the page: told like any failed Get PIN, logged by the
// setting's name, and the address with the request token in it neither
// logged nor sent.
TEST_F(TwitterSignInTest, AWrongPageHostIsToldAndNeitherLogsNorSendsTheToken)
{
    testing_support::writeSettingsFile(
        service->settings() + "twitter_api_host = https://127.0.0.1:" + std::to_string(service->port()) + "\n");
    testing_support::LogCapture log;
    ASSERT_TRUE(driver.tap(popup->getPinButton()));
    ASSERT_TRUE(waitFor([&] { return ui::AlertView::visibleAlert() != nullptr; })) << service->log();
    EXPECT_EQ(alertTitle(), "Twitter Sign-In Failed");
    EXPECT_EQ(alertMessage(), "Twitter did not complete the sign-in. Please try again later.")
        << "Twitter answered the token step";
    EXPECT_EQ(service->requestsTo("/oauth/request_token").size(), 1u) << "the token step itself ran";
    EXPECT_TRUE(service->requestsTo("/oauth/authorize").empty());
    ASSERT_EQ(log.lines().size(), 1u) << log.text();
    EXPECT_TRUE(log.contains("twitter_api_host")) << log.text();
    for (const char* secret : {"oauth_token", "/oauth/authorize"})
        EXPECT_FALSE(log.contains(secret)) << secret << " reached the log\n" << log.text();

    ASSERT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_EQ(popup->navigationController()->topViewController(), popup.get()) << "no page was opened";
    EXPECT_FALSE(popup->activityIndicator()->isAnimating());
    EXPECT_TRUE(popup->getPinButton()->isEnabled()) << "Get PIN is usable again";
}

// Sign-in attempts on one popup, in turn: a PIN Twitter refuses is told,
// logged once without a secret, and leaves the screen usable for a new PIN
// or a new Get PIN; the right PIN then signs in.
TEST_F(TwitterSignInTest, AWrongPINIsToldAndTheSameScreenSignsInAfterwards)
{
    struct Attempt {
        const char* what;
        bool newPin;  // Get PIN again first
        std::string pin;
        bool accepted;
    } attempts[] = {
        {"a wrong PIN", true, "1111111", false},
        {"a wrong PIN again, on the same token", false, "2222222", false},
        {"the right PIN after a new Get PIN", true, TwitterFakeService::kPIN, true},
    };
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.what);
        if (attempt.newPin)
            getPinAndComeBack();
        ASSERT_TRUE(popup->pinField()->isEnabled());
        ASSERT_TRUE(popup->signInButton()->isEnabled());
        popup->pinField()->setText(attempt.pin);
        testing_support::LogCapture log;
        ASSERT_TRUE(driver.tap(popup->signInButton()));
        if (attempt.accepted) {
            ASSERT_TRUE(waitFor([&] { return signIns == 1; })) << service->log();
            EXPECT_TRUE(twitter->isTwitterAuthorized());
            EXPECT_FALSE(root->modalViewController());
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return ui::AlertView::visibleAlert() != nullptr; })) << service->log();
        EXPECT_EQ(alertTitle(), CustomLoginPopup::kPINRefusedTitle);
        EXPECT_EQ(alertMessage(), CustomLoginPopup::kPINRefusedMessage);
        ASSERT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_TRUE(log.contains("/oauth/access_token")) << log.text();
        EXPECT_TRUE(log.contains("403")) << log.text();
        for (const std::string& secret : {attempt.pin, std::string(TwitterFakeService::kConsumerSecret),
                                          std::string(TwitterFakeService::kRequestTokenSecret)})
            EXPECT_FALSE(log.contains(secret)) << secret << " reached the log\n" << log.text();
        ASSERT_TRUE(driver.pressAlertButton("OK"));
        EXPECT_FALSE(ui::AlertView::visibleAlert());

        EXPECT_EQ(twitter->twitterLoginPopup(), popup) << "the PIN screen stays";
        EXPECT_EQ(popup->navigationController()->topViewController(), popup.get());
        EXPECT_FALSE(popup->activityIndicator()->isAnimating());
        EXPECT_TRUE(popup->pinField()->isEnabled());
        EXPECT_EQ(popup->pinField()->text(), attempt.pin) << "kept for correcting";
        EXPECT_TRUE(popup->signInButton()->isEnabled());
        EXPECT_TRUE(popup->getPinButton()->isEnabled());
        EXPECT_EQ(signIns, 0);
        EXPECT_FALSE(twitter->isTwitterAuthorized());
    }
    EXPECT_EQ(service->requestsTo("/oauth/request_token").size(), 2u);
    const auto verifications = service->requestsTo("/oauth/access_token");
    ASSERT_EQ(verifications.size(), 3u);
    EXPECT_EQ(verifications[0].status, 403);
    EXPECT_EQ(verifications[0].oauth.at("oauth_verifier"), "1111111") << "the PIN typed is the PIN sent";
    EXPECT_EQ(verifications[2].status, 200);
}

}  // namespace
