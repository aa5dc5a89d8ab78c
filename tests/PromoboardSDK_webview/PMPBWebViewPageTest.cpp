#include "PromoWebViewTestSupport.h"

#include "support/LogCapture.h"
#include "support/loopback/LoopbackServer.h"

#include <gtest/gtest.h>

using promo_test::runUntil;

namespace {

class PMPBWebViewPageTest : public promo_test::PromoWebViewTest {};

// Each failing status alerts, closes the page and is logged once, naming the
// page's host, port and path; a page that loads logs nothing.
TEST_F(PMPBWebViewPageTest, ErrorStatusesAlertClosePageAndLogOneLine)
{
    struct Case {
        int status;
        std::string title, message;  // no title: no alert, and no line
    };
    const std::vector<Case> cases = {
        {404, "Page Not Found", "We can't find this. Please send us feedback."},
        {502, "Server Too Busy", ""},
        {401, "Sorry", "We're not able to access this page right now. Please try again later."},
        {400, "Sorry", "We're not able to access this page right now. Please try again later."},
        {500, "Sorry", "We're not able to access this page right now. Please try again later."},
        {304, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        closes = 0;
        testing_support::LogCapture log;
        const std::string path = "/page/" + std::to_string(c.status);
        openPage(url(path.substr(1)));
        const std::vector<std::string> lines = log.stop();
        EXPECT_EQ(service->requestsTo(path).size(), 1u);
        ui::AlertView* alert = driver.visibleAlert();
        if (c.title.empty()) {
            EXPECT_EQ(alert, nullptr);
            EXPECT_EQ(closes, 0);
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0],
                  "Promotion page request failed: 127.0.0.1:" + std::to_string(service->port()) + " " + path +
                      ": HTTP status " + std::to_string(c.status));
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), c.title);
        if (!c.message.empty()) {
            EXPECT_EQ(alert->message(), c.message);
        }
        EXPECT_EQ(closes, 1);
        EXPECT_TRUE(driver.pressAlertButton("OK"));
    }
}

TEST_F(PMPBWebViewPageTest, ThePageIsFetchedWithTheViewsUserAgentAndShownFromItsBytes)
{
    service->script("/promo/page.html", 200,
                    "<html><head><title>Fetched</title></head><body><a id=l href='next.html'>n</a></body></html>", "",
                    "text/html; charset=iso-8859-1");
    openPage(url("promo/page.html"));
    const auto requests = service->requestsTo("/promo/page.html");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].headers.at("User-Agent"), view->userAgent());
    EXPECT_EQ(view->mimeType(), "text/html");
    EXPECT_EQ(view->textEncoding(), "iso-8859-1");
    ASSERT_TRUE(
        runUntil([&] { return view->stringByEvaluatingJavaScriptFromString("document.title") == "Fetched"; }, 30));
    // Relative links resolve against the page's own address.
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.getElementById('l').href"),
              url("promo/next.html"));
    EXPECT_EQ(driver.visibleAlert(), nullptr);
    EXPECT_EQ(closes, 0);
}

TEST_F(PMPBWebViewPageTest, ARefusedConnectionAlertsClosesThePageAndLogsOneLine)
{
    const std::string host = "127.0.0.1:" + std::to_string(testing_support::freeLoopbackPort());
    testing_support::LogCapture log;
    openPage("http://" + host + "/page");
    ASSERT_NE(driver.visibleAlert(), nullptr);
    EXPECT_EQ(driver.visibleAlert()->title(), "Sorry");
    EXPECT_EQ(closes, 1);
    const std::vector<std::string> lines = log.stop();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Promotion page request failed: " + host + " /page: ", 0), 0u) << lines[0];
}

TEST_F(PMPBWebViewPageTest, StoreAndReferralLinksGoOutsideWithoutAFetch)
{
    const std::string review = "itms-apps://store.test/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=1";
    view->startLoadingURLRequest(request(review));
    EXPECT_EQ(opened, std::vector<std::string>{review});
    view->startLoadingURLRequest(request(url("redirect/1")));
    ASSERT_TRUE(runUntil([&] { return opened.size() == 2; }));
    EXPECT_EQ(opened[1], url("redirect/0"));
    EXPECT_TRUE(service->requestsTo("/page/200").size() == 1);
}

}  // namespace
