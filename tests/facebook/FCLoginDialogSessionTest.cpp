#include "FCSignInTestSupport.h"

#include "facebook/core/FCHostSettings.h"

#include "support/LogCapture.h"
#include "support/ScreenTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace session_test;
using namespace signin_test;
using testing_support::LogCapture;

// Sign-ins that end in the login dialog over the headless window. Its page
// is never loaded to the end here: the dialog's callbacks are fed to it as
// its web view would, before the main loop turns.
class FCLoginDialogSessionTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        resetClientState();
        FCSession::setDefaultAppID(kAppID);
        driver.window();
    }
    void TearDown() override { resetClientState(); }

    std::shared_ptr<FCSession>
    dialogLogin(const HandlerLog& log, FCSessionLoginBehavior behavior = FCSessionLoginBehaviorWithFallbackToWebView,
                std::optional<std::string> suffix = std::nullopt)
    {
        auto session = FCSession::initWithAppID(kAppID, {"user_photos", "user_likes"}, std::move(suffix), nullptr);
        session->openWithBehavior(behavior, log.handler());
        EXPECT_EQ(session->state(), FCSessionStateCreatedOpening);
        EXPECT_TRUE(session->loginDialog());
        return session;
    }
    // What the web view asks before loading `address`.
    static bool navigate(FCLoginDialog& dialog, const std::string& address)
    {
        return dialog.webViewShouldStartLoadWithRequest(dialog.webView(), net::URLRequest(*fnd::URL::parse(address)),
                                                        ui::WebViewNavigationType::Other);
    }
    bool onScreen(const std::shared_ptr<FCLoginDialog>& dialog)
    {
        driver.finishAnimations();
        return dialog->window() != nullptr;
    }
};

TEST_F(FCLoginDialogSessionTest, WithNothingToOpenTheDialogShowsTheLoginPage)
{
    for (FCSessionLoginBehavior behavior :
         {FCSessionLoginBehaviorWithFallbackToWebView, FCSessionLoginBehaviorForcingWebView}) {
        SCOPED_TRACE(behavior);
        HandlerLog log;
        auto session = dialogLogin(log, behavior, std::string("free"));
        const std::shared_ptr<FCLoginDialog> dialog = session->loginDialog();
        EXPECT_EQ(dialog->serverURL(), FCHostSettings::httpsURL(FCHostSettings::webHost(), "/dialog/oauth"));
        // The browser's attempt changed none of the dialog's parameters.
        EXPECT_EQ(dialog->params(),
                  (FCDialog::Params{{"client_id", kAppID},
                                    {"type", "user_agent"},
                                    {"redirect_uri", "fbconnect://success"},
                                    {"display", "touch"},
                                    {"sdk", "ios"},
                                    {"scope", "user_photos,user_likes"},
                                    {"local_client_id", "free"}}));
        EXPECT_EQ(session->loginTypeOfPendingOpenUrlCallback(), FCSessionLoginTypeNone);
        EXPECT_TRUE(onScreen(dialog));
        EXPECT_TRUE(log.calls->empty());
        session->close();
    }
}

TEST_F(FCLoginDialogSessionTest, TheDialogsTokenOpensTheSession)
{
    enableEveryLoggingBehaviorButAccessTokens();
    LogCapture lines;
    HandlerLog log;
    auto session = dialogLogin(log);
    const std::shared_ptr<FCLoginDialog> dialog = session->loginDialog();
    const fnd::Date before = fnd::Date::now();
    EXPECT_FALSE(navigate(*dialog, "fbconnect://success#access_token=SECRET-DIALOG-TOKEN&expires_in=3600"));
    ASSERT_EQ(log.states(), std::vector<FCSessionState>{FCSessionStateOpen});
    EXPECT_FALSE((*log.calls)[0].error);
    EXPECT_EQ(session->accessToken(), "SECRET-DIALOG-TOKEN");
    EXPECT_EQ(session->loginType(), FCSessionLoginTypeLoginDialog);
    EXPECT_FALSE(session->isFacebookLoginToken());
    EXPECT_GE(*session->refreshDate(), before);
    EXPECT_FALSE(session->loginDialog());
    FCSessionTokenCachingStrategy cache;
    EXPECT_EQ(cache.fetchTokenInformation()[FCTokenInformationTokenKey].string(), "SECRET-DIALOG-TOKEN");
    EXPECT_EQ(cache.fetchTokenInformation()[FCTokenInformationLoginTypeLoginKey].integerValue(),
              FCSessionLoginTypeLoginDialog);
    EXPECT_FALSE(onScreen(dialog));
    EXPECT_FALSE(lines.lines().empty());
    EXPECT_FALSE(lines.contains("SECRET-DIALOG-TOKEN")) << lines.text();
}

