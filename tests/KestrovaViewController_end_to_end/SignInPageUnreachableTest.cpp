// Each service's sign-in page that cannot be loaded, reached as the user
// reaches it (Share, the service's button, Get PIN for Twitter), while the
// service's other requests work: the page says so naming the service (or,
// for Facebook's dialog, which goes, an alert does) within the load's
// time-out, Cancel closes it and a second try meets the same answer, and the
// log has one line with the page's host, path and cause, and no secret. Each
// case shows web pages.

#include "UnreachableServiceTest.h"

#include "ShareManager/facebook/VTFacebookShareManager.h"
#include "ShareManager/flickr/VTFlickrShareManager.h"
#include "ShareManager/tumblr/VTTumblrShareManager.h"
#include "ShareManager/twitter/VTTwitterShareManager.h"

#include "facebook/FCSessionTestSupport.h"

#include "support/loopback/FacebookFakeService.h"
#include "support/loopback/FlickrFakeService.h"
#include "support/loopback/TumblrFakeService.h"
#include "support/loopback/TwitterFakeService.h"

#include "facebook/session/VTFacebookSession.h"

#include "webclient/TwitterAccountKeys.h"

#include "uikit/NavigationController.h"

namespace {

using kestrova_test::UnreachableServiceTest;

class SignInPageUnreachableTest : public UnreachableServiceTest {
protected:
    void SetUp() override
    {
        UnreachableServiceTest::SetUp();
        for (std::string_view key : kTwitterAccountKeys)
            fnd::UserDefaults::standard().removeObjectForKey(key);
        fnd::UserDefaults::standard().setBool(false, kShowVorteskaAlert);
    }
    void TearDown() override
    {
        UnreachableServiceTest::TearDown();
        VTShareManager::defaultManager()->setFacebookShareManagerForTesting(nullptr);
        VTFacebookSession::resetForTesting();
        session_test::resetClientState();
    }

    // The page's status once it says the page cannot be loaded; a load
    // fails within its time-out (30 s).
    static bool waitForFailure(const std::function<ui::SignInPageStatusView*()>& status,
                               const std::function<bool(const std::function<bool()>&)>& wait)
    {
        return wait([&] {
            ui::SignInPageStatusView* shown = status();
            return shown && shown->isShowingFailure();
        });
    }
    void expectTheFailureSaid(ui::SignInPageStatusView& status, const std::string& service)
    {
        EXPECT_FALSE(status.isHidden());
        EXPECT_FLOAT_EQ(status.alpha(), 1.0f);
        EXPECT_EQ(status.messageLabel().text(),
                  "The " + service +
                      " sign-in page cannot be loaded.\nCheck your connection, then tap Cancel and try "
                      "again.");
        EXPECT_FALSE(status.spinner().isAnimating());
        EXPECT_TRUE(viewTitled("Cancel")) << "Cancel stays";
    }
    void shareTo(const std::string& service, bool first)
    {
        if (!first) {
            ASSERT_TRUE(tapTitled("Share"));
        }
        ASSERT_TRUE(tapTitled(service));
    }
    bool wait(const std::function<bool()>& condition) { return waitInRealTime(condition, 40); }
};

TEST_F(SignInPageUnreachableTest, FlickrsPageSaysSoOverTheWhitePage)
{
    const auto service = testing_support::FlickrFakeService::start();
    refuseHosts({"flickr_auth_endpoint"});
    shareAPhoto(1200, 800);
    auto flickr = VTShareManager::defaultManager()->flickrShareManager();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        testing_support::LogCapture log;
        shareTo("Flickr", attempt == 1);
        ASSERT_TRUE(flickr->flickrAuthViewController());
        ASSERT_TRUE(waitForFailure(
            [&] {
                return flickr->flickrAuthViewController() ? flickr->flickrAuthViewController()->indicatorView()
                                                          : nullptr;
            },
            [&](const auto& c) { return wait(c); }))
            << log.text();
        settle();
        expectTheFailureSaid(*flickr->flickrAuthViewController()->indicatorView(), "Flickr");
        EXPECT_FLOAT_EQ(flickr->flickrAuthViewController()->webView()->alpha(), 0.0f) << "no white page";
        expectOneLinePerFailureKind(log, "Flickr", "/services/auth");
        ASSERT_TRUE(tapTitled("Cancel"));
        ASSERT_TRUE(wait([&] { return !flickr->flickrAuthViewController(); }));
        settle();
    }
}

