// The crop frame: its fresh start on entering the crop mode, its turns and
// step, the proportions menu, the crop-size keypad, and the image view's zoom
// it follows.

#include "MainScreenTest.h"

#include "CropView/CropView.h"
#include "NumericKeyboard/VTNumericKeyboardWithControlsViewController.h"

#include "foundation/NotificationCenter.h"

#include <cmath>

namespace {

using kestrova_test::MainScreenTest;
using Keypad = VTNumericKeyboardWithControlsViewController;

class CropFrameTest : public MainScreenTest {
protected:
    std::shared_ptr<KestrovaViewController> cropping(int width = 2000, int height = 1500)
    {
        auto controller = showMainScreen();
        loadPhoto(*controller, width, height);
        controller->on_btn_crop();
        settle();
        return controller;
    }
    static ui::Point fitCentre(const KestrovaViewController& c)
    {
        const ui::Rect fit = c.iv()->fit_rect();
        return ui::Point{fit.midX(), fit.midY()};
    }
    static std::string sizeTitle(const KestrovaViewController& c)
    {
        return c.m_changeCropResolutionButton()->titleForState(ui::ControlStateNormal);
    }
    static std::string stepTitle(const KestrovaViewController& c)
    {
        return c.btn_rotate_degree()->titleForState(ui::ControlStateNormal);
    }
    // The frame's first rectangle: centred in the 1280-point view, half the
    // 760 x 768 image area.
    static ui::Rect firstRect() { return ui::Rect(640 - 190, 640 - 192, 380, 384); }
    // The frame's size in image pixels as the size button writes it.
    static std::string pixelText(const ui::Size& points, float scale)
    {
        return std::to_string(int(std::lround(points.width / scale))) + "x" +
            std::to_string(int(std::lround(points.height / scale)));
    }
};

TEST_F(CropFrameTest, EnteringFadesInAFreshFrameCentredOverThePicture)
{
    auto controller = showMainScreen();
    loadPhoto(*controller, 2000, 1500);
    controller->on_btn_crop();
    const std::shared_ptr<CropView> frame = controller->crop_view();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->layer().presentation(driver.now()).opacity, 0);
    driver.advance(0.25);
    const float halfway = frame->layer().presentation(driver.now()).opacity;
    EXPECT_GT(halfway, 0.2f);
    EXPECT_LT(halfway, 0.8f);
    settle();
    EXPECT_EQ(frame->layer().presentation(driver.now()).opacity, 1);

    EXPECT_EQ(frame->bounds(), ui::Rect(0, 0, 1280, 1280));
    const auto& siblings = controller->v_result()->subviews();
    const auto at = std::find(siblings.begin(), siblings.end(), frame);
    ASSERT_NE(at, siblings.end());
    ASSERT_NE(at, siblings.begin());
    EXPECT_EQ(*(at - 1), controller->iv()) << "just above the image view";
    EXPECT_EQ(frame->center(), fitCentre(*controller));
    EXPECT_EQ(frame->crop_rect(), firstRect());
    EXPECT_EQ(frame->layer().anchorPoint(), (ui::Point{0.5f, 0.5f}));
    EXPECT_EQ(frame->proportions_constrain(), 0);
    EXPECT_EQ(controller->m_crop_view_rotation_angle(), 0);
    EXPECT_EQ(controller->crop_rotate_degree_step(), 5);
    EXPECT_EQ(stepTitle(*controller), "5°");
    EXPECT_EQ(frame->scale(), controller->iv()->scale());
    EXPECT_EQ(sizeTitle(*controller), pixelText(firstRect().size, controller->iv()->scale()));
    EXPECT_EQ(controller->root_toolbar_down(), controller->crop_toolbar());
}

