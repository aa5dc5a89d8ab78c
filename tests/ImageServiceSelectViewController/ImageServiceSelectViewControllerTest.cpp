#include "ImageServiceSelectViewController/ImageServiceSelectViewController.h"

#include "support/ScreenTest.h"

#include "uikit/AlertView.h"

#include "foundation/Paths.h"
#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class Cancels : public ImageServiceSelectViewControllerDelegate {
public:
    void imageServiceSelectViewControllerDidCancel(ImageServiceSelectViewController& chooser) override
    {
        ++count;
        chooser.dismissViewController(false);
    }
    int count = 0;
};

class ImageServiceSelectViewControllerTest : public testing_support::ScreenTest {
protected:
    void TearDown() override { ui::AlertView::dismissAllWithoutCallbacks(); }
};

TEST_F(ImageServiceSelectViewControllerTest, DocumentsSavesTheImageAndCancelReachesTheDelegate)
{
    auto root = show(std::make_shared<ui::ViewController>());
    auto chooser = std::make_shared<ImageServiceSelectViewController>();
    auto delegate = std::make_shared<Cancels>();
    std::vector<uint8_t> pixels(32 * 24 * 4, 0xFF);
    chooser->setImage(gfx::Image::make(gfx::Bitmap::create(32, 24, gfx::AlphaInfo::NoneSkipFirst, pixels).value()));
    chooser->setDelegate(delegate);
    root->presentViewController(chooser, false);
    settle();

    ASSERT_TRUE(tapTitled("Documents"));
    ASSERT_TRUE(fnd::RunLoop::main().runUntil(
        [&] {
            return driver.visibleAlert() &&
                driver.visibleAlert()->message().starts_with("Image saved to your documents folder (");
        },
        30));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fnd::Paths::documentsDirectory()), {}), 1);
    ASSERT_TRUE(driver.pressAlertButton("OK"));

    ASSERT_TRUE(tapTitled("Cancel"));
    EXPECT_EQ(delegate->count, 1);
    EXPECT_FALSE(root->presentedViewController());
}

}  // namespace
