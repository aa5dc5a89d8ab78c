#include "FCDialogTestSupport.h"

#include "support/LogCapture.h"
#include "support/RealTimeWait.h"
#include "support/loopback/FacebookFakeService.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/Application.h"
#include "uikit/Button.h"

#include "foundation/Date.h"
#include "network/HTTPCookieStorage.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using fc_dialog_test::RecordingLoginDelegate;
using testing_support::FacebookFakeService;
using Strings = std::vector<std::string>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kWebHost = FacebookFakeService::kWebHostName;

// A dialog on one of the fake's pages, over the headless window; the page
// loads for real, so waits are in real time. Each suite loads one page: the
// web view's process is the test process's for its whole life.
class DialogPageTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        service = FacebookFakeService::start();
        ASSERT_NE(service, nullptr);
        driver.window();
    }
    // What the session asks the login page with.
    static FCDialog::Params loginParams()
    {
        return {{"client_id", FacebookFakeService::kAppID},
                {"type", "user_agent"},
                {"redirect_uri", "fbconnect://success"},
                {"display", "touch"},
                {"sdk", "ios"}};
    }
    // Turns the main loop and the driver's clock until the condition holds.
    bool waitFor(const std::function<bool()>& condition, double seconds = 30)
    {
        return testing_support::waitInRealTime(driver, condition, seconds);
    }
    static bool pageLoaded(const FCDialog& dialog)
    {
        return !dialog.webView().isLoading() &&
            dialog.webView().stringByEvaluatingJavaScriptFromString("document.readyState") == "complete";
    }
    static std::string bodyOrientation(const FCDialog& dialog)
    {
        return dialog.webView().stringByEvaluatingJavaScriptFromString("document.body.getAttribute('orientation')");
    }
    std::unique_ptr<FacebookFakeService> service;
};

// A login dialog on one of the fake's pages.
class FCLoginDialogPageTest : public DialogPageTest {
protected:
    void showDialog(const char* path)
    {
        dialog = std::make_shared<FCLoginDialog>(service->url(kWebHost, path), loginParams(), session);
        dialog->show();
    }
    std::optional<std::string> storedLoginCookie() const
    {
        const auto origin = fnd::URL::parse(service->url(kWebHost, "/"));
        for (const net::HTTPCookie& cookie : net::HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(*origin))
            if (cookie.name() == FacebookFakeService::kLoginCookieName)
                return cookie.value();
        return std::nullopt;
    }

    std::shared_ptr<RecordingLoginDelegate> session = std::make_shared<RecordingLoginDelegate>();
    std::shared_ptr<FCLoginDialog> dialog;
};

