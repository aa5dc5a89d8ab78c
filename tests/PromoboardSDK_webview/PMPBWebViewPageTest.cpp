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
        // The page's lines: the client's own requests (its texts) may fail
        // meanwhile, logged as theirs.
        std::vector<std::string> lines = log.stop();
        std::erase_if(lines, [](const std::string& line) { return line.starts_with("Promotion request failed: "); });
        EXPECT_EQ(service->requestsTo(path).size(), 1u);
        ui::AlertView* alert = driver.visibleAlert();
        if (c.title.empty()) {
            EXPECT_EQ(alert, nullptr);
            EXPECT_EQ(closes, 0);
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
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

// Whoever opens a page hears once whether it showed: a page whose bytes are
// shown, or a link handed to the store, did; a failed fetch, an application
// call, a fetch stopped before its page came or one another page replaced
// did not.
TEST_F(PMPBWebViewPageTest, EachOpeningTellsOnceWhetherItsPageShowed)
{
    const testing_support::RefusingLoopbackPort refusing;
    const std::string refused = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/page";
    struct Case {
        const char* name;
        std::string address;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"a page", url("page/200"), true},
        {"an error status", url("page/404"), false},
        {"a refused connection", refused, false},
        {"a store link", "itms-apps://store.test/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=1", true},
        {"an application call", url("appcall?x=1"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> heard;
        view->startLoadingURLRequest(request(c.address), [&](bool shown) { heard.push_back(shown); });
        ASSERT_TRUE(runUntil([&] { return !heard.empty(); }, 30));
        drainMainQueue();
        EXPECT_EQ(heard, std::vector<bool>{c.shown});
        ui::AlertView::dismissAllWithoutCallbacks();
    }

    // A page still coming: stopped, or replaced by another.
    closes = 0;
    service->script("/page/slow", 200, "<html><body>late</body></html>", "held", "text/html");
    std::vector<bool> stopped, replaced, replacing;
    view->startLoadingURLRequest(request(url("page/slow")), [&](bool shown) { stopped.push_back(shown); });
    ASSERT_TRUE(runUntil([&] { return service->isHoldingAnAnswer(); }, 30));
    view->stopFetching();
    EXPECT_EQ(stopped, std::vector<bool>{false}) << "at once";
    EXPECT_FALSE(view->webviewSpinner()->isAnimating());

    service->script("/page/slow", 200, "<html><body>late</body></html>", "held", "text/html");
    view->startLoadingURLRequest(request(url("page/slow")), [&](bool shown) { replaced.push_back(shown); });
    ASSERT_TRUE(runUntil([&] { return service->isHoldingAnAnswer(); }, 30));
    view->startLoadingURLRequest(request(url("page/200")), [&](bool shown) { replacing.push_back(shown); });
    EXPECT_EQ(replaced, std::vector<bool>{false}) << "at once";
    service->releaseHeldAnswers();
    ASSERT_TRUE(runUntil([&] { return !replacing.empty(); }, 30));
    drainMainQueue();
    EXPECT_EQ(replacing, std::vector<bool>{true});
    EXPECT_EQ(stopped, std::vector<bool>{false});
    EXPECT_EQ(replaced, std::vector<bool>{false});

    // A link that fetches nothing leaves the page still coming to show.
    service->script("/page/slow", 200, "<html><body>late</body></html>", "held", "text/html");
    std::vector<bool> goesOn, call;
    view->startLoadingURLRequest(request(url("page/slow")), [&](bool shown) { goesOn.push_back(shown); });
    ASSERT_TRUE(runUntil([&] { return service->isHoldingAnAnswer(); }, 30));
    view->startLoadingURLRequest(request(url("appcall?x=1")), [&](bool shown) { call.push_back(shown); });
    EXPECT_EQ(call, std::vector<bool>{false});
    EXPECT_TRUE(goesOn.empty()) << "the page still comes";
    service->releaseHeldAnswers();
    ASSERT_TRUE(runUntil([&] { return !goesOn.empty(); }, 30));
    drainMainQueue();
    EXPECT_EQ(goesOn, std::vector<bool>{true});
    EXPECT_EQ(closes, 0) << "no page failed";
}

}  // namespace
