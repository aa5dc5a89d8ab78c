// Each web service down while the editor runs, reached as the user reaches
// it (Share, then the service's button, then its first control): the user
// hears it within the request's time-out, the control works again (a second
// try meets the same answer), and the log has one line per failure kind with
// the host, the path and the cause, and no secret. The sign-in pages, which
// make web views, are in SignInPageUnreachableTest (release stage only); the
// promotion client's News, which connects at the launch, is in
// test_promoboard_webview's PromotionUnreachableTest.

#include "UnreachableServiceTest.h"

#include "ShareManager/facebook/VTFacebookShareManager.h"
#include "ShareManager/flickr/VTFlickrShareManager.h"
#include "ShareManager/tumblr/VTTumblrShareManager.h"
#include "ShareManager/twitter/VTTwitterShareManager.h"

#include "facebook/FCSessionTestSupport.h"

#include "support/loopback/FacebookFakeService.h"
#include "support/loopback/FlickrFakeService.h"
#include "support/loopback/PostcardFakeService.h"
#include "support/loopback/TumblrFakeService.h"
#include "support/loopback/TwitterFakeService.h"

#include "postcard/screens/PCModalManager.h"
#include "postcard/screens/PCPostcardController.h"
#include "postcard/views/PCModalViewControllerPair.h"

#include "facebook/session/FCSessionTokenCachingStrategy.h"
#include "facebook/session/VTFacebookSession.h"

#include "webclient/TwitterAccountKeys.h"

#include "uikit/Device.h"

#include "network/Resolver.h"

#include <atomic>
#include <functional>
#include <memory>

namespace {

using kestrova_test::UnreachableServiceTest;

// Counts the lookups of one port, the refused service's requests, and
// answers them as the lookups it replaced do.
class RequestCounter final : public net::Resolver {
public:
    RequestCounter(std::shared_ptr<net::Resolver> lookups, int port) : lookups_(std::move(lookups)), port_(port) {}
    fnd::Result<std::vector<net::SocketAddress>> resolve(const std::string& host, int port) override
    {
        if (port == port_)
            ++requests;
        return lookups_->resolve(host, port);
    }
    std::atomic<int> requests = 0;

private:
    const std::shared_ptr<net::Resolver> lookups_;
    const int port_;
};

class ServiceUnreachableTest : public UnreachableServiceTest {
protected:
    void SetUp() override
    {
        UnreachableServiceTest::SetUp();
        fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
        for (std::string_view key : kTwitterAccountKeys)
            defaults.removeObjectForKey(key);
        defaults.setBool(false, kShowVorteskaAlert);
        PCModalManager::sharedManager().resetForTesting();
    }
    void TearDown() override
    {
        net::Resolver::setSystemForTesting(nullptr);
        PCModalManager::sharedManager().resetForTesting();
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
        UnreachableServiceTest::TearDown();
        VTShareManager::defaultManager()->setFacebookShareManagerForTesting(nullptr);
        VTFacebookSession::resetForTesting();
        session_test::resetClientState();
    }

    // The alert's title and message, once one is up (or after `seconds`).
    std::string waitForAlert(double seconds = 30)
    {
        waitInRealTime([&] { return driver.visibleAlert() != nullptr; }, seconds);
        ui::AlertView* alert = driver.visibleAlert();
        return alert ? alert->title() + " / " + alert->message() : std::string("(no alert)");
    }
    void dismissAlert()
    {
        ui::AlertView::dismissAllWithoutCallbacks();
        settle();
    }
    // Share, then the service's button, with the log of the try.
    void tapShareThen(const std::string& service)
    {
        ASSERT_TRUE(tapTitled("Share"));
        ASSERT_TRUE(tapTitled(service));
    }
    void uploadFromTheCaptionForm()
    {
        ASSERT_TRUE(waitForCaptionForm());
        ASSERT_TRUE(tapTitled("Upload"));
    }
};

constexpr const char* kNetworkError = "Network Error / Please, try again later";

TEST_F(ServiceUnreachableTest, TwitterGetPINSaysSoAndIsUsableAgain)
{
    const auto service = testing_support::TwitterFakeService::start();
    refuseHosts({"twitter_signin_host"});
    shareAPhoto(1200, 800);
    ASSERT_TRUE(tapTitled("Twitter"));
    auto twitter = VTShareManager::defaultManager()->twitterShareManager();
    ASSERT_TRUE(waitInRealTime([&] { return twitter->twitterLoginPopup() && twitter->twitterLoginPopup()->isViewLoaded(); }));
    settle();
    const auto popup = twitter->twitterLoginPopup();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        testing_support::LogCapture log;
        ASSERT_TRUE(popup->getPinButton()->isEnabled());
        driver.tap(popup->getPinButton());
        EXPECT_TRUE(popup->activityIndicator()->isAnimating()) << "busy while Get PIN asks";
        EXPECT_FALSE(popup->getPinButton()->isEnabled());
        EXPECT_EQ(waitForAlert(), kNetworkError);
        EXPECT_FALSE(popup->activityIndicator()->isAnimating());
        EXPECT_TRUE(popup->getPinButton()->isEnabled()) << "usable again";
        expectOneLinePerFailureKind(log, "Twitter", "/oauth/request_token");
        dismissAlert();
    }
}