// The whole login on the fake's page: a tapped link leaves for the browser,
// then "approve" submits the form, whose answer redirects to the callback.
TEST_F(FCLoginDialogPageTest, ApprovingOnThePageLogsIn)
{
    testing_support::LogCapture log;
    Strings opened;
    ui::Application::sharedApplication().registerURLScheme("https", [&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    ASSERT_FALSE(storedLoginCookie());
    showDialog(FacebookFakeService::kLoginDialogPath);
    ASSERT_TRUE(waitFor([&] { return pageLoaded(*dialog); })) << service->log();
    const auto pages = service->requestsTo(kWebHost, FacebookFakeService::kLoginDialogPath);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].status, 200) << "the page refused its query";
    EXPECT_EQ(pages[0].query,
              (Pairs{{"client_id", FacebookFakeService::kAppID},
                     {"display", "touch"},
                     {"redirect_uri", "fbconnect://success"},
                     {"sdk", "ios"},
                     {"type", "user_agent"}}));
    // The page is told the window's landscape side once it has loaded.
    EXPECT_TRUE(waitFor([&] { return bodyOrientation(*dialog) == "90"; })) << bodyOrientation(*dialog);
    // The cookie the page set reaches the application's own storage.
    EXPECT_TRUE(waitFor([&] { return storedLoginCookie().has_value(); }));
    EXPECT_EQ(storedLoginCookie(), FacebookFakeService::kLoginCookieValue);

    ASSERT_TRUE(fc_dialog_test::tapPageElement(driver, dialog->webView(), "elsewhere"));
    ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, Strings{"https://127.0.0.2:" + std::to_string(service->port()) + "/terms"});
    driver.finishAnimations();
    EXPECT_NE(dialog->window(), nullptr) << "the dialog left with the link";
    EXPECT_TRUE(session->messages.empty());

    const fnd::Date before = fnd::Date::now();
    ASSERT_TRUE(fc_dialog_test::tapPageElement(driver, dialog->webView(), "approve"));
    ASSERT_TRUE(waitFor([&] { return !session->messages.empty(); })) << service->log();
    const fnd::Date after = fnd::Date::now();
    EXPECT_EQ(session->messages, Strings{std::string("login ") + FacebookFakeService::kDialogToken});
    EXPECT_GE(session->expiry.timeIntervalSinceReferenceDate(),
              before.addingTimeInterval(FacebookFakeService::kDialogExpiresIn).timeIntervalSinceReferenceDate());
    EXPECT_LE(session->expiry.timeIntervalSinceReferenceDate(),
              after.addingTimeInterval(FacebookFakeService::kDialogExpiresIn).timeIntervalSinceReferenceDate());

    const auto submits = service->requestsTo(kWebHost, FacebookFakeService::kLoginSubmitPath);
    ASSERT_EQ(submits.size(), 1u);
    EXPECT_EQ(submits[0].query,
              (Pairs{{"expires_in", std::to_string(FacebookFakeService::kDialogExpiresIn)}, {"decision", "approve"}}));
    const auto sent = submits[0].cookies.find(FacebookFakeService::kLoginCookieName);
    ASSERT_NE(sent, submits[0].cookies.end()) << "the page's cookie did not come back";
    EXPECT_EQ(sent->second, FacebookFakeService::kLoginCookieValue);
    // Only the fake's own host was reached: the link went to the browser, not the page.
    for (const auto& request : service->requests())
        EXPECT_EQ(request.host, kWebHost) << request.route;
    EXPECT_FALSE(log.contains(FacebookFakeService::kDialogToken)) << log.text();
    waitFor([&] { return dialog->window() == nullptr; }, 5);
    EXPECT_EQ(dialog->window(), nullptr);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(session->messages.size(), 1u);
    ui::Application::sharedApplication().unregisterURLScheme("https");
}

class FCLoginDialogDroppedPageTest : public FCLoginDialogPageTest {};

TEST_F(FCLoginDialogDroppedPageTest, AConnectionDroppedByTheServiceFailsTheLogin)
{
    showDialog(FacebookFakeService::kDroppedDialogPath);
    ASSERT_TRUE(waitFor([&] { return !session->messages.empty(); })) << service->log();
    EXPECT_EQ(session->messages, Strings{"notLogin failed"});
    EXPECT_EQ(service->hitCount(kWebHost, FacebookFakeService::kDroppedDialogPath), 1);
    waitFor([&] { return dialog->window() == nullptr; }, 5);
    EXPECT_EQ(dialog->window(), nullptr);
}

class FCLoginDialogRefusedPageTest : public FCLoginDialogPageTest {};

