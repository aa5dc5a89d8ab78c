#include "TwitterPopupTestSupport.h"

#include "uikit/Application.h"
#include "uikit/BarButtonItem.h"
#include "uikit/NavigationBar.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TwitterFakeService;
using twitter_popup_test::TwitterPopupTest;

// The popup as a subclass sees it: the activity flag right after each of the
// web view's load messages.
class ActivityRecordingPopup : public TwitterLoginPopup {
public:
    void webViewDidStartLoad(ui::WebView& webView) override
    {
        TwitterLoginPopup::webViewDidStartLoad(webView);
        flags.push_back(std::string("start ") + (activity() ? "on" : "off"));
    }
    void webViewDidFinishLoad(ui::WebView& webView) override
    {
        TwitterLoginPopup::webViewDidFinishLoad(webView);
        flags.push_back(std::string("finish ") + (activity() ? "on" : "off"));
    }
    std::vector<std::string> flags;

private:
    static bool activity() { return ui::Application::shared()->isNetworkActivityIndicatorVisible(); }
};

class TwitterLoginPopupTest : public TwitterPopupTest {
protected:
    void SetUp() override
    {
        TwitterPopupTest::SetUp();
        showPopup(recording);
    }

    // Get PIN, then back from the authorisation page once it has loaded.
    void reachThePINPage()
    {
        driver.tap(popup->getPinButton());
        ASSERT_TRUE(waitFor([&] { return recording->flags.size() >= 2; })) << service->log();
        ASSERT_TRUE(tapBackButton());
        ASSERT_EQ(navigation->topViewController(), popup.get());
    }

    // The bar lays its buttons out when next drawn; the tap needs them now.
    bool tapBackButton()
    {
        driver.window().layoutIfNeeded();
        return tapTitled("Enter PIN");
    }

    void typePINAndSignIn(const std::string& pin)
    {
        popup->pinField()->setText("");
        driver.type(pin);
        driver.tap(popup->signInButton());
    }

    std::shared_ptr<ActivityRecordingPopup> recording = std::make_shared<ActivityRecordingPopup>();
};

TEST_F(TwitterLoginPopupTest, SignsInThroughTheAuthorisationPage)
{
    EXPECT_EQ(navigation->navigationBar()->topItem()->title(), "Sign In");
    ASSERT_TRUE(popup->navigationItem().leftBarButtonItem());
    EXPECT_EQ(popup->navigationItem().leftBarButtonItem()->title(), "Cancel");
    EXPECT_FALSE(popup->pinField()->isEnabled());
    EXPECT_FALSE(popup->signInButton()->isEnabled());
    for (const ui::View* dimmed :
         std::initializer_list<const ui::View*>{popup->signInButton(), popup->typePinBelow(), popup->signInBullet2()})
        EXPECT_FLOAT_EQ(dimmed->alpha(), 0.5f);

    driver.tap(popup->getPinButton());
    EXPECT_FALSE(popup->getPinButton()->isEnabled());
    EXPECT_FLOAT_EQ(popup->getPinButton()->alpha(), 0.5f);
    EXPECT_EQ(delegates->messages, (std::vector<std::string>{"tokenRequestDidStart"}));
    ASSERT_TRUE(waitFor([&] { return recording->flags.size() >= 2; })) << service->log();
    settle();
    EXPECT_EQ(navigation->topViewController(), popup->webViewController());
    const ui::WebView& page = *popup->webView();
    // Made as large as the application frame, it follows its page's view.
    EXPECT_EQ(page.frame(), popup->webViewController()->view()->bounds());
    EXPECT_EQ(page.autoresizingMask(), unsigned{ui::FlexibleWidth | ui::FlexibleHeight});
    EXPECT_EQ(page.dataDetectorTypes(), unsigned{ui::DataDetectorTypeNone});
    EXPECT_TRUE(page.scalesPageToFit());
    EXPECT_EQ(page.delegate().get(), static_cast<ui::WebViewDelegate*>(popup.get()));
    EXPECT_EQ(recording->flags, (std::vector<std::string>{"start on", "finish off"}));
    const auto pages = service->requestsTo("/oauth/authorize");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].query, "oauth_token=RT");
    EXPECT_EQ(popup->navigationItem().rightBarButtonItem()->title(), "See PIN >");
    EXPECT_EQ(popup->navigationItem().backBarButtonItem()->title(), "Enter PIN");

    ASSERT_TRUE(tapBackButton());
    EXPECT_EQ(navigation->topViewController(), popup.get());
    EXPECT_TRUE(popup->pinField()->isEnabled());
    EXPECT_TRUE(popup->pinField()->isFirstResponder());
    EXPECT_TRUE(popup->signInButton()->isEnabled());
    EXPECT_FLOAT_EQ(popup->typePinBelow()->alpha(), 1.0f);

    typePINAndSignIn(TwitterFakeService::kPIN);
    ASSERT_TRUE(waitFor([&] { return delegates->hasHeard("didAuthorize"); })) << service->log();
    EXPECT_EQ(
        delegates->messages,
        (std::vector<std::string>{"tokenRequestDidStart", "tokenRequestDidSucceed", "authorizationRequestDidStart",
                                  "authorizationRequestDidSucceed", "didAuthorize"}));
    EXPECT_TRUE(oAuth->oauth_token_authorized());
    EXPECT_EQ(oAuth->screen_name(), TwitterFakeService::kScreenName);
}

TEST_F(TwitterLoginPopupTest, AWrongPINLeavesThePopupUsableAndADoubleTapSignsInOnce)
{
    reachThePINPage();
    typePINAndSignIn("1111111");
    driver.tap(popup->signInButton());  // the second tap of a double tap
    popup->savePin();                   // and a caller that does not look at the button
    ASSERT_TRUE(waitFor([&] { return delegates->hasHeard("authorizationRequestDidFail"); })) << service->log();
    EXPECT_EQ(service->requestsTo("/oauth/access_token").size(), 1u);
    EXPECT_EQ(navigation->topViewController(), popup.get());
    EXPECT_TRUE(popup->pinField()->isEnabled());
    EXPECT_TRUE(popup->signInButton()->isEnabled());
    EXPECT_FALSE(delegates->hasHeard("didAuthorize"));

    driver.tap(popup->pinField());
    typePINAndSignIn(TwitterFakeService::kPIN);
    ASSERT_TRUE(waitFor([&] { return delegates->hasHeard("didAuthorize"); })) << service->log();
    EXPECT_EQ(service->requestsTo("/oauth/access_token").size(), 2u);
}

TEST_F(TwitterLoginPopupTest, SeePINAgainShowsThePageWithoutLoadingIt)
{
    reachThePINPage();
    popup->navigationItem().rightBarButtonItem()->sendAction();
    settle();
    EXPECT_EQ(navigation->topViewController(), popup->webViewController());
    EXPECT_EQ(service->requestsTo("/oauth/authorize").size(), 1u);
}

TEST_F(TwitterLoginPopupTest, AFailedStepOneEnablesGetPINAgain)
{
    service->failNextCall(500);
    driver.tap(popup->getPinButton());
    ASSERT_TRUE(waitFor([&] { return delegates->hasHeard("tokenRequestDidFail"); })) << service->log();
    EXPECT_TRUE(popup->getPinButton()->isEnabled());
    EXPECT_FLOAT_EQ(popup->getPinButton()->alpha(), 1.0f);
    EXPECT_EQ(navigation->topViewController(), popup.get());
    EXPECT_FALSE(popup->webViewController());
    EXPECT_FALSE(popup->pinField()->isEnabled());
}

}  // namespace