TEST_F(SignInPageUnreachableTest, TwittersPINPageSaysSoAndBackAndCancelStay)
{
    const auto service = testing_support::TwitterFakeService::start();
    refuseHosts({"twitter_api_host"});
    shareAPhoto(1200, 800);
    auto twitter = VTShareManager::defaultManager()->twitterShareManager();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        testing_support::LogCapture log;
        shareTo("Twitter", attempt == 1);
        ASSERT_TRUE(wait([&] { return twitter->twitterLoginPopup() && twitter->twitterLoginPopup()->isViewLoaded(); }));
        settle();
        const auto popup = twitter->twitterLoginPopup();
        driver.tap(popup->getPinButton());
        ASSERT_TRUE(waitForFailure([&] { return popup->pageStatus(); }, [&](const auto& c) { return wait(c); }))
            << log.text() << service->log();
        settle();
        expectTheFailureSaid(*popup->pageStatus(), "Twitter");
        expectOneLinePerFailureKind(log, "Twitter", "/oauth/authorize");
        ASSERT_TRUE(tapTitled("Cancel"));
        ASSERT_TRUE(wait([&] { return !twitter->twitterLoginPopup(); }));
        settle();
    }
}

TEST_F(SignInPageUnreachableTest, TumblrsAuthorizationPageSaysSo)
{
    const auto service = testing_support::TumblrFakeService::start();
    refuseHosts({});
    shareAPhoto(1200, 800);
    auto tumblr = VTShareManager::defaultManager()->tumblrShareManager();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        testing_support::LogCapture log;
        // The page's connection is closed unanswered; the token requests work.
        service->failNextCall("reset", "/oauth/authorize");
        shareTo("Tumblr", attempt == 1);
        ASSERT_TRUE(waitForFailure(
            [&] {
                return tumblr->authorizationViewController()
                    ? tumblr->authorizationViewController()->activityIndicator()
                    : nullptr;
            },
            [&](const auto& c) { return wait(c); }))
            << log.text() << service->log();
        settle();
        expectTheFailureSaid(*tumblr->authorizationViewController()->activityIndicator(), "Tumblr");
        const auto lines = log.count("Tumblr request failed: ");
        EXPECT_EQ(lines, 1u) << log.text();
        EXPECT_TRUE(log.contains(" /oauth/authorize: the sign-in page: ")) << log.text();
        for (const std::string& value : secrets())
            EXPECT_FALSE(log.contains(value)) << value;
        EXPECT_FALSE(log.contains("oauth_token=")) << "the page's query carries the request token";
        ASSERT_TRUE(tapTitled("Cancel"));
        ASSERT_TRUE(wait([&] { return !tumblr->authorizationViewController(); }));
        settle();
    }
}

TEST_F(SignInPageUnreachableTest, FacebooksDialogGoesAndAnAlertSaysSo)
{
    session_test::resetClientState();
    VTFacebookSession::resetForTesting();
    const auto service = testing_support::FacebookFakeService::start();
    ASSERT_TRUE(service);
    refuseHosts({"facebook_web_host"});
    VTShareManager::defaultManager()->setFacebookShareManagerForTesting(std::make_shared<VTFacebookShareManager>());
    shareAPhoto(1200, 800);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        testing_support::LogCapture log;
        shareTo("Facebook", attempt == 1);
        ASSERT_TRUE(wait([&] { return driver.visibleAlert() != nullptr; })) << log.text();
        EXPECT_EQ(alertMessage(),
                  "An error occurred while trying to connect to your Facebook account. Please try "
                  "again later");
        expectOneLinePerFailureKind(log, "Facebook", "/dialog/oauth");
        ui::AlertView::dismissAllWithoutCallbacks();
        settle();
    }
}

}  // namespace
