#include "ServiceTestSupport.h"

#include "ShareManager/tumblr/TumblrAuthorizationViewController.h"

#include "support/LogCapture.h"
#include "support/loopback/TumblrFakeService.h"

#include "uikit/Application.h"
#include "uikit/NavigationController.h"

#include <gtest/gtest.h>

namespace {

// The screen's navigation rules, asked directly: no page is loaded.
class TumblrAuthorizationScreenTest : public share_services_test::ServiceScreenTest {
protected:
    void SetUp() override
    {
        ServiceScreenTest::SetUp();
        screen = std::make_shared<TumblrAuthorizationViewController>();
        screen->setCallbackScheme("kestrova-tumblr");
        screen->setCloseBlock([this] { ++closes; });
        show(std::make_shared<ui::NavigationController>(screen));
        ui::Application& app = ui::Application::sharedApplication();
        for (const char* scheme : {"kestrova-tumblr", "mailto"})
            app.registerURLScheme(scheme, [this, scheme](const std::string& url) {
                opened.push_back(std::string(scheme) + " " + url);
                return true;
            });
    }
    void TearDown() override
    {
        for (const char* scheme : {"kestrova-tumblr", "mailto"})
            ui::Application::sharedApplication().unregisterURLScheme(scheme);
        ServiceScreenTest::TearDown();
    }

    std::shared_ptr<TumblrAuthorizationViewController> screen;
    std::vector<std::string> opened;
    int closes = 0;
};

TEST_F(TumblrAuthorizationScreenTest, OnlyTheCallbackIsHandedOverAndOtherOpenableSchemesAreRefused)
{
    const struct {
        const char* url;
        bool loads;
        bool handedOver;
    } cases[] = {
        {"https://127.0.0.1/oauth/authorize?oauth_token=secret-token", true, false},
        {"http://127.0.0.1/login", true, false},
        {"kestrova-tumblr://oauth?oauth_token=t&oauth_verifier=secret-verifier", false, true},
        {"mailto:someone@kestrova.test", false, false},
        {"nobody-handles-this://x", true, false},
    };
    testing_support::LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        closes = 0;
        const bool loads = screen->webViewShouldStartLoadWithRequest(
            *screen->webView(), net::URLRequest(*fnd::URL::parse(c.url)), ui::WebViewNavigationType::Other);
        settle();
        EXPECT_EQ(loads, c.loads);
        EXPECT_EQ(opened,
                  c.handedOver ? std::vector<std::string>{std::string("kestrova-tumblr ") + c.url}
                               : std::vector<std::string>{});
        EXPECT_EQ(closes, c.handedOver ? 1 : 0);
    }
    EXPECT_FALSE(log.contains("secret-")) << log.text();
    EXPECT_FALSE(log.contains("?")) << log.text();
}

TEST_F(TumblrAuthorizationScreenTest, TheScreenIsLandscapeOnABlackBarAndCancelClosesItOnce)
{
    auto* navigation = screen->navigationController();
    ASSERT_TRUE(navigation);
    EXPECT_EQ(screen->title(), "Tumblr Authorization");
    EXPECT_EQ(navigation->navigationBar()->barStyle(), ui::BarStyle::Black);
    EXPECT_TRUE(screen->webView()->scalesPageToFit());
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
    ASSERT_TRUE(tapTitled("Cancel"));
    settle();
    EXPECT_EQ(closes, 1);
}

// A page that never answers, stopped by Cancel.
class TumblrAuthorizationCancelTest : public TumblrAuthorizationScreenTest {};

TEST_F(TumblrAuthorizationCancelTest, CancelStopsAStalledLoadAndClosesOnce)
{
    const auto service = testing_support::TumblrFakeService::start();
    service->failNextCall("stall", "/oauth/authorize");
    screen->webView()->loadRequest(
        net::URLRequest(*fnd::URL::parse("http://" + service->host() + "/oauth/authorize?oauth_token=t")));
    ASSERT_TRUE(waitFor([&] { return !service->requestsTo("/oauth/authorize").empty(); })) << service->log();
    ASSERT_TRUE(screen->webView()->isLoading());

    testing_support::LogCapture log;
    ASSERT_TRUE(tapTitled("Cancel"));
    EXPECT_EQ(closes, 1);
    // The load ends as stopped (-999), which is no failure, not by WebKit's
    // own time limit (-1001), which would be logged as one.
    ASSERT_TRUE(waitFor([&] { return !screen->webView()->isLoading(); })) << log.text();
    // Stopped, it is no failure: nothing said, nothing logged (WebKit's own
    // time limit, -1001, would be).
    EXPECT_FALSE(log.contains("request failed")) << log.text();
    EXPECT_FALSE(screen->activityIndicator()->isShowingFailure());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(screen->webView()->alpha(), 0) << "the page never showed";
}

// The service's page, which allows at once and sends the browser to the callback.
class TumblrAuthorizationSignInTest : public TumblrAuthorizationScreenTest {};

TEST_F(TumblrAuthorizationSignInTest, TheCallbackItTakesItselfIsNoFailedLoad)
{
    const auto service = testing_support::TumblrFakeService::start();
    testing_support::LogCapture log;
    screen->webView()->loadRequest(
        net::URLRequest(*fnd::URL::parse("http://" + service->host() + "/oauth/authorize?oauth_token=rq-tok-41")));
    ASSERT_TRUE(waitFor([&] { return closes == 1; })) << service->log() << log.text();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].rfind("kestrova-tumblr kestrova-tumblr://oauth?", 0), 0u) << opened[0];
    // The redirect the screen refused ends the page's load (frame load
    // interrupted): the sign-in went well, and nothing says it failed. A
    // sign-in that went well writes no line at all.
    ASSERT_TRUE(waitFor([&] { return !screen->webView()->isLoading(); })) << log.text();
    settle();
    EXPECT_TRUE(log.lines().empty()) << log.text();
}

}  // namespace