TEST_F(CropFrameTest, LeavingDropsTheFrameAndReenteringStartsAfresh)
{
    auto controller = cropping();
    const std::shared_ptr<CropView> first = controller->crop_view();
    controller->on_crop_rotate_degree_touched();
    controller->on_crop_rotate_right_touched();
    controller->on_crop_proportions_16x9_touched();
    settle();
    ASSERT_EQ(first->proportions_constrain(), 7);

    controller->setTool(KestrovaViewController::kToolNone);
    EXPECT_FALSE(controller->crop_view());
    EXPECT_EQ(first->alpha(), 0) << "it fades out";
    settle();
    EXPECT_EQ(first->superview(), nullptr) << "and goes when the fade ends";

    controller->on_btn_crop();
    settle();
    const std::shared_ptr<CropView> second = controller->crop_view();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->crop_rect(), firstRect());
    EXPECT_EQ(second->proportions_constrain(), 0);
    EXPECT_TRUE(second->transform().isIdentity());
    EXPECT_EQ(controller->m_crop_view_rotation_angle(), 0);
    EXPECT_EQ(controller->crop_rotate_degree_step(), 5);
    EXPECT_EQ(stepTitle(*controller), "5°");
    EXPECT_EQ(controller->btn_crop_proportions()->imageForState(ui::ControlStateNormal), gfx::Image::named("16_9.png"))
        << "the proportions button keeps the icon last chosen";
}

TEST_F(CropFrameTest, TheStepTogglesAndTheFrameTurnsByItWithGuidesForTwoSeconds)
{
    auto controller = cropping();
    CropView& frame = *controller->crop_view();
    const std::pair<float, const char*> steps[] = {{1, "1°"}, {5, "5°"}, {1, "1°"}};
    for (const auto& [step, title] : steps) {
        controller->on_crop_rotate_degree_touched();
        EXPECT_EQ(controller->crop_rotate_degree_step(), step);
        EXPECT_EQ(stepTitle(*controller), title);
    }
    controller->on_crop_rotate_degree_touched();
    controller->on_crop_rotate_right_touched();
    controller->on_crop_rotate_right_touched();
    controller->on_crop_rotate_left_touched();
    EXPECT_FLOAT_EQ(controller->m_crop_view_rotation_angle(), 5);
    const ui::AffineTransform turned = ui::AffineTransform::makeRotation(5 * float(M_PI) / 180);
    EXPECT_NEAR(frame.transform().b, turned.b, 1e-6);
    EXPECT_NEAR(frame.transform().a, turned.a, 1e-6);
    EXPECT_TRUE(frame.display_guides());
    driver.advance(1.9);
    EXPECT_TRUE(frame.display_guides());
    driver.advance(0.2);
    EXPECT_FALSE(frame.display_guides());
    controller->setCrop_rotate_degree_step(2.6f);
    EXPECT_EQ(stepTitle(*controller), "3°");
    controller->on_crop_rotate_degree_touched();
    EXPECT_EQ(controller->crop_rotate_degree_step(), 5) << "any step but 5 goes back to 5";
}

TEST_F(CropFrameTest, APresetRefitsTheFrameAboutItsCentreKeepingItsArea)
{
    auto controller = cropping();
    CropView& frame = *controller->crop_view();
    const ui::Rect before = frame.crop_rect();
    controller->on_crop_proportions_touched();
    const std::shared_ptr<ui::View> menu = controller->m_view_crop_proportions();
    EXPECT_EQ(menu->superview(), controller->view().get());
    settle();
    ASSERT_EQ(menu->alpha(), 1);
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("16:9")));
    settle();
    const ui::Rect after = frame.crop_rect();
    EXPECT_NEAR(after.width() / after.height(), 16.0 / 9, 1e-4);
    EXPECT_NEAR(after.width() * after.height(), before.width() * before.height(), 1);
    EXPECT_NEAR(after.midX(), before.midX(), 1e-3);
    EXPECT_NEAR(after.midY(), before.midY(), 1e-3);
    EXPECT_EQ(controller->btn_crop_proportions()->imageForState(ui::ControlStateNormal), gfx::Image::named("16_9.png"));
    EXPECT_EQ(sizeTitle(*controller), pixelText(after.size, frame.scale()));
    EXPECT_EQ(menu->superview(), nullptr) << "the menu closed";

    controller->on_crop_proportions_touched();
    settle();
    ASSERT_TRUE(tapTitled("Cancel"));
    EXPECT_EQ(frame.crop_rect(), after) << "Cancel changes nothing";
    EXPECT_EQ(menu->superview(), nullptr);
}