// A page refused with a status (here a proxy's 403) fails the login as an
// unreachable page does, in one line naming the page and the status; the
// refusal's own page is not left up as the sign-in.
TEST_F(FCLoginDialogRefusedPageTest, AnErrorStatusFailsTheLoginInOneLine)
{
    FacebookFakeService::Reply refused;
    refused.status = 403;
    refused.contentType = "text/html";
    refused.body = "<html><body>Access denied by the proxy</body></html>";
    service->script(kWebHost, FacebookFakeService::kLoginDialogPath, refused);
    testing_support::LogCapture log;
    showDialog(FacebookFakeService::kLoginDialogPath);
    ASSERT_TRUE(waitFor([&] { return !session->messages.empty(); })) << service->log();
    EXPECT_EQ(session->messages, Strings{"notLogin failed"});
    const auto pages = service->requestsTo(kWebHost, FacebookFakeService::kLoginDialogPath);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].status, 403);
    std::vector<std::string> lines = log.stop();
    std::erase_if(lines, [](const std::string& line) { return line.find("request failed") == std::string::npos; });
    ASSERT_EQ(lines.size(), 1u) << log.text();
    EXPECT_TRUE(lines[0].starts_with("Facebook request failed: " + service->authority(kWebHost) + " " +
                                     FacebookFakeService::kLoginDialogPath))
        << lines[0];
    EXPECT_NE(lines[0].find(": the dialog's page: HTTP status 403"), std::string::npos) << lines[0];
    waitFor([&] { return dialog->window() == nullptr; }, 5);
    EXPECT_EQ(dialog->window(), nullptr);
}

class FCLoginDialogHeldPageTest : public FCLoginDialogPageTest {};

TEST_F(FCLoginDialogHeldPageTest, TheCloseButtonWhileThePageWaitsEndsTheLoginOnce)
{
    // Released, the page fails: a dialog still listening would report a second ending.
    service->holdReplies(kWebHost, FacebookFakeService::kDroppedDialogPath);
    showDialog(FacebookFakeService::kDroppedDialogPath);
    ASSERT_TRUE(waitFor([&] { return service->heldReplies(kWebHost, FacebookFakeService::kDroppedDialogPath) == 1; }))
        << service->log();
    driver.finishAnimations();
    ASSERT_TRUE(driver.tap(&dialog->closeButton()));
    service->releaseReplies(kWebHost, FacebookFakeService::kDroppedDialogPath);
    // Long enough for the released page to finish or fail, were anyone still listening.
    waitFor([] { return false; }, 3);
    EXPECT_EQ(session->messages, Strings{"notLogin cancelled"});
    EXPECT_EQ(dialog->window(), nullptr);
}

// An invisible dialog loads its page hidden and appears once it has loaded.
class FCDialogInvisiblePageTest : public DialogPageTest {};

// Notes, on the driver's clock, when its page finished loading.
class FinishNotingDialog : public FCDialog {
public:
    FinishNotingDialog(std::string url, Params params, const ui::HeadlessDriver& driver)
        : FCDialog(std::move(url), std::move(params), true, nullptr, {}), driver_(driver)
    {
    }
    void webViewDidFinishLoad(ui::WebView& webView) override
    {
        if (!finishedAt)
            finishedAt = driver_.now();
        FCDialog::webViewDidFinishLoad(webView);
    }
    std::optional<double> finishedAt;

private:
    const ui::HeadlessDriver& driver_;
};

TEST_F(FCDialogInvisiblePageTest, AppearsJustAfterItsPageFinishes)
{
    auto dialog = std::make_shared<FinishNotingDialog>(service->url(kWebHost, FacebookFakeService::kLoginDialogPath),
                                                       loginParams(), driver);
    dialog->show();
    // The driver's clock stands still while the page loads: the appearance is
    // due 0.05 s after the load on that clock, and nothing else moves it.
    bool shownEarly = false;
    ASSERT_TRUE(fnd::RunLoop::main().runUntil(
        [&] {
            shownEarly = shownEarly || dialog->window() != nullptr;
            return dialog->finishedAt.has_value();
        },
        30))
        << service->log();
    EXPECT_FALSE(shownEarly);
    EXPECT_EQ(service->requestsTo(kWebHost, FacebookFakeService::kLoginDialogPath).at(0).status, 200);
    EXPECT_EQ(dialog->window(), nullptr);
    driver.advance(0.04);
    EXPECT_EQ(dialog->window(), nullptr);
    driver.advance(0.02);
    EXPECT_NE(dialog->window(), nullptr);
    EXPECT_FALSE(dialog->spinner().isAnimating());
    EXPECT_EQ(bodyOrientation(*dialog), "90");
    dialog->dismiss(false);
}

}  // namespace