TEST_F(ServiceUnreachableTest, FlickrUploadSaysSoAndTheShareWorksAgain)
{
    const auto service = testing_support::FlickrFakeService::start();
    refuseHosts({"flickr_rest_endpoint", "flickr_upload_endpoint"});
    // Signed in at an earlier launch: the first request is the upload.
    fnd::UserDefaults::standard().setObject(fnd::Value("signed-in-token"), kFlickrAuthTokenKey);
    fnd::UserDefaults::standard().setObject(fnd::Value("kestrova_fan"), kFlickrUserNameKey);
    shareAPhoto(1200, 800);
    ASSERT_TRUE(tapTitled("Flickr"));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        if (attempt == 2)
            tapShareThen("Flickr");
        testing_support::LogCapture log;
        uploadFromTheCaptionForm();
        EXPECT_EQ(waitForAlert(), kNetworkError);
        EXPECT_FALSE(VTShareManager::defaultManager()->hasWaitingAlert());
        expectOneLinePerFailureKind(log, "Flickr", "/services/upload");
        EXPECT_FALSE(log.contains("signed-in-token"));
        dismissAlert();
    }
}

TEST_F(ServiceUnreachableTest, TumblrSignInSaysSoAndTheShareWorksAgain)
{
    const auto service = testing_support::TumblrFakeService::start();
    refuseHosts({"tumblr_web_host", "tumblr_api_host"});
    shareAPhoto(1200, 800);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        testing_support::LogCapture log;
        if (attempt == 1) {
            ASSERT_TRUE(tapTitled("Tumblr"));
        } else {
            tapShareThen("Tumblr");
        }
        EXPECT_EQ(waitForAlert(), kNetworkError);
        EXPECT_FALSE(VTShareManager::defaultManager()->tumblrShareManager()->authorizationViewController())
            << "no sign-in page for a service that cannot be reached";
        expectOneLinePerFailureKind(log, "Tumblr", "/oauth/request_token");
        dismissAlert();
    }
}

TEST_F(ServiceUnreachableTest, FacebookShareSaysSoAndWorksAgain)
{
    session_test::resetClientState();
    VTFacebookSession::resetForTesting();
    const auto service = testing_support::FacebookFakeService::start();
    ASSERT_TRUE(service);
    refuseHosts({"facebook_graph_host", "facebook_rest_host"});
    // Signed in at an earlier launch: the first request asks who the user is.
    ASSERT_TRUE(FCSessionTokenCachingStrategy().cacheTokenInformation(
        session_test::cachedToken(VTFacebookSession::defaultPermissions())));
    VTShareManager::defaultManager()->setFacebookShareManagerForTesting(std::make_shared<VTFacebookShareManager>());
    shareAPhoto(1200, 800);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        testing_support::LogCapture log;
        if (attempt == 1) {
            ASSERT_TRUE(tapTitled("Facebook"));
        } else {
            tapShareThen("Facebook");
        }
        EXPECT_EQ(waitForAlert(), "Error / An error occurred while trying to connect to your Facebook account. Please "
                                  "try again later");
        EXPECT_FALSE(captionForm()) << "no caption form for a share that cannot go out";
        expectOneLinePerFailureKind(log, "Facebook", "/me");
        dismissAlert();
    }
}

// The postcard service down: said on the first screen, where the client
// first needs it, and the client asks it again only now and then.
TEST_F(ServiceUnreachableTest, PostcardSaysTheServiceCannotBeReachedAtOnceAndAsksSeldom)
{
    const auto service = testing_support::PostcardFakeService::start();
    refuseHosts({"postcard_api_host", "postcard_analytics_url"});
    auto counter = std::make_shared<RequestCounter>(net::Resolver::system(), refusing.port());
    net::Resolver::setSystemForTesting(counter);
    testing_support::LogCapture log;
    shareAPhoto(1200, 800);
    ASSERT_TRUE(tapTitled("Postcard"));

    // Thirty seconds on the loop's clock, the requests answered in real time.
    const double start = driver.now();
    std::string alert;
    while (driver.now() - start < 30) {
        fnd::RunLoop::main().runOnce(0.01);
        driver.advance(1.0 / 30);
        if (alert.empty() && driver.visibleAlert())
            alert = driver.visibleAlert()->title() + " / " + driver.visibleAlert()->message();
    }
    EXPECT_EQ(alert, "We're Sorry / The postcard service cannot be reached. Please check your connection and try "
                     "again later.");
    // Before any screen but the first: nothing was asked of the user yet.
    auto* client = dynamic_cast<PCPostcardController*>(
        PCModalManager::sharedManager()._modalViewPairs().empty()
            ? nullptr
            : PCModalManager::sharedManager()._modalViewPairs()[0]->presentedViewController.get());
    ASSERT_TRUE(client);
    EXPECT_EQ(client->viewControllers().size(), 1u) << "the landing screen";
    // The account, the countries, four hellos and the usage events, those
    // retried at 1, 2, 4, 8 and 16 s: not one every few hundred milliseconds.
    EXPECT_LE(counter->requests.load(), 15) << log.text();
    EXPECT_GE(counter->requests.load(), 6) << "the account, the countries and four hellos at least";
    expectOneLinePerFailureKind(log, "Postcard", "/hello");
    dismissAlert();

    // Cancel leaves the client; the chooser's Postcard opens it again.
    ASSERT_TRUE(tapTitled("Cancel"));
    ASSERT_TRUE(waitInRealTime([] { return PCModalManager::sharedManager()._modalViewPairs().empty(); }));
    settle();
    tapShareThen("Postcard");
    EXPECT_EQ(waitForAlert(), alert);
}

}  // namespace
