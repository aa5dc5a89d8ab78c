// Applying a tool: the progress overlay, the adjuster's reports, Reset, a
// mode change during a run, the paint mode, and a whole gamma edit.

#include "EditorScreenTest.h"

#include "ImageEditorViewController/Adjusters/GammaTable.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/Application.h"
#include "uikit/Label.h"
#include "uikit/ProgressView.h"
#include "uikit/TableView.h"

using editor_test::argbPixels;
using editor_test::blockColour;
using editor_test::blockPhoto;
using editor_test::flatPhoto;

namespace {

class EditorApplyTest : public editor_test::EditorScreenTest {
protected:
    void previewGamma(float value = 0.5f)
    {
        editor->setMode(4);
        releaseGammaAt(value);
        ASSERT_TRUE(waitFor([&] { return editor->btn_apply->isEnabled(); }));
    }
};

template <class T>
T* firstOfType(const ui::View& parent)
{
    for (const ui::ViewRef& subview : parent.subviews())
        if (auto* typed = dynamic_cast<T*>(subview.get()))
            return typed;
    return nullptr;
}

uint8_t gammaOf(uint8_t value, float gamma)
{
    return g_gamma_table[value * kGammaTableColumns + gamma_table_column(gamma)];
}

}  // namespace

TEST_F(EditorApplyTest, ApplyingGammaShowsTheProgressOverlayThenEndsWithDone)
{
    open(flatPhoto(400, 300, 100, 150, 200));
    previewGamma();
    holdRunsUntilReleased();
    tapTitled("Apply");

    const ui::ViewRef overlay = editor->alert_applying_changes();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->superview(), ui::Application::sharedApplication().keyWindow());
    EXPECT_EQ(overlay->frame(), gfx::Rect(0, 0, 320, 480));
    EXPECT_EQ(overlay->backgroundColor(), gfx::Color::black().withAlpha(0.6f));
    ASSERT_EQ(overlay->subviews().size(), 1u);
    const ui::View& panel = *overlay->subviews().front();
    const gfx::Float w = panel.frame().width();
    EXPECT_EQ(panel.center(), gfx::Point(160, 240));
    EXPECT_EQ(panel.frame().size, gfx::Image::named("progress_mini_back.png")->size());

    auto* title = dynamic_cast<ui::Label*>(panel.subviews().at(1).get());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Applying Changes...");
    EXPECT_EQ(title->frame(), gfx::Rect(9, 16, w - 18, 20));
    EXPECT_EQ(title->font().name, "Helvetica-Bold");
    EXPECT_EQ(title->font().size, 18);
    EXPECT_EQ(title->textColor(), gfx::Color::white());
    EXPECT_EQ(title->textAlignment(), ui::TextAlignment::Center);
    const auto status = editor->lbl_applying_progress();
    EXPECT_EQ(status->text(), "Preparing...");
    EXPECT_EQ(status->frame(), gfx::Rect(9, 56, w - 50, 20));
    EXPECT_EQ(status->font().name, "Helvetica");
    EXPECT_EQ(status->font().size, 14);
    auto* spinner = firstOfType<ui::ActivityIndicatorView>(panel);
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->frame().origin, gfx::Point(w - 14 - spinner->frame().width(), 56));
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(editor->prg_applying_progress()->frame(), gfx::Rect(9, 88, w - 24, 25));
    EXPECT_EQ(editor->prg_applying_progress()->progress(), 0);

    for (const auto& [fraction, text] : {std::pair{0.0f, "0%"}, {0.426f, "42%"}, {1.0f, "100%"}}) {
        editor->on_main_image_percent_complete(fraction);
        EXPECT_EQ(status->text(), text);
        EXPECT_FLOAT_EQ(editor->prg_applying_progress()->progress(), fraction);
    }

    const std::vector<uint8_t> preview = argbPixels(editor->img_canvas->image());
    release->store(true);
    ASSERT_TRUE(waitFor([&] { return !owner->dones.empty(); }));
    EXPECT_EQ(argbPixels(owner->dones[0].image), preview);
    EXPECT_EQ(owner->dones[0].image, editor->img_canvas->image()) << "the full result is shown";
    EXPECT_EQ(overlay->superview(), ui::Application::sharedApplication().keyWindow()) << "fading out";
    driver.advance(0.36);
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_EQ(editor->alert_applying_changes(), nullptr);
}

TEST_F(EditorApplyTest, ApplyInTheTurningToolsRunsNothing)
{
    for (int32_t mode : {1, 3}) {
        SCOPED_TRACE(mode);
        open(flatPhoto(400, 300, 100, 150, 200));
        editor->setMode(mode);
        const gfx::ImageRef before = editor->img_canvas->image();
        editor->on_apply_touched();
        settle();
        EXPECT_EQ(editor->alert_applying_changes(), nullptr);
        EXPECT_EQ(editor->img_canvas->image(), before);
        EXPECT_TRUE(owner->dones.empty());
    }
}

