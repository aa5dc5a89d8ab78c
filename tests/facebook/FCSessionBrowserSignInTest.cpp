#include "FCSignInTestSupport.h"

#include "support/loopback/FacebookFakeService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace session_test;
using namespace signin_test;
using testing_support::FacebookFakeService;

constexpr const char* kBrowserWebHost = "127.0.0.1";
constexpr const char* kBrowserDialogPath = "/dialog/oauth";

// Browser sign-ins against the fake service: the fake browser loads the
// dialog endpoint and hands the redirect to the application's scheme back to
// the session. Real transfers, so real time.
class FCSessionBrowserSignInTest : public testing::Test {
protected:
    void SetUp() override
    {
        resetClientState();
        FCSession::setDefaultAppID(FacebookFakeService::kAppID);
        service = FacebookFakeService::start();
        ASSERT_NE(service, nullptr);
    }
    void TearDown() override
    {
        service.reset();
        resetClientState();
    }
    // Opens with `behavior` and waits until the handler has heard.
    std::shared_ptr<FCSession> signIn(const HandlerLog& log, FCSessionLoginBehavior behavior)
    {
        auto session = FCSession::initWithPermissions({"user_photos"});
        browser.loadAndAnswer(session);
        session->openWithBehavior(behavior, log.handler());
        EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return !log.calls->empty(); }, 30)) << service->log();
        return session;
    }

    std::unique_ptr<FacebookFakeService> service;
    FakeBrowser browser;
};

TEST_F(FCSessionBrowserSignInTest, TheBrowsersReplyOpensTheSession)
{
    HandlerLog log;
    const fnd::Date before = fnd::Date::now();
    auto session = signIn(log, FCSessionLoginBehaviorWithNoFallbackToWebView);
    ASSERT_EQ(log.states(), std::vector<FCSessionState>{FCSessionStateOpen});
    EXPECT_EQ(browser.handled(), std::vector<bool>{true});
    EXPECT_EQ(session->accessToken(), "T2");
    EXPECT_EQ(session->loginType(), FCSessionLoginTypeBrowser);
    EXPECT_TRUE(session->isFacebookLoginToken());
    EXPECT_GE(session->expirationDate()->timeIntervalSince(before), 5183999);

    const auto requests = service->requestsTo(kBrowserWebHost, kBrowserDialogPath);
    ASSERT_EQ(requests.size(), 1u);
    const std::vector<std::pair<std::string, std::string>> query{
        {"client_id", FacebookFakeService::kAppID},
        {"type", "user_agent"},
        {"redirect_uri", std::string("fb") + FacebookFakeService::kAppID + "://authorize"},
        {"display", "touch"},
        {"sdk", "ios"},
        {"scope", "user_photos"}};
    EXPECT_EQ(requests[0].query, query);
}

TEST_F(FCSessionBrowserSignInTest, TheServicesRefusalsEndTheLogin)
{
    const std::string base = std::string("fb") + FacebookFakeService::kAppID + "://authorize";
    struct Case {
        std::string redirect;
        std::string reason;
    };
    const std::vector<Case> cases{{base + "?error=service_disabled", std::string(FCErrorLoginNotCancelled)},
                                  {base + "#error=access_denied&error_code=200", "access_denied"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.redirect);
        service->script(kBrowserWebHost, kBrowserDialogPath, {.redirect = c.redirect});
        HandlerLog log;
        auto session = signIn(log, FCSessionLoginBehaviorWithNoFallbackToWebView);
        ASSERT_EQ(log.states(), std::vector<FCSessionState>{FCSessionStateClosedLoginFailed});
        EXPECT_EQ((*log.calls)[0].error->userInfo[FCErrorLoginFailedReason].string(), c.reason);
    }
}

TEST_F(FCSessionBrowserSignInTest, TheApplicationSendingTheUserToTheBrowserEndsInTheBrowser)
{
    FakeFacebookApplication application;
    HandlerLog log;
    auto session = FCSession::initWithPermissions({"user_photos"});
    application.answerWith(session->appBaseUrl() + "#error=service_disabled_use_browser", session);
    browser.loadAndAnswer(session);
    session->openWithBehavior(FCSessionLoginBehaviorWithFallbackToWebView, log.handler());
    EXPECT_EQ(session->loginTypeOfPendingOpenUrlCallback(), FCSessionLoginTypeFacebookApplication);
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !log.calls->empty(); }, 30)) << service->log();
    EXPECT_EQ(application.opened().size(), 1u);
    EXPECT_EQ(application.handled(), std::vector<bool>{true});
    EXPECT_EQ(log.states(), std::vector<FCSessionState>{FCSessionStateOpen});
    EXPECT_EQ(session->loginType(), FCSessionLoginTypeBrowser);
    EXPECT_EQ(session->accessToken(), "T2");
    EXPECT_FALSE(session->loginDialog());
}

}  // namespace
