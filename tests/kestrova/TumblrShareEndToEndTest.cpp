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

}  // namespace
