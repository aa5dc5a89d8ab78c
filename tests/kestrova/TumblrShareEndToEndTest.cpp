// Sharing to Tumblr from the main screen: the sign-in page, the blog chooser,
// the caption form's size and the post, against the loopback fake.

#include "ServiceShareTest.h"

#include "ShareManager/tumblr/VTTumblrShareManager.h"

#include "support/loopback/TumblrFakeService.h"

#include "uikit/Label.h"
#include "uikit/TableViewCell.h"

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
// already allowed does: the callback often arrives while the sign-in screen is
// still sliding in. Each round the screen goes and the caption form shows; the
// form's Log Out starts the next round (a Tumblr sign-out signs in again).
TEST_F(TumblrRepeatedSignInEndToEndTest, TwentySignInsThatRedirectAtOnceEachEndInTheCaptionForm)
{
    const auto service = TumblrFakeService::start();
    shareAPhoto(800, 600);
    std::shared_ptr<VTTumblrShareManager> tumblr = VTShareManager::defaultManager()->tumblrShareManager();
    constexpr int kRounds = 20;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(tapTitled(round == 1 ? "Tumblr" : "Log Out"));
        // The sign-in screen, held only while it is up, to see it go.
        std::weak_ptr<ui::ViewController> signInScreen;
        const bool formShown = waitInRealTime([&] {
            if (auto shown = tumblr->authorizationViewController())
                signInScreen = shown;
            return captionForm() && captionForm()->isViewLoaded() && captionForm()->view()->window();
        });
        ASSERT_TRUE(formShown) << service->log();
        EXPECT_TRUE(waitInRealTime([&] {
            auto left = signInScreen.lock();
            return !left || !left->isViewLoaded() || !left->view()->window();
        })) << "the sign-in screen stayed up";
        settle();
        EXPECT_EQ(service->requestsTo("/oauth/authorize").size(), size_t(round));
        EXPECT_EQ(service->requestsTo("/oauth/access_token").size(), size_t(round));
        EXPECT_TRUE(tumblr->isAuthorized());
        ASSERT_TRUE(waitForCaptionForm());
    }
}

}  // namespace
