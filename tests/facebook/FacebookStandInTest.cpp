#include "facebook/VTFacebookImagePickerController.h"

#include "support/ScreenTest.h"

#include "uikit/Button.h"
#include "uikit/NavigationBar.h"

#include "foundation/Thread.h"

#include <gtest/gtest.h>

namespace {

class FacebookStandInTest : public testing_support::ScreenTest {};

TEST_F(FacebookStandInTest, ThePickerSaysAlbumsAreUnavailableAndCancelHandsBackNothingOnce)
{
    auto root = show(std::make_shared<ui::ViewController>());
    int calls = 0;
    bool nullImage = false, onMain = false;
    auto picker = VTFacebookImagePickerController::controllerWithCallback([&](gfx::ImageRef image) {
        ++calls;
        nullImage = image == nullptr;
        onMain = fnd::Thread::isMainThread();
        root->dismissViewController(false);
    });
    root->presentViewController(picker, false);
    settle();
    EXPECT_TRUE(viewTitled(VTFacebookImagePickerController::kNotAvailableText));
    driver.window().layoutIfNeeded();
    ui::View* cancel = picker->navigationBar()->leftView();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(static_cast<ui::Button*>(cancel)->currentTitle(), "Cancel");
    driver.tap(cancel);
    driver.tap(cancel);
    settle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(nullImage);
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(root->presentedViewController());
}

}  // namespace
