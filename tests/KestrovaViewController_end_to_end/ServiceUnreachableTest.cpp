// Each web service down while the editor runs, reached as the user reaches
// it (Share, then the service's button, then its first control): the user
// hears it within the request's time-out, the control works again (a second
// try meets the same answer), and the log has one line per failure kind with
// the host, the path and the cause, and no secret. The sign-in pages, which
// make web views, are in SignInPageUnreachableTest. The promotion client,
// which connects at the launch, is reached by the toolbar's News.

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

#include "support/loopback/PromotionFakeService.h"

#include "PromoboardSDK/client/PMPBEventTracker.h"
#include "PromoboardSDK/panel/PMPromoBoardNotificationView.h"
#include "PromoboardSDK/service/PMSDKWebService.h"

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
        if (launched) {
            // The promotion client's requests end with the case.
            PMSDKWebService::sharedInstance().endRequests();
            PMPromoBoardSDK::sharedInstance()->resetForTesting();
            PMPBEventTracker::sharedInstance()->resetForTesting();
            PMSDKWebService::sharedInstance().resetForTesting();
            ui::Application::sharedApplication().reset();
        }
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
    // `seconds` on the loop's clock, a frame a turn, the requests answered
    // in real time meanwhile; `eachTurn` runs after every turn.
    void runOnTheLoopsClock(double seconds, const std::function<void()>& eachTurn = {})
    {
        const double start = driver.now();
        while (driver.now() - start < seconds) {
            fnd::RunLoop::main().runOnce(0.01);
            driver.advance(1.0 / 30);
            if (eachTurn)
                eachTurn();
        }
    }
    // Counts from now on the requests to the refusing port.
    std::shared_ptr<RequestCounter> countRequests()
    {
        auto counter = std::make_shared<RequestCounter>(net::Resolver::system(), refusing.port());
        net::Resolver::setSystemForTesting(counter);
        return counter;
    }

    bool launched = false;
};

// What the Flickr manager says of any call that failed.
constexpr const char* kNetworkError = "Network Error / Please, try again later";
// A sign-in whose service does not answer.
std::string signInUnreachable(const std::string& service)
{
    return service + " Sign-In Failed / " + service +
        " cannot be reached right now. Please check your connection and try again later.";
}

TEST_F(ServiceUnreachableTest, TwitterGetPINSaysSoAndIsUsableAgain)
{
    const auto service = testing_support::TwitterFakeService::start();
    refuseHosts({"twitter_signin_host"});
    shareAPhoto(1200, 800);
    ASSERT_TRUE(tapTitled("Twitter"));
    auto twitter = VTShareManager::defaultManager()->twitterShareManager();
    ASSERT_TRUE(
        waitInRealTime([&] { return twitter->twitterLoginPopup() && twitter->twitterLoginPopup()->isViewLoaded(); }));
    settle();
    const auto popup = twitter->twitterLoginPopup();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        testing_support::LogCapture log;
        ASSERT_TRUE(popup->getPinButton()->isEnabled());
        driver.tap(popup->getPinButton());
        EXPECT_TRUE(popup->activityIndicator()->isAnimating()) << "busy while Get PIN asks";
        EXPECT_FALSE(popup->getPinButton()->isEnabled());
        EXPECT_EQ(waitForAlert(), signInUnreachable("Twitter"));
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
        EXPECT_EQ(waitForAlert(), signInUnreachable("Tumblr"));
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
        EXPECT_EQ(waitForAlert(),
                  "Error / An error occurred while trying to connect to your Facebook account. Please "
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
    const auto counter = countRequests();
    testing_support::LogCapture log;
    shareAPhoto(1200, 800);
    ASSERT_TRUE(tapTitled("Postcard"));

    std::string alert;
    runOnTheLoopsClock(30, [&] {
        if (alert.empty() && driver.visibleAlert())
            alert = driver.visibleAlert()->title() + " / " + driver.visibleAlert()->message();
    });
    EXPECT_EQ(alert,
              "We're Sorry / The postcard service cannot be reached. Please check your connection and try "
              "again later.");
    // Before any screen but the first: nothing was asked of the user yet.
    auto* client = dynamic_cast<PCPostcardController*>(
        PCModalManager::sharedManager()._modalViewPairs().empty()
            ? nullptr
            : PCModalManager::sharedManager()._modalViewPairs()[0]->presentedViewController.get());
    ASSERT_TRUE(client);
    EXPECT_EQ(client->viewControllers().size(), 1u) << "the landing screen";
    // The account, the countries, one hello (a refused one is not asked
    // again) and the usage events, those retried at 1, 2, 4, 8 and 16 s: not
    // one every few hundred milliseconds.
    EXPECT_LE(counter->requests.load(), 13) << log.text();
    EXPECT_GE(counter->requests.load(), 3) << "the account, the countries and the hello at least";
    expectOneLinePerFailureKind(log, "Postcard", "/hello");
    dismissAlert();

    // Cancel leaves the client; the chooser's Postcard opens it again.
    ASSERT_TRUE(tapTitled("Cancel"));
    ASSERT_TRUE(waitInRealTime([] { return PCModalManager::sharedManager()._modalViewPairs().empty(); }));
    settle();
    tapShareThen("Postcard");
    EXPECT_EQ(waitForAlert(), alert);
}

// The promotion service down from the launch, the network up: the toolbar's
// News says that its service cannot be reached (not that the machine is
// offline), opens no empty panel, and says it again at the next tap; the
// client, retrying its badge flag ever later and only so often, logs each
// request's failure once.
TEST_F(ServiceUnreachableTest, NewsSaysItsServiceCannotBeReachedAndTheClientAsksSeldom)
{
    const std::string key = "0123456789ABCDEF0123456789ABCDEF";
    const auto service = testing_support::PromotionFakeService::start("promotion_api_key = " + key + "\n");
    refuseHosts({"promotion_service_url", "promotion_image_url"});
    PMSDKWebService::sharedInstance().resetForTesting();  // its probe, for these settings
    const auto counter = countRequests();
    testing_support::LogCapture log;
    screen = showMainScreen();
    loadPhoto(*screen, 1200, 800);
    launched = true;
    ASSERT_TRUE(ui::Application::sharedApplication().launch());

    // The first minute: the two flags, the seven pictures, the list and the
    // texts, then the flag again after 8, 16 and 32 s (and a second list,
    // should the launch's two loads not meet); the next refresh is at 120 s.
    // A flag every 8 s would be 25.
    runOnTheLoopsClock(60);
    ASSERT_TRUE(waitInRealTime([] {
        return PMPromoBoardSDK::isInitialized() && PMSDKWebService::serviceUnreachable();
    })) << log.text();
    EXPECT_LE(counter->requests.load(), 16) << log.text();

    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(driver.tap(viewTitled("News")));
        EXPECT_EQ(waitForAlert(), "Error / The News service cannot be reached right now. Please try again later.")
            << log.text();
        EXPECT_EQ(driver.findOfType<PMPromoBoardNotificationView>(), nullptr) << "no panel of old news";
        dismissAlert();
    }
    expectOneLinePerFailureKind(log, "Promotion", "/ws/sdk/generic/v1/notifications.php");
    expectOneLinePerFailureKind(log, "Promotion", "/ws/sdk/generic/v1/push_registration.php");
    EXPECT_FALSE(log.contains(key));
}

}  // namespace
