// The main screen's tool modes: what each mode shows and takes down, the one
// bottom panel sliding in and out, and leaving the effect preview.

#include "MainScreenTest.h"

#include "ImageEditorViewController/SuperFilterPreviewVC.h"
#include "NumericKeyboard/VTNumericKeyboardWithControlsViewController.h"
#include "PostProcess/PostProcesses/PP_SuperFilter.h"
#include "Select-PP-Categories-Presets/SelectPostProcessVCTabList.h"

#include "foundation/NotificationCenter.h"

namespace {

using kestrova_test::MainScreenTest;
using Tool = KestrovaViewController::Tool;

constexpr ui::Float kScreenBottom = 768;
constexpr double kSlide = 0.5;

class ToolModesTest : public MainScreenTest {
protected:
    // Where the view's top is on screen now, mid-animation included.
    static ui::Float shownTop(const ui::View& view)
    {
        return view.layer().presentation().position.y - view.bounds().size.height / 2;
    }
    // The view a mode shows as its bottom panel.
    static std::shared_ptr<ui::View> panelOf(const KestrovaViewController& c, int tool)
    {
        switch (tool) {
        case Tool::kToolRotate: return c.rotate_toolbar();
        case Tool::kToolCrop: return c.crop_toolbar();
        case Tool::kToolResize: return c.keyboardResizeController() ? c.keyboardResizeController()->view() : nullptr;
        case Tool::kToolAdjust: return c.superFilterVC() ? c.superFilterVC()->view() : nullptr;
        default: return nullptr;
        }
    }
};

TEST_F(ToolModesTest, EachPanelSlidesInAndIsRemovedWhenItsSlideOutEnds)
{
    auto c = showMainScreenWithPhoto(120, 80);
    for (int tool : {Tool::kToolRotate, Tool::kToolCrop, Tool::kToolResize, Tool::kToolAdjust}) {
        SCOPED_TRACE("mode " + std::to_string(tool));
        c->setTool(tool);
        const std::shared_ptr<ui::View> panel = panelOf(*c, tool);
        ASSERT_TRUE(panel);
        EXPECT_EQ(c->root_toolbar_down(), panel);
        EXPECT_EQ(panel->superview(), c->view().get());
        const ui::Float height = panel->frame().size.height;
        EXPECT_FLOAT_EQ(shownTop(*panel), kScreenBottom) << "it starts just below the screen";
        driver.advance(kSlide / 2);
        EXPECT_GT(shownTop(*panel), kScreenBottom - height);
        EXPECT_LT(shownTop(*panel), kScreenBottom);
        driver.advance(kSlide / 2);
        EXPECT_FLOAT_EQ(shownTop(*panel), kScreenBottom - height);

        c->setTool(Tool::kToolNone);
        EXPECT_FALSE(c->root_toolbar_down());
        EXPECT_EQ(c->root_toolbar_down_hiding(), panel);
        EXPECT_EQ(panel->superview(), c->view().get()) << "still sliding out";
        EXPECT_FLOAT_EQ(panel->frame().origin.y, kScreenBottom);
        driver.advance(kSlide);
        EXPECT_FALSE(panel->superview());
        EXPECT_FALSE(c->root_toolbar_down_hiding());
    }
    EXPECT_FALSE(c->keyboardResizeController());
    EXPECT_FALSE(c->superFilterVC());
}

TEST_F(ToolModesTest, OnePanelAtATime)
{
    auto c = showMainScreenWithPhoto(120, 80);
    c->setTool(Tool::kToolRotate);
    const std::shared_ptr<ui::View> rotate = c->rotate_toolbar();
    c->setTool(Tool::kToolRotate);
    EXPECT_FALSE(c->root_toolbar_down_hiding()) << "the current mode again changes nothing";
    EXPECT_EQ(c->root_toolbar_down(), rotate);

    auto stranger = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 60));
    c->showViewAsToolbar(stranger);
    EXPECT_FALSE(stranger->superview()) << "a panel is already shown";

    c->setTool(Tool::kToolResize);
    const std::shared_ptr<ui::View> keypad = c->keyboardResizeController()->view();
    EXPECT_EQ(c->root_toolbar_down(), keypad);
    EXPECT_EQ(c->root_toolbar_down_hiding(), rotate);
    driver.advance(kSlide);
    EXPECT_FALSE(rotate->superview());
    EXPECT_EQ(keypad->superview(), c->view().get());

    // Back to the rotate tool before the keypad has gone: the rotate panel
    // comes back, and the keypad's slide-out end removes only the keypad.
    c->setTool(Tool::kToolRotate);
    c->setTool(Tool::kToolNone);
    c->setTool(Tool::kToolRotate);
    driver.advance(kSlide);
    EXPECT_EQ(c->root_toolbar_down(), rotate);
    EXPECT_EQ(rotate->superview(), c->view().get());
    EXPECT_FALSE(keypad->superview());
}

