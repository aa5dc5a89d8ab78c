// The resize mode's resize: the typed size with the lock on, the keypad
// afterwards, and a size that cannot be drawn.

#include "MainScreenTest.h"

#include "NumericKeyboard/VTNumericKeyboardWithControlsViewController.h"

namespace {

using kestrova_test::MainScreenTest;
using Keypad = VTNumericKeyboardWithControlsViewController;

class CropResizeTest : public MainScreenTest {
protected:
    std::shared_ptr<KestrovaViewController> resizing()
    {
        auto controller = showMainScreen();
        loadPhoto(*controller, 2000, 1500);
        controller->changeResolutionImageClick();
        settle();
        return controller;
    }
};

TEST_F(CropResizeTest, TypingTheWidthWithTheLockOnResizesInProportionAndTheModeStays)
{
    auto controller = resizing();
    ASSERT_EQ(controller->tool(), KestrovaViewController::kToolResize);
    const std::shared_ptr<Keypad> keypad = controller->keyboardResizeController();
    ASSERT_TRUE(keypad);
    ASSERT_TRUE(keypad->LockResolutionButton()->isSelected());
    EXPECT_EQ(controller->getSizeOfConstraintForKeyboard(*keypad), (ui::Size{2000, 1500}));
    keypad->theNewWidth()->setTitle("");
    for (int key : {1, Keypad::kZeroKey, Keypad::kZeroKey, Keypad::kZeroKey})
        driver.tap(keypad->key(key).get());
    ASSERT_EQ(keypad->getSizeInFields(), (ui::Size{1000, 750}));
    ASSERT_TRUE(keypad->okButton()->isEnabled());
    driver.tap(keypad->okButton().get());
    EXPECT_EQ(controller->waiting_view_()->superview(), controller->view().get());
    settle();

    EXPECT_EQ(controller->selected_image()->size(), (ui::Size{1000, 750}));
    EXPECT_EQ(controller->iv()->image(), controller->selected_image());
    EXPECT_EQ(controller->cur_undo_img(), 1);
    EXPECT_EQ(controller->tool(), KestrovaViewController::kToolResize);
    EXPECT_EQ(controller->keyboardResizeController(), keypad);
    EXPECT_EQ(keypad->labelPreviousResolution()->text(), "1000x750");
    EXPECT_EQ(keypad->getSizeInFields(), (ui::Size{1000, 750}));
    EXPECT_FALSE(keypad->okButton()->isEnabled()) << "the size it has cannot be confirmed again";
    EXPECT_EQ(controller->waiting_view_()->superview(), nullptr);
}

TEST_F(CropResizeTest, ASizeThatCannotBeDrawnChangesNothing)
{
    auto controller = resizing();
    const gfx::ImageRef before = controller->selected_image();
    const std::shared_ptr<Keypad> keypad = controller->keyboardResizeController();
    // Past the keypad's own checks: its fields set directly.
    keypad->theNewWidth()->setTitle("0");
    keypad->theNewHeight()->setTitle("750");
    controller->showWaitingWithBlockControls(true);
    controller->applyResizeImage();
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->title(), "");
    EXPECT_EQ(alertMessage(), "Can't change this image.");
    EXPECT_EQ(driver.visibleAlert()->buttonTitleAtIndex(0), "OK");
    EXPECT_EQ(controller->selected_image(), before);
    EXPECT_EQ(controller->cur_undo_img(), 0);
    EXPECT_FALSE(snapshotExists(1));
    EXPECT_EQ(controller->waiting_view_()->superview(), nullptr);
}

}  // namespace
