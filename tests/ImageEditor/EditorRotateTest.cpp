// The rotate tool: quarter turns and mirrors collected on the canvas and
// rendered only when the result is asked for; device turns stay out of it.

#include "EditorScreenTest.h"

#include <cmath>

using editor_test::argbPixels;
using editor_test::photoOf;
using Editor = ImageEditorViewController;

namespace {

class EditorRotateTest : public editor_test::EditorScreenTest {
protected:
    // Opens the editor on `photo` in the rotate tool.
    void rotating(const gfx::ImageRef& photo)
    {
        open(photo);
        editor->setMode(Editor::kModeRotate);
        settle();
    }
};

// Every pixel its own colour, none black.
gfx::ImageRef gradientPhoto(int width, int height)
{
    return photoOf(width, height, [](int x, int y) {
        return std::array<uint8_t, 3>{uint8_t(20 + 9 * x), uint8_t(30 + 11 * y), uint8_t(60 + 3 * (x + y))};
    });
}

// `turned` is `source` turned a quarter clockwise: the source's left column,
// read bottom up, is the result's top row.
void expectClockwiseQuarterTurn(const gfx::ImageRef& source, const gfx::ImageRef& turned)
{
    const int w = int(source->pixelWidth()), h = int(source->pixelHeight());
    ASSERT_EQ(int(turned->pixelWidth()), h);
    ASSERT_EQ(int(turned->pixelHeight()), w);
    const std::vector<uint8_t> from = argbPixels(source), to = argbPixels(turned);
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < h; ++x) {
            const size_t target = (size_t(y) * size_t(h) + size_t(x)) * 4;
            const size_t origin = (size_t(h - 1 - x) * size_t(w) + size_t(y)) * 4;
            for (size_t channel = 0; channel < 4; ++channel)
                ASSERT_EQ(to[target + channel], from[origin + channel]) << "result pixel " << x << ", " << y;
        }
}

}  // namespace

TEST_F(EditorRotateTest, QuarterTurnsExchangeTheSidesAndMirrorsKeepThem)
{
    struct Case {
        const char* name;
        void (Editor::*action)();
        gfx::Size size;
    };
    const Case cases[] = {
        {"clockwise", &Editor::on_rotate_cw_touched, gfx::Size(200, 300)},
        {"counter-clockwise", &Editor::on_rotate_ccw_touched, gfx::Size(200, 300)},
        {"left-right", &Editor::on_flip_x_touched, gfx::Size(300, 200)},
        {"top-bottom", &Editor::on_flip_y_touched, gfx::Size(300, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const gfx::ImageRef photo = gradientPhoto(300, 200);
        rotating(photo);
        ASSERT_FALSE(editor->btn_reset_tool->isEnabled());
        ((*editor).*c.action)();
        settle();
        EXPECT_TRUE(editor->has_changed());
        EXPECT_TRUE(editor->btn_reset_tool->isEnabled());
        // Nothing rendered yet: the canvas still shows the photo itself.
        EXPECT_EQ(editor->img_canvas->image(), photo);
        const gfx::ImageRef result = editor->get_rotate_result_image();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(gfx::Size(gfx::Float(result->pixelWidth()), gfx::Float(result->pixelHeight())), c.size);
    }
}

TEST_F(EditorRotateTest, AClockwiseTurnMovesEveryPixelAsAQuarterTurnDoes)
{
    const gfx::ImageRef photo = gradientPhoto(3, 2);
    rotating(photo);
    editor->on_rotate_cw_touched();
    settle();
    expectClockwiseQuarterTurn(photo, editor->get_rotate_result_image());
}

TEST_F(EditorRotateTest, FourTurnsComeBackToThePhotoByteForByte)
{
    const gfx::ImageRef photo = gradientPhoto(30, 20);
    rotating(photo);
    for (int turn = 0; turn < 4; ++turn)
        editor->on_rotate_cw_touched();
    settle();
    const gfx::AffineTransform at = editor->image_at();
    for (const gfx::Float entry : {at.a - 1, at.b, at.c, at.d - 1, at.tx, at.ty})
        EXPECT_NEAR(entry, 0, 1e-5);
    const gfx::ImageRef result = editor->get_rotate_result_image();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(argbPixels(result), argbPixels(photo));
}

TEST_F(EditorRotateTest, ApplyChangesNothingUntilTheModeChanges)
{
    const gfx::ImageRef photo = gradientPhoto(30, 20);
    rotating(photo);
    editor->on_rotate_cw_touched();
    editor->on_apply_touched();
    settle();
    EXPECT_EQ(editor->image(), photo);
    EXPECT_EQ(editor->img_canvas->image(), photo);

    editor->setMode(Editor::kModePreview);
    settle();
    expectClockwiseQuarterTurn(photo, editor->image());
    EXPECT_TRUE(editor->image_at().isIdentity());
}

TEST_F(EditorRotateTest, DeviceTurnsStayOutOfTheResult)
{
    fnd::UserDefaults::standard().setBool(true, Editor::kAutorotateCanvasKey);
    const gfx::ImageRef photo = gradientPhoto(30, 20);
    open(photo);
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft);
    settle();
    ASSERT_NE(editor->canvas_rotation_angle(), 0) << "the canvas follows the device in mode 0";

    editor->setMode(Editor::kModeRotate);
    settle();
    editor->on_rotate_cw_touched();
    settle();
    expectClockwiseQuarterTurn(photo, editor->get_rotate_result_image());
}

TEST_F(EditorRotateTest, ResetStandsTheCanvasUprightAndForgetsTheTurns)
{
    const gfx::ImageRef photo = gradientPhoto(30, 20);
    rotating(photo);
    const gfx::AffineTransform upright = editor->img_canvas->transform();
    editor->on_rotate_cw_touched();
    editor->on_flip_x_touched();
    settle();
    editor->on_reset_tool_touched();
    settle();
    EXPECT_TRUE(editor->image_at().isIdentity());
    EXPECT_FALSE(editor->btn_reset_tool->isEnabled());
    const gfx::AffineTransform shown = editor->img_canvas->transform();
    EXPECT_NEAR(shown.b, 0, 1e-5);
    EXPECT_GT(shown.a * upright.a, 0) << "not mirrored";
    EXPECT_EQ(argbPixels(editor->get_rotate_result_image()), argbPixels(photo));
}