TEST_F(ToolModesTest, ToolsBuildWhatTheyShow)
{
    auto c = showMainScreenWithPhoto(120, 80);
    c->setTool(Tool::kToolRotate);
    EXPECT_EQ(c->iv()->shadow_offset(), ui::Size(0, 0)) << "the rotate tool turns the picture without its shadow";
    driver.advance(kSlide);
    ASSERT_TRUE(tapTitled("Rotate Right"));
    EXPECT_TRUE(driver.advanceUntil([&] { return c->selected_image()->pixelWidth() == 80; }))
        << "the panel's buttons turn the picture";
    EXPECT_EQ(c->tool(), Tool::kToolRotate);
    c->setTool(Tool::kToolResize);
    EXPECT_EQ(c->iv()->shadow_offset(), ui::Size(3, 3));
    ASSERT_TRUE(c->keyboardResizeController());
    EXPECT_EQ(c->keyboardResizeController()->numericKeyboardType(),
              VTNumericKeyboardWithControlsViewController::kResizeType);
    EXPECT_TRUE(c->keyboardResizeController()->LockResolutionButton()->isSelected())
        << "a resize starts with its lock on";

    const std::shared_ptr<PP_SuperFilter>& adjust = c->super_filter();
    PostProcessParameter* contrast = adjust->params()[PP_SuperFilter::Contrast];
    contrast->setValue(contrast->max_value());
    c->setTool(Tool::kToolAdjust);
    EXPECT_FALSE(c->keyboardResizeController());
    EXPECT_FLOAT_EQ(contrast->value(), contrast->default_value());
    EXPECT_EQ(c->selected_pp(), adjust);
    ASSERT_TRUE(c->superFilterVC());
    EXPECT_EQ(c->superFilterVC()->currentPP(), adjust.get());
    driver.advance(1);
    EXPECT_FALSE(c->waiting_view_()->superview()) << "the panel starts no render of its own";
    EXPECT_FALSE(c->superFilterVC()->havePreview());
    EXPECT_EQ(c->iv()->image(), c->selected_image());
}

TEST_F(ToolModesTest, TheAdjustPanelPreviewsAndItsCancelClosesTheTool)
{
    auto c = showMainScreenWithPhoto(120, 80);
    c->setTool(Tool::kToolAdjust);
    SuperFilterPreviewVC& panel = *c->superFilterVC();
    PostProcessParameter* contrast = c->super_filter()->params()[PP_SuperFilter::Contrast];
    contrast->setValue(contrast->max_value());
    c->on_filter_preview_param_did_change(panel);
    ASSERT_TRUE(waitFor([&] { return panel.havePreview(); }));
    EXPECT_NE(c->iv()->image(), c->selected_image());

    c->on_filter_preview_cancel(panel);
    EXPECT_EQ(c->tool(), Tool::kToolNone);
    EXPECT_FALSE(c->superFilterVC());
    EXPECT_EQ(c->iv()->image(), c->selected_image());
}

