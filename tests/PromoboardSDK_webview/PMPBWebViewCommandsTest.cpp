#include "PromoWebViewTestSupport.h"

#include "PromoboardSDK/client/PMPromoBoardSDK.h"

#include "services/Pasteboard.h"

#include <gtest/gtest.h>

#include <functional>

using promo_test::runUntil;

namespace {

class PMPBWebViewCommandsTest : public promo_test::PromoWebViewTest {
protected:
    bool ask(const std::string& text)
    {
        return view->webViewShouldStartLoadWithRequest(*view, request(text), ui::WebViewNavigationType::LinkClicked);
    }
    static std::string storedEmail()
    {
        return PMSDKCache::getObjectFromCacheWithFilename(PMPromoBoardSDK::kUserEmailFile, PMSDKCache::Type::String)
            .string();
    }
};

TEST_F(PMPBWebViewCommandsTest, EachCommandAnswersAndActsOnACommandHost)
{
    struct Case {
        std::string path;  // under the fake's root, or a full URL
        bool goesOn;
        int closes;
        std::vector<std::string> opened;
        std::function<void(const PMPBWebView&)> check;
    };
    const std::string review = "itms-apps://store.test/WebObjects/MZStore.woa/wa/viewContentsUserReviews";
    const std::vector<Case> cases = {
        {"page?c=cancel", true, 1, {}, {}},
        {"page?c=call&a=1", false, 0, {}, {}},
        {"page?c=logMessage&m=hi", false, 0, {}, {}},
        {"page?c=saveEmail&e=ann%40x.com",
         false,
         0,
         {},
         [](const PMPBWebView&) { EXPECT_EQ(storedEmail(), "ann@x.com"); }},
        {"page?c=hideSpinner",
         false,
         0,
         {},
         [](const PMPBWebView& v) { EXPECT_FALSE(v.webviewSpinner()->isAnimating()); }},
        {"page?c=showSpinner",
         false,
         0,
         {},
         [](const PMPBWebView& v) { EXPECT_TRUE(v.webviewSpinner()->isAnimating()); }},
        {"page?c=call", false, 0, {}, [](const PMPBWebView& v) { EXPECT_FALSE(v.webviewSpinner()->isAnimating()); }},
        {"page?c=gotoreview", false, 1, {review + "?type=Purple+Software&id=123"}, {}},
        {"page", true, 0, {}, {}},
        {"page?c=unknown", true, 0, {}, {}},
        {review + "?id=9", false, 0, {review + "?id=9"}, {}},
        {"http://other.test/page?c=cancel", true, 0, {}, {}},
        {"http://other.test/page?c=saveEmail&e=evil%40x.com",
         true,
         0,
         {},
         [](const PMPBWebView&) { EXPECT_EQ(storedEmail(), ""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        PMSDKCache::deleteFileFromCacheWithName(PMPromoBoardSDK::kUserEmailFile);
        opened.clear();
        closes = 0;
        view->webviewSpinner()->startAnimating();
        const std::string text = c.path.find("://") == std::string::npos ? url(c.path) : c.path;
        EXPECT_EQ(ask(text), c.goesOn);
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(opened, c.opened);
        if (c.check)
            c.check(*view);
    }
}

TEST_F(PMPBWebViewCommandsTest, ShowSpinnerStaysUntilThePageHasLoaded)
{
    ASSERT_FALSE(ask(url("page?c=showSpinner")));
    EXPECT_TRUE(view->webviewSpinner()->isAnimating());
    view->webViewDidFinishLoad(*view);
    EXPECT_FALSE(view->webviewSpinner()->isAnimating());
}

TEST_F(PMPBWebViewCommandsTest, RefReloadsTheNotificationsAndTellsThePage)
{
    service->script("/promo.html", 200,
                    "<html><head><title>t</title><script>function forceAlert() { document.title = 'forced'; }"
                    "</script></head><body></body></html>",
                    "", "text/html");
    openPage(url("promo.html"));
    ASSERT_TRUE(runUntil([&] { return view->stringByEvaluatingJavaScriptFromString("document.title") == "t"; }, 30));
    EXPECT_FALSE(ask(url("promo.html?c=ref")));
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "forced");
    EXPECT_TRUE(runUntil([&] { return !service->requestsTo(promo_test::kNotificationsPath).empty(); }));
    drainGlobalQueue();
}

TEST_F(PMPBWebViewCommandsTest, APageSettingItsLocationToACommandReachesTheBridge)
{
    // The command page is the same page: it navigates only from the plain
    // address, or it would close again on every load of its own.
    service->script(
        "/closing.html", 200,
        "<html><body><script>if (!location.search) location.href = '/closing.html?c=cancel';</script></body></html>",
        "", "text/html");
    openPage(url("closing.html"));
    // The command goes on to its page; once that has loaded nothing more
    // comes, so no close reaches the next case through the shared view.
    EXPECT_TRUE(runUntil(
        [&] {
            return closes == 1 && !view->isLoading() &&
                view->stringByEvaluatingJavaScriptFromString("location.search + ' ' + document.readyState") ==
                "?c=cancel complete";
        },
        30));
    drainMainQueue();
    EXPECT_EQ(closes, 1);
}

TEST_F(PMPBWebViewCommandsTest, ClipboardKeepsTheWholeReviewAndQuotesItsStart)
{
    const std::string review = "abcdefghijklmnopqrstuvwxyz1234";  // 30 characters
    ASSERT_FALSE(ask(url("page?c=clipboard&app=321&r=" + review)));
    EXPECT_EQ(svc::Pasteboard::generalPasteboard()->string(), review);
    EXPECT_EQ(PMSDKConfig::sharedInstance().appid(), "321");
    ASSERT_TRUE(runUntil([&] { return driver.visibleAlert() != nullptr; }));
    EXPECT_EQ(driver.visibleAlert()->title(), "Thank you!");
    EXPECT_EQ(driver.visibleAlert()->message(),
              "Your review \"abcdefghijklmnopqrstuvwxy...\" is ready to be pasted "
              "inside the App Store input field.");
    // Its one button closes it and nothing else.
    EXPECT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_EQ(closes, 0);
}

TEST(PMPBWebViewExcerptTest, CutsAfter25CodePointsAndMakesLineBreaksBlanks)
{
    const std::string e = "\xC3\xA9";  // é, two bytes
    std::string thirtyAccents, twentyFiveAccents;
    for (int i = 0; i < 30; ++i)
        thirtyAccents += e;
    for (int i = 0; i < 25; ++i)
        twentyFiveAccents += e;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"short", "\"short\""},
        {"line\none\r\ntwo\rthree", "\"line one two three\""},
        {std::string(24, 'a'), "\"" + std::string(24, 'a') + "\""},
        {std::string(25, 'a'), "\"" + std::string(25, 'a') + "...\""},
        {thirtyAccents, "\"" + twentyFiveAccents + "...\""},
    };
    for (const auto& [review, excerpt] : cases)
        EXPECT_EQ(PMPBWebView::reviewExcerpt(review), excerpt) << review;
}

TEST_F(PMPBWebViewCommandsTest, FullScreenVideoHidesAndShowsThePanel)
{
    std::vector<std::string> heard;
    auto& center = fnd::NotificationCenter::defaultCenter();
    auto hide = center.observe(PMPBWebView::kForceHideWindowNotification, nullptr,
                               [&](const fnd::Notification& n) { heard.push_back(n.name()); });
    auto show = center.observe(PMPBWebView::kForceReShowWindowNotification, nullptr,
                               [&](const fnd::Notification& n) { heard.push_back(n.name()); });
    center.post(std::string(ui::kMoviePlayerDidEnterFullscreenNotification));
    center.post(std::string(ui::kMoviePlayerDidExitFullscreenNotification));
    EXPECT_EQ(heard, (std::vector<std::string>{"PMSDKforceHideWindow", "PMSDKforceReShowWindow"}));
}

TEST_F(PMPBWebViewCommandsTest, RotationFollowsTheStatusBar)
{
    view->setOrientation(1);
    EXPECT_FALSE(view->shouldRotateToOrientation(1));
    EXPECT_TRUE(view->shouldRotateToOrientation(3));
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft);
    view->deviceOrientationDidChange();
    EXPECT_EQ(view->orientation(), 3);
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeRight);
}

}  // namespace