TEST_F(EditorApplyTest, ARunsStartHoldsTouchesBackAndALongOneShowsTheSpinner)
{
    const struct {
        gfx::Size preview;
        bool is_long;
    } cases[] = {{gfx::Size(400, 300), false}, {gfx::Size(1024, 768), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.is_long);
        open(blockPhoto(1024, 768), c.preview);
        editor->setMode(4);
        holdRunsUntilReleased();
        releaseGammaAt(0.5f);
        const ui::View& root = *editor->view();
        ASSERT_EQ(root.subviews().back(), editor->waiting_view) << "on top";
        for (const ui::ViewRef& subview : editor->waiting_view->subviews())
            EXPECT_EQ(subview->isHidden(), !c.is_long);
        release->store(true);
        ASSERT_TRUE(waitFor([&] { return editor->waiting_view->superview() == nullptr; }));
        release->store(false);
    }
}

TEST_F(EditorApplyTest, APreviewOfAnotherWidthKeepsTheSizeOnScreen)
{
    open(blockPhoto(800, 600), gfx::Size(400, 300));
    editor->setMode(4);
    const float scale = editor->scale(), scale_max = editor->scale_max();
    const gfx::Rect frame = editor->img_canvas->frame();
    releaseGammaAt(0.5f);
    ASSERT_TRUE(waitFor([&] { return editor->btn_apply->isEnabled(); }));
    EXPECT_EQ(editor->img_canvas->image()->pixelWidth(), 400);
    EXPECT_FLOAT_EQ(editor->scale(), scale * 2);
    EXPECT_FLOAT_EQ(editor->scale_max(), scale_max * 2);
    EXPECT_NEAR(editor->img_canvas->frame().width(), frame.width(), 0.01);
    EXPECT_TRUE(editor->btn_reset_tool->isEnabled());
    EXPECT_TRUE(editor->has_changed());
}

TEST_F(EditorApplyTest, ResetShowsTheFullImageAgain)
{
    open(flatPhoto(400, 300, 100, 150, 200), gfx::Size(200, 150));
    previewGamma();
    tapTitled("Reset");
    EXPECT_EQ(editor->img_canvas->image(), editor->image());
    EXPECT_FALSE(editor->btn_apply->isEnabled());
    EXPECT_FALSE(editor->btn_reset_tool->isEnabled());
    EXPECT_FALSE(editor->image_adjuster()->has_changed());
}

// A run under way when the tool changes must not land in the next tool.
TEST_F(EditorApplyTest, LeavingTheGammaToolDuringAPreviewDeliversNothing)
{
    open(flatPhoto(400, 300, 100, 150, 200));
    editor->setMode(4);
    holdRunsUntilReleased();
    releaseGammaAt(0.5f);
    const gfx::ImageRef image = editor->image();
    // Something else may still hold the adjuster (a report on its way, its
    // panel's animation): dropping it alone does not stop its run.
    const std::shared_ptr<ImageAdjuster> held = editor->image_adjuster();
    editor->setMode(5);
    EXPECT_FALSE(held->is_background_thread_active()) << "the run was stopped before the mode changed";
    release->store(true);
    driver.runUntilIdle();
    settle();
    EXPECT_EQ(editor->img_canvas->image(), image);
    EXPECT_EQ(editor->image(), image);
    EXPECT_FALSE(editor->btn_apply->isEnabled());
    EXPECT_FALSE(editor->has_changed());
}