// Tools, Adjust, drag Brightness, Apply, as a user does it: the photo
// follows the slider while it is held, the two sliders stand in one column,
// and Apply ends the tool with the result on screen, one undo step.
TEST_F(ToolModesTest, TheAdjustToolFollowsItsSliderAndItsApplyEndsTheTool)
{
    auto c = showMainScreenWithPhoto(120, 80);
    const gfx::ImageRef before = c->selected_image();
    ASSERT_TRUE(tapTitled("Tools"));
    ASSERT_TRUE(tapTitled("Adjust"));
    driver.advance(kSlide);
    ASSERT_TRUE(c->superFilterVC());
    SuperFilterPreviewVC& panel = *c->superFilterVC();
    const VTSlider& contrast = *panel.m_first_slider;
    const VTSlider& brightness = *panel.m_second_slider;
    ASSERT_EQ(brightness.titleLabel()->text(), "Brightness");
    const ui::Rect contrastTrack = contrast.convertRectToView(contrast.bounds(), nullptr);
    const ui::Rect brightnessTrack = brightness.convertRectToView(brightness.bounds(), nullptr);
    EXPECT_EQ(contrastTrack.minX(), brightnessTrack.minX()) << "the sliders line up";
    EXPECT_EQ(contrastTrack.width(), brightnessTrack.width());

    auto trackPoint = [&](float v) {
        return brightness.track_view()->convertPointToView(
            {brightness.value_to_track_x(v), brightness.track_view()->bounds().midY()}, nullptr);
    };
    driver.touchDown(driver.centerOf(*brightness.thumb_view()));
    driver.touchMove(trackPoint(1.4f));
    EXPECT_FALSE(c->waiting_view_()->superview()) << "the picture stays in view while it follows";
    ASSERT_TRUE(waitFor([&] { return panel.havePreview(); })) << "rendered while the slider is held";
    const gfx::ImageRef followed = c->iv()->image();
    EXPECT_NE(followed, before);
    driver.touchMove(trackPoint(1.8f));
    ASSERT_TRUE(waitFor([&] { return panel.havePreview() && c->iv()->image() != followed; }))
        << "the photo follows the next move too";
    driver.touchUp(trackPoint(1.8f));
    settle();

    ASSERT_TRUE(tapTitled("Apply"));
    ASSERT_TRUE(waitFor([&] { return c->tool() == Tool::kToolNone; })) << "Apply ends the tool";
    EXPECT_FALSE(c->superFilterVC());
    EXPECT_FALSE(c->root_toolbar_down()) << "the panel has gone";
    EXPECT_TRUE(snapshotExists(1));
    EXPECT_NE(c->selected_image(), before);
    EXPECT_EQ(c->iv()->image(), c->selected_image()) << "the result shows";
    EXPECT_EQ(CustomPresetsManager::sharedCustomPresetsManager().currentPPDictionary().count(1), 0u);
    EXPECT_TRUE(c->m_undo_button()->isEnabled());

    driver.advance(kSlide);
    ASSERT_TRUE(tapTitled("Tools"));
    ASSERT_TRUE(tapTitled("Adjust"));
    PostProcessParameter* brightnessValue = c->super_filter()->params()[PP_SuperFilter::Brightness];
    EXPECT_FLOAT_EQ(brightnessValue->value(), brightnessValue->default_value())
        << "the next adjustment starts from the defaults";
}

TEST_F(ToolModesTest, APanelShownWhileTheToolbarsAreHiddenBringsThemBack)
{
    auto c = showMainScreenWithPhoto(120, 80);
    c->hide_show_toolbars();
    driver.advance(kSlide);
    ASSERT_TRUE(c->root_toolbars_hidden());
    c->setTool(Tool::kToolRotate);
    EXPECT_FALSE(c->root_toolbars_hidden());
    driver.advance(kSlide);
    EXPECT_FLOAT_EQ(shownTop(*c->rotate_toolbar()), kScreenBottom - c->rotate_toolbar()->frame().size.height);
    EXPECT_FLOAT_EQ(shownTop(*c->root_toolbar_up()), 0);
}

TEST_F(ToolModesTest, LeavingThePreviewForThePainterKeepsItAndForAnotherToolClosesIt)
{
    auto c = showMainScreenWithPhoto(120, 80);
    auto invert = c->get_pp_with_name("Invert Image");
    c->on_selected_pp(invert);
    ASSERT_TRUE(waitForPreview(*c));
    const std::shared_ptr<FilterPreviewVC> toolbar = c->filter_preview_vc();
    EXPECT_EQ(c->root_toolbar_down(), toolbar->view()) << "the toolbar is the bottom panel";

    c->setTool(Tool::kToolPainting);
    EXPECT_EQ(c->filter_preview_vc(), toolbar);
    EXPECT_EQ(c->selected_pp(), invert);

    // Choosing an effect from the painter's mode opens a new preview toolbar.
    c->on_selected_pp(c->get_pp_with_name("Sepia"));
    ASSERT_TRUE(waitForPreview(*c));
    const std::shared_ptr<FilterPreviewVC> sepiaToolbar = c->filter_preview_vc();
    EXPECT_NE(sepiaToolbar, toolbar);
    std::vector<fnd::Value> deselects;
    auto observation = fnd::NotificationCenter::defaultCenter().observe(
        kPostProcessesPresetsCellNeedDeselectAll, nullptr,
        [&](const fnd::Notification& n) { deselects.push_back(n.userInfo()); });
    c->setTool(Tool::kToolRotate);
    ASSERT_EQ(deselects.size(), 1u);
    ASSERT_TRUE(deselects[0].find(kPostProcessNeedReloadTableView));
    EXPECT_TRUE(deselects[0].find(kPostProcessNeedReloadTableView)->boolValue());
    EXPECT_FALSE(c->filter_preview_vc());
    EXPECT_FALSE(c->selected_pp());
    EXPECT_EQ(c->iv()->image(), c->selected_image());
    EXPECT_TRUE(c->iv()->image_view_old()) << "the preview cross-fades to the working image";
    EXPECT_EQ(c->root_toolbar_down_hiding(), sepiaToolbar->view());
    EXPECT_EQ(c->root_toolbar_down(), c->rotate_toolbar());
}

}  // namespace