TEST_F(FCLoginDialogSessionTest, EveryOtherEndingOfTheDialogFailsTheLogin)
{
    struct Case {
        const char* name;
        std::function<void(FCLoginDialog&)> end;
        std::string_view reason;
    };
    const std::vector<Case> cases{
        {"close button", [](FCLoginDialog& dialog) { dialog.cancel(); }, FCInlineLoginCancelled},
        {"cancel callback", [](FCLoginDialog& dialog) { navigate(dialog, "fbconnect://cancel"); },
         FCInlineLoginCancelled},
        {"error callback",
         [](FCLoginDialog& dialog) { navigate(dialog, "fbconnect://cancel?error_code=190&error_msg=expired"); },
         FCErrorLoginNotCancelled},
        {"failed load",
         [](FCLoginDialog& dialog) {
             dialog.webViewDidFailLoadWithError(dialog.webView(),
                                                fnd::Error::make("NSURLErrorDomain", -1004, "could not connect"));
         },
         FCErrorLoginNotCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandlerLog log;
        auto session = dialogLogin(log);
        const std::shared_ptr<FCLoginDialog> dialog = session->loginDialog();
        c.end(*dialog);
        ASSERT_EQ(log.states(), std::vector<FCSessionState>{FCSessionStateClosedLoginFailed});
        EXPECT_EQ(reasonOf((*log.calls)[0].error), c.reason);
        EXPECT_FALSE(session->loginDialog());
        EXPECT_FALSE(onScreen(dialog));
    }
}

TEST_F(FCLoginDialogSessionTest, ASessionClosedWhileItsDialogShowsTakesItOffTheWindow)
{
    HandlerLog log;
    auto session = dialogLogin(log);
    const std::shared_ptr<FCLoginDialog> dialog = session->loginDialog();
    ASSERT_TRUE(onScreen(dialog));
    // Replacing the active session closes it, as a second sign-in does.
    FCSession::setActiveSession(session);
    FCSession::setActiveSession(FCSession::init());
    EXPECT_EQ(log.states(), std::vector<FCSessionState>{FCSessionStateClosedLoginFailed});
    EXPECT_FALSE(session->loginDialog());
    EXPECT_FALSE(onScreen(dialog));
    // What the page might still send reaches nobody.
    EXPECT_FALSE(navigate(*dialog, "fbconnect://success#access_token=LATE"));
    EXPECT_EQ(log.calls->size(), 1u);
    EXPECT_EQ(session->accessToken(), "");
}

TEST_F(FCLoginDialogSessionTest, AURLReplyDuringADialogLoginIsRefused)
{
    HandlerLog log;
    auto session = dialogLogin(log);
    LogCapture lines;
    EXPECT_FALSE(session->handleOpenURL(session->appBaseUrl() + "#access_token=FORGED&expires_in=60"));
    EXPECT_EQ(session->state(), FCSessionStateCreatedOpening);
    EXPECT_EQ(session->accessToken(), "");
    EXPECT_TRUE(log.calls->empty());
    EXPECT_TRUE(lines.contains("FCConditionalLog: refused an unexpected login reply")) << lines.text();
    session->close();
}

TEST_F(FCLoginDialogSessionTest, WithoutASystemAccountTheDialogComesUp)
{
    InstalledAccountStore installed(refusedWith(svc::ACErrorAccountNotFound));
    HandlerLog log;
    auto session = FCSession::initWithPermissions({"user_photos"});
    session->openWithBehavior(FCSessionLoginBehaviorUseSystemAccountIfPresent, log.handler());
    EXPECT_FALSE(session->loginDialog());
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return session->loginDialog() != nullptr; }, 10));
    EXPECT_EQ(session->state(), FCSessionStateCreatedOpening);
    EXPECT_EQ(installed.store->requests().size(), 1u);
    EXPECT_TRUE(log.calls->empty());
    session->close();
}

}  // namespace