TEST_F(EditorApplyTest, ThePaintModePaintsOnTheCanvas)
{
    open(flatPhoto(400, 300, 100, 150, 200));
    editor->setMode(20);
    settle();
    // On screen a frame is drawn between the user's steps; the canvas lays
    // its back texture down again at its first one.
    driver.render();
    EXPECT_EQ(editor->controlled_view(), editor->canvas);
    EXPECT_EQ(editor->canvas->superview(), editor->view().get());
    EXPECT_EQ(editor->img_canvas->superview(), nullptr);
    EXPECT_EQ(editor->cur_toolbar(), editor->tbr_paint);
    EXPECT_EQ(editor->image_paint(), editor->image());
    EXPECT_EQ(editor->canvas->bounds(), gfx::Rect(0, 0, 400, 300));
    EXPECT_FLOAT_EQ(editor->canvas->draw_radius(), 20 / editor->scale());
    EXPECT_FALSE(editor->btn_apply->isEnabled());

    // Move: the finger pans the canvas instead of painting.
    editor->seg_paint_mode->setSelectedSegmentIndex(1);
    editor->on_paint_mode_value_changed(editor->seg_paint_mode.get());
    const gfx::Point centre = editor->canvas->center();
    driver.drag(ui::Point(512, 400), ui::Point(560, 420));
    EXPECT_EQ(editor->canvas->center(), gfx::Point(centre.x + 48, centre.y + 20));
    EXPECT_FALSE(editor->btn_apply->isEnabled());

    // Choosing the texture paints again; paint with the current picture's twin.
    const gfx::ImageRef red = flatPhoto(400, 300, 250, 0, 0);
    editor->seg_paint_texture->setSelectedSegmentIndex(1);
    editor->on_paint_texture_value_changed(editor->seg_paint_texture.get());
    EXPECT_EQ(editor->seg_paint_mode->selectedSegmentIndex(), 0);
    EXPECT_TRUE(editor->canvas->isUserInteractionEnabled());
    editor->canvas->setCur_texture(red);
    const gfx::Point middle = editor->canvas->center();
    const size_t middle_pixel = (150 * 400 + 200) * 4;
    driver.drag(ui::Point(middle.x - 40, middle.y), ui::Point(middle.x + 40, middle.y));
    EXPECT_TRUE(editor->btn_apply->isEnabled());
    EXPECT_TRUE(editor->btn_reset_tool->isEnabled());
    EXPECT_TRUE(editor->has_changed());

    // Reset drops the strokes.
    tapTitled("Reset");
    EXPECT_EQ(argbPixels(editor->get_result_image())[middle_pixel + 1], 100);
    EXPECT_FALSE(editor->btn_apply->isEnabled());
    EXPECT_FALSE(editor->btn_reset_tool->isEnabled());
    driver.render();

    const gfx::Point recentred = editor->canvas->center();
    driver.drag(ui::Point(recentred.x - 40, recentred.y), ui::Point(recentred.x + 40, recentred.y));
    EXPECT_TRUE(editor->btn_apply->isEnabled());
    tapTitled("Apply");
    const gfx::ImageRef composite = editor->image();
    ASSERT_EQ(composite->pixelWidth(), 400);
    const std::vector<uint8_t> pixels = argbPixels(composite);
    EXPECT_GT(pixels[middle_pixel + 1], 150) << "painted red in the middle";
    EXPECT_EQ(pixels[1], 100) << "untouched in the corner";
    EXPECT_FALSE(editor->btn_reset_tool->isEnabled());
}

// The whole edit a user makes, headless: the picker's Gamma, the slider
// released at 0.5, Apply; the owner's Done image holds the gamma table's
// value of its block's colour at every pixel.
TEST_F(EditorApplyTest, AGammaEditFromPickerToDone)
{
    const int width = 1024, height = 768;
    open(blockPhoto(width, height));
    tapTitled("Tools");
    ASSERT_NE(editor->tool_select_vc(), nullptr);
    // "Gamma" is the sixth row of the tools' tab.
    ui::TableView& table = *editor->tool_select_vc()->tools_vc()->table_view();
    const gfx::Rect row = table.convertRectToView(table.rectForRowAtIndexPath(ui::IndexPath::forRow(5, 0)), nullptr);
    driver.tap(gfx::Point{row.midX(), row.midY()});
    driver.finishAnimations();
    ASSERT_EQ(editor->mode(), 4);
    releaseGammaAt(0.5f);
    ASSERT_TRUE(waitFor([&] { return editor->btn_apply->isEnabled(); }));
    ASSERT_TRUE(tapTitled("Apply"));
    ASSERT_TRUE(waitFor([&] { return !owner->dones.empty(); }));
    driver.finishAnimations();

    ASSERT_EQ(owner->dones.size(), 1u);
    const gfx::ImageRef done = owner->dones[0].image;
    ASSERT_EQ(done->pixelWidth(), width);
    ASSERT_EQ(done->pixelHeight(), height);
    EXPECT_TRUE(owner->dones[0].has_changed);
    const std::vector<uint8_t> pixels = argbPixels(done);
    size_t wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto colour = blockColour(x / 256, y / 256);
            const uint8_t* p = pixels.data() + (size_t(y) * width + size_t(x)) * 4;
            wrong += p[0] != 255 || p[1] != gammaOf(colour[0], 0.5f) || p[2] != gammaOf(colour[1], 0.5f) ||
                p[3] != gammaOf(colour[2], 0.5f);
        }
    EXPECT_EQ(wrong, 0u);
    EXPECT_NE(gammaOf(blockColour(0, 0)[0], 0.5f), blockColour(0, 0)[0]) << "the edit changes the picture";
}
