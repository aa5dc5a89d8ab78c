#include "FCDialogTestSupport.h"
#include "FCSessionTestSupport.h"

#include "support/RealTimeWait.h"
#include "support/loopback/FacebookFakeService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace session_test;
using testing_support::FacebookFakeService;

constexpr const char* kLoginWebHost = FacebookFakeService::kWebHostName;
constexpr const char* kDialogPath = FacebookFakeService::kLoginDialogPath;
constexpr const char* kSubmitPath = FacebookFakeService::kLoginSubmitPath;

// A whole sign-in through the login dialog: the fake's own login page, which
// refuses a query the service would refuse, loads in the dialog's web view
// and the test taps "approve" on it.
class FCLoginDialogSignInEndToEndTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        resetClientState();
        FCSession::setDefaultAppID(FacebookFakeService::kAppID);
        service = FacebookFakeService::start();
        ASSERT_NE(service, nullptr);
        driver.window();
    }
    void TearDown() override
    {
        service.reset();
        resetClientState();
    }
    bool waitFor(const std::function<bool()>& condition, double seconds = 30)
    {
        return testing_support::waitInRealTime(driver, condition, seconds);
    }

    std::unique_ptr<FacebookFakeService> service;
};

TEST_F(FCLoginDialogSignInEndToEndTest, ApprovingInTheDialogOpensTheSessionAndCachesTheToken)
{
    HandlerLog log;
    auto session = FCSession::initWithPermissions({"user_photos"});
    session->openWithBehavior(FCSessionLoginBehaviorForcingWebView, log.handler());
    const std::shared_ptr<FCLoginDialog> dialog = session->loginDialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitFor([&] {
        return !dialog->webView().isLoading() &&
            dialog->webView().stringByEvaluatingJavaScriptFromString("document.readyState") == "complete";
    })) << service->log();
    ASSERT_TRUE(fc_dialog_test::tapPageElement(driver, dialog->webView(), "approve"))
        << dialog->webView().stringByEvaluatingJavaScriptFromString("document.body.innerText");
    ASSERT_TRUE(waitFor([&] { return !log.calls->empty(); })) << service->log();

    EXPECT_EQ(log.states(), std::vector<FCSessionState>{FCSessionStateOpen});
    EXPECT_EQ(session->accessToken(), FacebookFakeService::kDialogToken);
    EXPECT_EQ(session->loginType(), FCSessionLoginTypeLoginDialog);
    EXPECT_FALSE(session->isFacebookLoginToken());
    const fnd::Value cached = FCSessionTokenCachingStrategy().fetchTokenInformation();
    EXPECT_EQ(cached[FCTokenInformationTokenKey].string(), FacebookFakeService::kDialogToken);
    ASSERT_TRUE(cached[FCTokenInformationExpirationDateKey].isDate());
    // The form's expiry, counted from about now.
    const double expiresIn = cached[FCTokenInformationExpirationDateKey].date().timeIntervalSince(fnd::Date::now());
    EXPECT_GT(expiresIn, FacebookFakeService::kDialogExpiresIn - 600);
    EXPECT_LE(expiresIn, FacebookFakeService::kDialogExpiresIn);
    EXPECT_TRUE(cached[FCTokenInformationRefreshDateKey].isDate());
    EXPECT_FALSE(cached.contains(FCTokenInformationIsFacebookLoginKey));
    EXPECT_EQ(cached[FCTokenInformationLoginTypeLoginKey].integerValue(), FCSessionLoginTypeLoginDialog);
    EXPECT_EQ(cached[FCTokenInformationPermissionsKey], fnd::Value(fnd::Value::Array{"user_photos"}));

    const auto pages = service->requestsTo(kLoginWebHost, kDialogPath);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].status, 200);  // the session's query passed the page's check
    EXPECT_EQ(service->hitCount(kLoginWebHost, kSubmitPath), 1);
    waitFor([&] { return dialog->window() == nullptr; }, 5);
    EXPECT_EQ(dialog->window(), nullptr);
}

}  // namespace
