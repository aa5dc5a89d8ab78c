#include "FCDialogTestSupport.h"

#include "support/LogCapture.h"
#include "support/RealTimeWait.h"
#include "support/loopback/FacebookFakeService.h"

#include "uikit/Button.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using fc_dialog_test::loginPage;
using fc_dialog_test::RecordingLoginDelegate;
using testing_support::FacebookFakeService;
using Strings = std::vector<std::string>;

constexpr const char* kWebHost = "127.0.0.1";
constexpr const char* kDialogPath = "/dialog/oauth";
constexpr const char* kSubmitPath = "/login/submit";

// A login dialog on the fake's login page, over the headless window; the
// page loads for real, so waits are in real time.
class FCLoginDialogPageTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        service = FacebookFakeService::start();
        ASSERT_NE(service, nullptr);
        driver.window();
    }
    void showDialog()
    {
        const FCDialog::Params params{{"client_id", FacebookFakeService::kAppID},
                                      {"type", "user_agent"},
                                      {"redirect_uri", "fbconnect://success"},
                                      {"display", "touch"},
                                      {"sdk", "ios"}};
        dialog = std::make_shared<FCLoginDialog>(service->url(kWebHost, kDialogPath), params, session);
        dialog->show();
    }
    // Turns the main loop and the driver's clock until the condition holds.
    bool waitFor(const std::function<bool()>& condition, double seconds = 30)
    {
        return testing_support::waitInRealTime(driver, condition, seconds);
    }
    bool pageLoaded()
    {
        return !dialog->webView().isLoading() &&
            dialog->webView().stringByEvaluatingJavaScriptFromString("document.readyState") == "complete";
    }

    std::unique_ptr<FacebookFakeService> service;
    std::shared_ptr<RecordingLoginDelegate> session = std::make_shared<RecordingLoginDelegate>();
    std::shared_ptr<FCLoginDialog> dialog;
};

TEST_F(FCLoginDialogPageTest, ApprovingOnThePageLogsIn)
{
    testing_support::LogCapture log;
    service->script(kWebHost, kDialogPath, {.contentType = "text/html", .body = loginPage()});
    // A cookie the page sets travels in the header.
    service->script(kWebHost, kSubmitPath,
                    {.redirect = "fbconnect://success#access_token=PAGE-TOKEN-7&expires_in=3600"});
    showDialog();
    ASSERT_TRUE(waitFor([&] { return pageLoaded(); })) << service->log();
    // The page is told the window's landscape side once it has loaded.
    ASSERT_TRUE(waitFor([&] {
        return dialog->webView().stringByEvaluatingJavaScriptFromString("document.body.getAttribute('orientation')") ==
            "90";
    }));

    ASSERT_TRUE(fc_dialog_test::tapPageElement(driver, dialog->webView(), "approve"));
    ASSERT_TRUE(waitFor([&] { return !session->messages.empty(); })) << service->log();
    EXPECT_EQ(session->messages, Strings{"login PAGE-TOKEN-7"});
    EXPECT_GT(session->expiry.timeIntervalSinceReferenceDate(),
              fnd::Date::now().addingTimeInterval(3500).timeIntervalSinceReferenceDate());

    const auto pages = service->requestsTo(kWebHost, kDialogPath);
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<std::pair<std::string, std::string>> query{{"client_id", FacebookFakeService::kAppID},
                                                                 {"display", "touch"},
                                                                 {"redirect_uri", "fbconnect://success"},
                                                                 {"sdk", "ios"},
                                                                 {"type", "user_agent"}};
    EXPECT_EQ(pages[0].query, query);
    EXPECT_EQ(service->hitCount(kWebHost, kSubmitPath), 1);
    EXPECT_FALSE(log.contains("PAGE-TOKEN-7")) << log.text();
    waitFor([&] { return dialog->window() == nullptr; }, 5);
    EXPECT_EQ(dialog->window(), nullptr);
}

class FCLoginDialogDroppedPageTest : public FCLoginDialogPageTest {};

TEST_F(FCLoginDialogDroppedPageTest, AConnectionDroppedByTheServiceFailsTheLogin)
{
    service->script(kWebHost, kDialogPath, {.drop = true});
    showDialog();
    ASSERT_TRUE(waitFor([&] { return !session->messages.empty(); })) << service->log();
    EXPECT_EQ(session->messages, Strings{"notLogin failed"});
    waitFor([&] { return dialog->window() == nullptr; }, 5);
    EXPECT_EQ(dialog->window(), nullptr);
}

class FCLoginDialogHeldPageTest : public FCLoginDialogPageTest {};

TEST_F(FCLoginDialogHeldPageTest, TheCloseButtonWhileThePageWaitsEndsTheLoginOnce)
{
    // Released, the page fails: a dialog still listening would report a second ending.
    service->script(kWebHost, kDialogPath, {.hold = true, .drop = true});
    showDialog();
    ASSERT_TRUE(waitFor([&] { return service->heldReplies(kWebHost, kDialogPath) == 1; })) << service->log();
    driver.finishAnimations();
    ASSERT_TRUE(driver.tap(&dialog->closeButton()));
    service->releaseReplies(kWebHost, kDialogPath);
    // Long enough for the released page to finish or fail, were anyone still listening.
    waitFor([] { return false; }, 3);
    EXPECT_EQ(session->messages, Strings{"notLogin cancelled"});
    EXPECT_EQ(dialog->window(), nullptr);
}

}  // namespace
