// Sharing to Tumblr from the main screen: the sign-in page, the blog chooser,
// the caption form's size and the post, against the loopback fake.

#include "ServiceShareTest.h"

#include "ShareManager/tumblr/VTTumblrShareManager.h"

#include "support/loopback/TumblrFakeService.h"

#include "uikit/Application.h"
#include "uikit/Label.h"
#include "uikit/TableViewCell.h"

#include "foundation/RunLoop.h"

#include <chrono>
#include <functional>

namespace {

using testing_support::TumblrFakeService;

class TumblrShareEndToEndTest : public kestrova_test::ServiceShareTest {};
// Its own process: one https page (the same one, twenty times).
class TumblrRepeatedSignInEndToEndTest : public kestrova_test::ServiceShareTest {};

// One https page: the service's authorisation page.
TEST_F(TumblrShareEndToEndTest, SignInChooseTheSecondBlogAndPostA640WideJPEGToIt)
{
    const auto service = TumblrFakeService::start();
    service->setUserInfo(R"({"response": {"user": {"name": "kestrova_fan", "blogs": [)"
                         R"({"url": "http://first.tumblr.com/", "title": "First"},)"
                         R"({"url": "http://second.tumblr.com/", "title": "Second"}]}}})");
    shareAPhoto(3000, 2000);
    ASSERT_TRUE(tapTitled("Tumblr"));

    // The page hands the callback over; the two blogs bring the chooser.
    std::shared_ptr<VTTumblrShareManager> tumblr = VTShareManager::defaultManager()->tumblrShareManager();
    ASSERT_TRUE(waitInRealTime([&] {
        const auto chooser = tumblr->selectBlogViewController();
        return chooser && chooser->isViewLoaded() && chooser->view()->window();
    })) << service->log();
    settle();
    const auto chooser = tumblr->selectBlogViewController();
    ui::TableView& table = *chooser->tableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), 2);
    EXPECT_EQ(table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))->textLabel()->text(), "first");
    ASSERT_TRUE(tapTitled("second"));

    ASSERT_TRUE(waitForCaptionForm());
    EXPECT_EQ(tumblr->selectedBlogURL(), "second.tumblr.com");
    ASSERT_TRUE(tapTitled("640 x 426"));
    EXPECT_EQ(captionForm()->resolutionIndex(), 3);
    ASSERT_TRUE(tapTitled("Upload"));

    ASSERT_TRUE(waitInRealTime([&] { return alertMessage() == "Image uploaded to Tumblr"; })) << alertMessage() << "\n"
                                                                                              << service->log();
    const auto posts = service->requestsTo("/v2/blog/second.tumblr.com/post");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].status, 201);
    EXPECT_EQ(jpegSize(service->photo()), std::make_pair(640, 426));
    EXPECT_TRUE(screen->image_service_select_vc()) << "the chooser stays";
}

// The fake's page redirects to the callback at once, as a service the user
// already allowed does: the sign-in can end while its screen is still sliding
// in. Here it always does: once the screen has started to come, the test's
// clock stands still (the loop turns, pages load and requests go in real
// time) until the sign-in has asked for the screen to go. Each round the
// screen then goes and the caption form shows; the form's Log Out starts the
// next round (a Tumblr sign-out signs in again).
TEST_F(TumblrRepeatedSignInEndToEndTest, TwentySignInsThatRedirectAtOnceEachEndInTheCaptionForm)
{
    const auto service = TumblrFakeService::start();
    shareAPhoto(800, 600);
    std::shared_ptr<VTTumblrShareManager> tumblr = VTShareManager::defaultManager()->tumblrShareManager();
    const auto turnWithTheClockStill = [](const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            fnd::RunLoop::main().runOnce(0.01);
        }
        return true;
    };
    constexpr int kRounds = 20;
    for (size_t round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(tapTitled(round == 1 ? "Tumblr" : "Log Out"));
        // The request token asked for: its answer brings the sign-in screen.
        ASSERT_TRUE(waitInRealTime([&] { return service->requestsTo("/oauth/request_token").size() == round; }));
        // The sign-in screen, held only while it is up, to see it go.
        std::weak_ptr<ui::ViewController> signInScreen;
        ASSERT_TRUE(turnWithTheClockStill([&] {
            if (auto shown = tumblr->authorizationViewController())
                signInScreen = shown;
            return service->requestsTo("/v2/user/info").size() == round && !tumblr->authorizationViewController();
        })) << service->log();
        ASSERT_FALSE(signInScreen.expired()) << "the screen is up, still sliding in";
        EXPECT_TRUE(ui::Application::sharedApplication().isIgnoringInteractionEvents())
            << "its presentation has not ended";

        EXPECT_TRUE(waitInRealTime([&] {
            auto left = signInScreen.lock();
            return !left || !left->isViewLoaded() || !left->view()->window();
        })) << "the sign-in screen stayed up";
        ASSERT_TRUE(waitForCaptionForm()) << service->log();
        EXPECT_TRUE(captionForm()->view()->window()) << "the form is on screen, not under the sign-in screen";
        EXPECT_EQ(service->requestsTo("/oauth/authorize").size(), round);
        EXPECT_EQ(service->requestsTo("/oauth/access_token").size(), round);
        EXPECT_TRUE(tumblr->isAuthorized());
    }
}

}  // namespace
