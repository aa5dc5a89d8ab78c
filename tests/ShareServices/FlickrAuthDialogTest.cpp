#include "ServiceTestSupport.h"

#include "ShareManager/flickr/VTFlickrShareManager.h"

#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/loopback/LoopbackServer.h"

#include "uikit/Application.h"
#include "uikit/NavigationController.h"

#include <gtest/gtest.h>

namespace {

using share_services_test::CompletionRecord;

// The dialog on pages that need no server: a refused sign-in page, or a
// page given as text.
class FlickrAuthDialogTest : public share_services_test::ServiceScreenTest {
protected:
    void SetUp() override
    {
        ServiceScreenTest::SetUp();
        testing_support::writeSettingsFile(
            "flickr_api_key = 9a0554259914a86fb9e7eb014e4e5d52\nflickr_shared_secret = 000005fab4534d05\n"
            "flickr_auth_endpoint = http://127.0.0.1:" +
            std::to_string(refusing.port()) + "/services/auth/\n");
    }

    testing_support::RefusingLoopbackPort refusing;
};

TEST_F(FlickrAuthDialogTest, TheIndicatorGivesWayToThePageWhenItsLoadEnds)
{
    auto flickr = VTFlickrShareManager::create();
    flickr->loginToFlickr();
    settle();
    const auto dialog = flickr->flickrAuthViewController();
    ASSERT_TRUE(dialog);
    EXPECT_FLOAT_EQ(dialog->webView()->alpha(), 0.0f);
    EXPECT_FLOAT_EQ(dialog->indicatorView()->alpha(), 1.0f);
    // The refused page fails its load: the page is shown all the same, in 0.3 s.
    ASSERT_TRUE(waitFor([&] { return dialog->webView()->alpha() > 0.0f; }));
    EXPECT_TRUE(dialog->webView()->layer().hasAnimations());
    driver.advance(0.35);
    EXPECT_FALSE(dialog->webView()->layer().hasAnimations());
    EXPECT_FLOAT_EQ(dialog->webView()->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(dialog->indicatorView()->alpha(), 0.0f);
}

TEST_F(FlickrAuthDialogTest, CancelFadesOutThenClosesAndDropsTheAPIObjects)
{
    auto flickr = VTFlickrShareManager::create();
    CompletionRecord record;
    int signIns = 0;
    flickr->setCompletionBlock(record.block());
    flickr->setPostAuthorizationBlock([&] { ++signIns; });
    flickr->loginToFlickr();
    settle();
    const auto dialog = flickr->flickrAuthViewController();
    ASSERT_TRUE(dialog);
    const auto request = flickr->flickrApiRequest();
    // A callback without a frob is someone else's: the dialog stays.
    manager->postNotificationForUrl("kestrova-flickr://auth?x=1");
    settle();
    EXPECT_EQ(flickr->flickrAuthViewController(), dialog);
    EXPECT_FALSE(request->isRunning());

    ui::View* cancel = viewTitled("Cancel");
    ASSERT_TRUE(cancel);
    driver.tap(cancel);
    driver.advance(0.25);
    EXPECT_EQ(flickr->flickrAuthViewController(), dialog) << "still fading";
    EXPECT_EQ(dialog->view()->alpha(), 0.0f);
    driver.advance(0.3);
    settle();
    EXPECT_EQ(flickr->flickrAuthViewController(), nullptr);
    EXPECT_FALSE(root->modalViewController());
    EXPECT_EQ(flickr->flickrApiContext(), nullptr);
    EXPECT_NE(flickr->flickrApiRequest(), request) << "a new request next time";
    EXPECT_EQ(record.count(), 0u);
    EXPECT_EQ(signIns, 0);
}

TEST_F(FlickrAuthDialogTest, ThePageCannotOpenAnotherProgram)
{
    ui::Application& app = ui::Application::sharedApplication();
    std::vector<std::string> opened;
    app.registerURLScheme("mailto", [&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    testing_support::LogCapture log;
    auto dialog = std::make_shared<FlickrAuthDialogViewController>();
    show(std::make_shared<ui::NavigationController>(dialog));
    dialog->webView()->loadHTMLString("<html><body><script>location.href = 'mailto:someone@kestrova.test';</script>"
                                      "</body></html>",
                                      fnd::URL::parse("http://127.0.0.1/"));
    ASSERT_TRUE(waitFor([&] { return log.contains("\"mailto\" address; refused"); })) << log.text();
    for (int turn = 0; turn < 10; ++turn)
        fnd::RunLoop::main().runOnce(0.01);
    EXPECT_TRUE(opened.empty());
    app.unregisterURLScheme("mailto");
}

}  // namespace