TEST_F(CropFrameTest, TheCropSizeKeypadSetsACentredFrameOfTheTypedPixels)
{
    auto controller = cropping();
    CropView& frame = *controller->crop_view();
    controller->on_crop_proportions_4x3_touched();
    settle();
    controller->changeCropResoulutionClick();
    settle();
    const std::shared_ptr<Keypad> keypad = controller->keyboardCropController();
    ASSERT_TRUE(keypad);
    EXPECT_EQ(keypad->view()->superview(), controller->view().get());
    EXPECT_EQ(keypad->getSizeInFields(), frame.cropViewResolutionSize());
    EXPECT_TRUE(keypad->LockResolutionButton()->isSelected()) << "a preset locks the proportions";
    EXPECT_EQ(keypad->lockImageView()->image(), gfx::Image::named("4_3.png"));
    EXPECT_EQ(controller->root_toolbar_down(), nullptr) << "the crop panel slid out";

    keypad->theNewWidth()->setTitle("1000");
    keypad->theNewHeight()->setTitle("750");
    controller->okPressedWithKeyboard(*keypad);
    EXPECT_EQ(frame.cropViewResolutionSize(), (ui::Size{1000, 750}));
    EXPECT_EQ(frame.center(), fitCentre(*controller));
    EXPECT_NEAR(frame.crop_rect().midX(), 640, 1e-3);
    EXPECT_NEAR(frame.crop_rect().midY(), 640, 1e-3);
    EXPECT_EQ(sizeTitle(*controller), "1000x750");
    settle();
    EXPECT_FALSE(controller->keyboardCropController()) << "discarded when its hide ends";
    EXPECT_EQ(keypad->view()->superview(), nullptr);
    EXPECT_EQ(controller->root_toolbar_down(), controller->crop_toolbar());

    controller->on_crop_proportions_free_touched();
    settle();
    controller->changeCropResoulutionClick();
    settle();
    const std::shared_ptr<Keypad> second = controller->keyboardCropController();
    EXPECT_FALSE(second->LockResolutionButton()->isSelected()) << "free proportions leave the lock off";
    controller->cancelPressedWithKeyboard(*second);
    EXPECT_EQ(controller->root_toolbar_down(), controller->crop_toolbar());
    settle();
    EXPECT_FALSE(controller->keyboardCropController());
    EXPECT_EQ(frame.cropViewResolutionSize(), (ui::Size{1000, 750}));

    Keypad stranger(Keypad::kCropSizeType);
    EXPECT_EQ(controller->getSizeOfConstraintForKeyboard(stranger), ui::Size{});
}

TEST_F(CropFrameTest, TheFrameFollowsTheImageViewsZoomOnly)
{
    auto controller = cropping();
    CropView& frame = *controller->crop_view();
    controller->iv()->setScale(0.3f);
    EXPECT_EQ(frame.scale(), 0.3f);
    EXPECT_EQ(sizeTitle(*controller), pixelText(frame.crop_rect().size, 0.3f));
    const std::string title = sizeTitle(*controller);
    VTImageView other;
    fnd::NotificationCenter::defaultCenter().post(std::string(VTImageViewScaleDidChange), &other);
    controller->vtImageViewScaleDidChange(
        fnd::Notification(std::string(VTImageViewScaleDidChange), static_cast<const void*>(&other)));
    EXPECT_EQ(frame.scale(), 0.3f);
    EXPECT_EQ(sizeTitle(*controller), title);
}

}  // namespace
