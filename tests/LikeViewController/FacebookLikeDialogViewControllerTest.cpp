// The like dialog nobody opens yet: it fades in, its page replaces the
// loading indicator however the load ends, it keeps the page to web
// addresses, and Cancel fades it out before the owner hears.

#include "LikeViewController/FacebookLikeDialogViewController.h"

#include "support/RealTimeWait.h"
#include "support/ScreenTest.h"
#include "support/loopback/LoopbackServer.h"

#include "network/URLRequest.h"

#include "foundation/URL.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class Backs : public FacebookLikeDialogViewControllerDelegate {
public:
    void on_back_touched(FacebookLikeDialogViewController& /*dialog*/) override { ++count; }
    int count = 0;
};

class FacebookLikeDialogViewControllerTest : public testing_support::ScreenTest {};

TEST_F(FacebookLikeDialogViewControllerTest, FadesInShowsThePageOnceItsLoadEndsAndFadesOutBeforeTellingItsOwner)
{
    auto root = show(std::make_shared<ui::ViewController>());
    auto dialog = std::make_shared<FacebookLikeDialogViewController>();
    auto owner = std::make_shared<Backs>();
    dialog->setDelegate(owner);
    root->view()->addSubview(dialog->view());
    EXPECT_EQ(dialog->webView()->delegate().get(), dialog.get());
    EXPECT_EQ(dialog->webView()->alpha(), 0.0f);
    EXPECT_EQ(dialog->indicatorView()->alpha(), 1.0f);
    EXPECT_EQ(dialog->view()->layer().presentation().opacity, 0.0f);
    driver.advance(FacebookLikeDialogViewController::kFadeDuration + 0.01);
    EXPECT_EQ(dialog->view()->layer().presentation().opacity, 1.0f);

    testing_support::RefusingLoopbackPort refusing;
    const struct {
        const char* name;
        std::function<void(ui::WebView&)> load;
    } endings[] = {
        {"finished", [](ui::WebView& page) { page.loadHTMLString("<p>Like</p>", std::nullopt); }},
        {"failed",
         [&](ui::WebView& page) {
             page.loadRequest(
                 net::URLRequest(*fnd::URL::parse("http://127.0.0.1:" + std::to_string(refusing.port()) + "/like")));
         }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        dialog->webView()->setAlpha(0);
        dialog->indicatorView()->setAlpha(1);
        ending.load(*dialog->webView());
        ASSERT_TRUE(testing_support::waitInRealTime(
            driver, [&] { return dialog->webView()->alpha() > 0; }, 30));
        driver.advance(FacebookLikeDialogViewController::kFadeDuration + 0.01);
        EXPECT_EQ(dialog->webView()->layer().presentation().opacity, 1.0f);
        EXPECT_EQ(dialog->indicatorView()->layer().presentation().opacity, 0.0f);
    }

    const struct {
        const char* url;
        bool allowed;
    } navigations[] = {
        {"https://www.facebook.example/plugins/like.php", true},
        {"http://127.0.0.1/like", true},
        {"about:blank", true},
        {"mailto:friend@example.test", false},
        {"kestrova-flickr://auth?frob=1", false},
        {"file:///etc/passwd", false},
    };
    for (const auto& navigation : navigations) {
        SCOPED_TRACE(navigation.url);
        EXPECT_EQ(dialog->webViewShouldStartLoadWithRequest(*dialog->webView(),
                                                            net::URLRequest(*fnd::URL::parse(navigation.url)),
                                                            ui::WebViewNavigationType::LinkClicked),
                  navigation.allowed);
    }

    dialog->animationDidStop(FacebookLikeDialogViewController::kStartingAnimation, true, nullptr);
    EXPECT_EQ(owner->count, 0) << "only the close animation's end reaches the owner";
    ASSERT_TRUE(driver.tapTitle("Cancel"));
    driver.advance(FacebookLikeDialogViewController::kFadeDuration - 0.01);
    EXPECT_EQ(owner->count, 0) << "still fading";
    EXPECT_GT(dialog->view()->layer().presentation().opacity, 0.0f);
    driver.advance(0.02);
    EXPECT_EQ(owner->count, 1);
    EXPECT_EQ(dialog->view()->alpha(), 0.0f);
}

}  // namespace
