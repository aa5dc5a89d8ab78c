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

TEST_F(FlickrAuthDialogTest, ARefusedPageSaysSoInsteadOfAWhitePage)
{
    testing_support::LogCapture log;
    auto flickr = VTFlickrShareManager::create();
    flickr->loginToFlickr();
    settle();
    const auto dialog = flickr->flickrAuthViewController();
    ASSERT_TRUE(dialog);
    EXPECT_FLOAT_EQ(dialog->webView()->alpha(), 0.0f);
    ui::SignInPageStatusView& status = *dialog->indicatorView();
    EXPECT_FLOAT_EQ(status.alpha(), 1.0f);
    EXPECT_EQ(status.messageLabel().text(), "Loading the Flickr sign-in page...");
    EXPECT_TRUE(status.spinner().isAnimating());
    // The refused page fails its load: the reason stays over the hidden page.
    ASSERT_TRUE(waitFor([&] { return status.isShowingFailure(); })) << log.text();
    driver.advance(0.35);
    EXPECT_FLOAT_EQ(dialog->webView()->alpha(), 0.0f);
    EXPECT_FLOAT_EQ(status.alpha(), 1.0f);
    EXPECT_FALSE(status.isHidden());
    EXPECT_FALSE(status.spinner().isAnimating());
    EXPECT_EQ(status.messageLabel().text(),
              "The Flickr sign-in page cannot be loaded.\nCheck your connection, then tap Cancel and try again.");
    EXPECT_TRUE(viewTitled("Cancel"));
    EXPECT_EQ(log.count("Flickr request failed: 127.0.0.1:" + std::to_string(refusing.port()) +
                        " /services/auth/?perms=write: the sign-in page: "),
              1u)
        << log.text();
    EXPECT_FALSE(log.contains("9a0554259914a86fb9e7eb014e4e5d52")) << "the key stays out of the log";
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
