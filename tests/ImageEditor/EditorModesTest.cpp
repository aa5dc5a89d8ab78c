// The editor's tools and modes, its fitting and zoom, its touches, its turns
// with the device and its warning banner.

#include "EditorScreenTest.h"

#include <cmath>

using editor_test::blockPhoto;
using Editor = ImageEditorViewController;

namespace {

class EditorModesTest : public editor_test::EditorScreenTest {};

bool isOnScreen(const std::shared_ptr<Editor>& editor, const ui::ViewRef& view)
{
    return view && view->superview() == editor->view().get();
}

size_t indexIn(const ui::View& parent, const ui::View* child)
{
    const auto& subviews = parent.subviews();
    for (size_t i = 0; i < subviews.size(); ++i)
        if (subviews[i].get() == child)
            return i;
    return subviews.size();
}

}  // namespace

TEST_F(EditorModesTest, EachModeSetsUpItsToolbarNameAndAdjuster)
{
    open(blockPhoto(300, 200));
    struct Case {
        int32_t mode;
        std::shared_ptr<ui::Toolbar> Editor::*toolbar;  // null: no toolbar or the adjuster's panel
        const char* name;
        bool gamma;
    };
    const Case cases[] = {
        {0, nullptr, "", false},
        {1, &Editor::tbr_rotate, "Rotate", false},
        {2, &Editor::tbr_crop, "Crop", false},
        {3, &Editor::tbr_alignment, "", false},
        {4, nullptr, "Gamma", true},
        {5, nullptr, "", false},
        {22, nullptr, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        editor->setMode(c.mode);
        settle();
        EXPECT_EQ(editor->mode(), c.mode);
        EXPECT_EQ(editor->m_lbl_tool_name->text(), c.name);
        const ui::ViewRef expected = c.toolbar ? (*editor).*c.toolbar
            : c.gamma                          ? editor->image_adjuster()->view()
                                               : nullptr;
        EXPECT_EQ(editor->cur_toolbar(), expected);
        EXPECT_EQ(editor->image_adjuster() != nullptr, c.gamma);
        if (c.gamma) {
            EXPECT_NE(dynamic_cast<ImageAdjusterGamma*>(editor->image_adjuster().get()), nullptr);
        }
        if (editor->cur_toolbar()) {
            EXPECT_TRUE(isOnScreen(editor, editor->cur_toolbar()));
            EXPECT_EQ(editor->cur_toolbar()->frame().maxY(), 768);
        }
        EXPECT_EQ(editor->lbl_image_size->isHidden(), c.mode != 0);
        EXPECT_EQ(editor->lbl_image_size->text(), "300x200");
        // Only the crop tool has something to apply from the start: its frame.
        EXPECT_EQ(editor->btn_apply->isEnabled(), c.mode == 2);
        EXPECT_EQ(editor->btn_reset_tool->isEnabled(), false);
        // Exactly one of the two canvases, behind the toolbars.
        EXPECT_TRUE(isOnScreen(editor, editor->img_canvas));
        EXPECT_FALSE(isOnScreen(editor, editor->canvas));
        EXPECT_EQ(editor->controlled_view(), editor->img_canvas);
        const ui::View& root = *editor->view();
        EXPECT_LT(indexIn(root, editor->img_canvas.get()), indexIn(root, editor->main_toolbar.get()));
        EXPECT_EQ(root.subviews().front(), editor->m_background);
    }
}

TEST_F(EditorModesTest, SettingTheCurrentModeAgainTakesTheShownResultAsTheImage)
{
    open(blockPhoto(300, 200));
    editor->setMode(4);
    releaseGammaAt(0.5f);
    ASSERT_TRUE(waitFor([&] { return editor->btn_apply->isEnabled(); }));
    const gfx::ImageRef shown = editor->img_canvas->image();
    ASSERT_NE(shown, editor->image());

    editor->setMode(4);
    EXPECT_EQ(editor->image(), shown);
    EXPECT_EQ(editor->mode(), 4);
    ASSERT_NE(editor->image_adjuster(), nullptr);
    EXPECT_FALSE(editor->image_adjuster()->has_changed()) << "a fresh adjuster";
    EXPECT_FALSE(editor->btn_apply->isEnabled());
}

TEST_F(EditorModesTest, FitsThePhotoBetweenTheToolbars)
{
    struct Case {
        int width, height;
        float scale, scale_min;
    };
    const Case cases[] = {
        {3000, 2000, 1024.0f / 3000, 320.0f / 3000 * 0.9f},
        {500, 400, 724.0f / 400, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        open(blockPhoto(c.width, c.height));
        EXPECT_FLOAT_EQ(editor->scale(), c.scale);
        EXPECT_FLOAT_EQ(editor->scale_min(), c.scale_min);
        EXPECT_EQ(editor->img_canvas->bounds(), gfx::Rect(0, 0, c.width, c.height));
        const gfx::Rect frame = editor->img_canvas->frame();
        EXPECT_NEAR(frame.width(), c.width * c.scale, 0.01);
        // Centred below the 44-point top toolbar, no tool toolbar in mode 0.
        const gfx::Float top = 44;
        EXPECT_NEAR(frame.midX(), 512, 0.01);
        EXPECT_NEAR(frame.midY(), top + (768 - top) / 2, 0.01);
    }
    EXPECT_EQ(editor->lbl_image_size->text(), "500x400");

    // With a tool's toolbar the room shrinks by its height too.
    editor->setMode(1);
    const gfx::Float top = 44, bottom = editor->tbr_rotate->frame().height();
    EXPECT_NEAR(editor->img_canvas->frame().midY(), top + (768 - top - bottom) / 2, 0.01);
}

TEST_F(EditorModesTest, APinchStopsAtTheSmallestAllowedSize)
{
    struct Case {
        int width, height;
        bool wide;
        gfx::Float limit;
    };
    const Case cases[] = {{1000, 600, true, 288}, {600, 1000, false, 230.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        open(blockPhoto(c.width, c.height));
        for (int i = 0; i < 12; ++i)
            driver.pinch(ui::Point(512, 406), 400, 100, 30);
        const gfx::Rect frame = editor->img_canvas->frame();
        const gfx::Float side = c.wide ? frame.width() : frame.height();
        // A step of this pinch shrinks by at most 100 / 110.
        EXPECT_GE(side, c.limit);
        EXPECT_LT(side * 100 / 110, c.limit);
        EXPECT_LT(editor->scale(), 1);
    }
}

TEST_F(EditorModesTest, ADoubleTapFitsAgainOnlyWhereTheToolAllowsIt)
{
    open(blockPhoto(1000, 600));
    const float fitted = editor->scale();
    const struct {
        int32_t mode;
        bool refits;
    } cases[] = {{1, false}, {2, false}, {3, false}, {11, false}, {12, false}, {19, false}, {4, true}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        editor->setMode(c.mode);
        settle();
        editor->setScale(fitted * 1.5f);
        driver.advance(1);
        driver.doubleTap(ui::Point(512, 300));
        driver.advance(1);
        EXPECT_FLOAT_EQ(editor->scale(), c.refits ? fitted : fitted * 1.5f);
        EXPECT_FALSE(editor->toolbars_hidden()) << "the second tap cancels the first one's toggle";
    }
}

TEST_F(EditorModesTest, ASingleTapTogglesTheToolbarsAfterAPause)
{
    open(blockPhoto(1000, 600));
    editor->setMode(1);
    settle();
    driver.tap(ui::Point(512, 300));
    driver.advance(0.29);
    EXPECT_FALSE(editor->toolbars_hidden());
    driver.advance(0.02);
    EXPECT_TRUE(editor->toolbars_hidden());
    driver.finishAnimations();
    EXPECT_EQ(editor->main_toolbar->frame().maxY(), 0);
    EXPECT_EQ(editor->tbr_rotate->frame().minY(), 768);

    driver.tap(ui::Point(512, 300));
    driver.advance(0.31);
    driver.finishAnimations();
    EXPECT_FALSE(editor->toolbars_hidden());
    EXPECT_EQ(editor->main_toolbar->frame().minY(), 0);
    EXPECT_EQ(editor->tbr_rotate->frame().maxY(), 768);
}

TEST_F(EditorModesTest, TheEndOfATouchStopsARunningPreview)
{
    open(blockPhoto(600, 400));
    editor->setMode(4);
    holdRunsUntilReleased();
    releaseGammaAt(0.5f);
    ASSERT_TRUE(gamma().is_background_thread_active());
    ASSERT_EQ(editor->waiting_view->superview(), editor->view().get());
    const gfx::ImageRef before = editor->img_canvas->image();

    driver.tap(ui::Point(512, 300));
    EXPECT_FALSE(gamma().is_background_thread_active()) << "the touch waited for the stopped worker";
    release->store(true);
    driver.advance(1);
    driver.runUntilIdle();
    EXPECT_EQ(editor->img_canvas->image(), before) << "a stopped run delivers nothing";
    EXPECT_EQ(editor->waiting_view->superview(), nullptr) << "nothing holds the toolbars back any more";
    EXPECT_FALSE(editor->btn_apply->isEnabled());
}

TEST_F(EditorModesTest, TheCanvasTurnsWithTheDeviceOnlyWhenAsked)
{
    const gfx::Rect upright(0, 0, 1000, 600);
    open(blockPhoto(1000, 600));
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft);
    driver.finishAnimations();
    EXPECT_EQ(editor->canvas_rotation_angle(), 0);
    EXPECT_EQ(editor->img_canvas->bounds(), upright);
    EXPECT_TRUE(editor->img_canvas->transform().isIdentity() ||
                editor->img_canvas->transform() == gfx::AffineTransform::makeScale(editor->scale(), editor->scale()));

    fnd::UserDefaults::standard().setBool(true, Editor::kAutorotateCanvasKey);
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft);
    driver.finishAnimations();
    EXPECT_NEAR(editor->canvas_rotation_angle(), 3.1415927f / 2, 1e-5);
    EXPECT_EQ(editor->img_canvas->bounds(), gfx::Rect(0, 0, 600, 1000)) << "sides exchanged for the turn";
    EXPECT_TRUE(editor->image_at().isIdentity()) << "a turn with the device is for display only";
    const gfx::Rect frame = editor->img_canvas->frame();
    EXPECT_GT(frame.width(), frame.height()) << "the turned picture lies as the photo does";

    // A tool that does not follow the device turns the canvas back.
    editor->setMode(1);
    driver.finishAnimations();
    EXPECT_NEAR(editor->canvas_rotation_angle(), 0, 1e-5);
    EXPECT_TRUE(editor->image_at().isIdentity());
}

TEST_F(EditorModesTest, TheWarningShowsBelowTheTopToolbarForFiveSeconds)
{
    open(blockPhoto(300, 200));
    editor->display_warning();
    ASSERT_EQ(editor->warning_view->superview(), editor->view().get());
    EXPECT_EQ(editor->warning_view->frame().minY(), 44);
    driver.advance(1);
    EXPECT_FLOAT_EQ(editor->warning_view->alpha(), 1);
    driver.advance(4.5);
    EXPECT_EQ(editor->warning_view->superview(), editor->view().get());
    driver.advance(0.6);
    EXPECT_EQ(editor->warning_view->superview(), editor->view().get()) << "fading";
    driver.advance(1);
    EXPECT_EQ(editor->warning_view->superview(), nullptr);
}
