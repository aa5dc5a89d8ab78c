// The share manager's caption step: where the form lies, one form at a
// time, the form's messages, and a close cut short.

#include "ShareScreenTest.h"

#include "uikit/Screen.h"

#include <string>
#include <vector>

namespace {

using share_test::ShareScreenTest;
using Form = ImageServicePreUploadingViewController;

class CaptionStepTest : public ShareScreenTest {
protected:
    UploadBlock recordUploads()
    {
        return [this](const gfx::ImageRef& image, const std::string& caption) { uploads.emplace_back(image, caption); };
    }
    std::vector<std::pair<gfx::ImageRef, std::string>> uploads;
};

TEST_F(CaptionStepTest, TheFormLiesOverTheRootsModalScreenOnly)
{
    auto a = std::make_shared<ui::ViewController>();
    auto b = std::make_shared<ui::ViewController>();
    root->presentModalViewController(a, false);
    a->presentModalViewController(b, false);
    settle();
    manager->startPreUploadingForService(ImageServiceType::Flickr, picture(40, 30), recordUploads());
    auto form = manager->imageServicePreUploadingViewController();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->view()->superview(), a->view().get());
    EXPECT_EQ(form->view()->frame(), ui::Screen::mainScreen().applicationFrame());
    EXPECT_FALSE(a->modalViewController() == form) << "laid over, not presented";
}

TEST_F(CaptionStepTest, ASecondStepWhileAFormIsUpDoesNothing)
{
    manager->startPreUploadingForService(ImageServiceType::Flickr, picture(40, 30), recordUploads());
    auto first = manager->imageServicePreUploadingViewController();
    manager->startPreUploadingForService(ImageServiceType::Twitter, picture(40, 30), recordUploads());
    EXPECT_EQ(manager->imageServicePreUploadingViewController(), first);
    EXPECT_EQ(driver.findAll([](const ui::View& v) { return v.accessibilityLabel() == "caption"; }).size(), 1u);
}

TEST_F(CaptionStepTest, MessagesOfAnotherFormAreIgnored)
{
    manager->startPreUploadingForService(ImageServiceType::Tumblr, picture(40, 30), recordUploads());
    auto kept = manager->imageServicePreUploadingViewController();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->userNameLabel()->text(), "") << "nobody is signed in to Tumblr";
    auto stranger = Form::initWithDelegate({}, ImageServiceType::Twitter, picture(40, 30), {});
    EXPECT_EQ(manager->imageServicePreUploadingUserNameForService(ImageServiceType::Twitter, *stranger), "");
    manager->imageServicePreUploadingLogOutForService(ImageServiceType::Twitter, *stranger);
    manager->imageServicePreUploadingViewControllerDidFinish(*stranger);
    EXPECT_EQ(manager->imageServicePreUploadingViewController(), kept);
    EXPECT_TRUE(kept->view()->superview());
}

TEST_F(CaptionStepTest, UploadCancelAndLogOutTakeTheFormAway)
{
    for (const char* button : {"Upload", "Cancel", "Log Out"}) {
        SCOPED_TRACE(button);
        uploads.clear();
        const gfx::ImageRef image = picture(40, 30);
        manager->startPreUploadingForService(ImageServiceType::Facebook, image, recordUploads());
        settle();
        auto form = manager->imageServicePreUploadingViewController();
        ASSERT_TRUE(form);
        ASSERT_TRUE(driver.tap(driver.findByTitle(button)));
        driver.advance(0.5);
        EXPECT_FALSE(manager->imageServicePreUploadingViewController());
        EXPECT_FALSE(form->view()->superview());
        EXPECT_EQ(uploads.size(), button == std::string("Upload") ? 1u : 0u);
        if (!uploads.empty()) {
            EXPECT_EQ(uploads[0].first, image);
        }
    }
}

TEST_F(CaptionStepTest, AFadeCutShortUploadsNothingAndFreesTheStep)
{
    for (const char* button : {"Upload", "Log Out"}) {
        SCOPED_TRACE(button);
        manager->startPreUploadingForService(ImageServiceType::Flickr, picture(40, 30), recordUploads());
        settle();
        auto form = manager->imageServicePreUploadingViewController();
        ASSERT_TRUE(form);
        ASSERT_TRUE(driver.tap(driver.findByTitle(button)));
        driver.advance(0.2);
        form->view()->removeFromSuperview();
        driver.advance(1);
        EXPECT_TRUE(uploads.empty());
        EXPECT_FALSE(manager->imageServicePreUploadingViewController()) << "the form is forgotten";

        manager->startPreUploadingForService(ImageServiceType::Twitter, picture(40, 30), recordUploads());
        auto next = manager->imageServicePreUploadingViewController();
        ASSERT_TRUE(next);
        EXPECT_NE(next, form);
        EXPECT_TRUE(next->view()->superview());
        manager->imageServicePreUploadingViewControllerDidFinish(*next);
    }
}

}  // namespace
