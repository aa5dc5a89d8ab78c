// The alignment tool: the slider that turns the picture, the largest upright
// rectangle inside the turned picture, and the straightened rendering.

#include "EditorScreenTest.h"

#include <cmath>

using editor_test::photoOf;
using Editor = ImageEditorViewController;

namespace {

constexpr float kPi = 3.1415927f;

class EditorAlignmentTest : public editor_test::EditorScreenTest {
protected:
    void aligning()
    {
        open(photoOf(300, 200, [](int x, int y) {
            return std::array<uint8_t, 3>{uint8_t(20 + x % 200), uint8_t(30 + y), uint8_t(90)};
        }));
        editor->setMode(Editor::kModeAlignment);
        settle();
        ASSERT_NE(editor->alignment_slider(), nullptr);
    }
    // Moves the slider to `value` as a finger would: value changed, no release.
    void slideTo(float value)
    {
        editor->alignment_slider()->setValue(value);
        settle();
    }
};

// Whether every corner of `candidate`, turned by -angle about the centre of
// `outer`, lies inside `outer` (its right and bottom edges outside).
bool turnedCornersInside(const gfx::Rect& candidate, const gfx::Rect& outer, float angle)
{
    const gfx::Point centre(outer.midX(), outer.midY());
    const float c = std::cos(-angle), s = std::sin(-angle);
    for (const auto& [x, y] : {std::pair{candidate.minX(), candidate.minY()},
                               {candidate.maxX(), candidate.minY()},
                               {candidate.maxX(), candidate.maxY()},
                               {candidate.minX(), candidate.maxY()}}) {
        const float dx = x - centre.x, dy = y - centre.y;
        const float tx = centre.x + c * dx - s * dy, ty = centre.y + s * dx + c * dy;
        if (!(tx >= outer.minX() && tx < outer.maxX() && ty >= outer.minY() && ty < outer.maxY()))
            return false;
    }
    return true;
}

}  // namespace

TEST_F(EditorAlignmentTest, TheSliderRunsFromMinusToPlus35WithoutAColouredFill)
{
    aligning();
    VTSlider& slider = *editor->alignment_slider();
    EXPECT_EQ(slider.superview(), editor->tbr_alignment.get());
    // The slider keeps its own height.
    EXPECT_EQ(slider.frame().origin, gfx::Point(0, 30));
    EXPECT_EQ(slider.frame().width(), 320);
    EXPECT_EQ(slider.minimumValue(), -35);
    EXPECT_EQ(slider.maximumValue(), 35);
    EXPECT_EQ(slider.value(), 0);
    EXPECT_EQ(slider.filled_track_image(), slider.empty_track_image());
    EXPECT_EQ(editor->lbl_alignment_angle->text(), "0");
    ASSERT_NE(editor->alignment_preview(), nullptr);
    EXPECT_TRUE(editor->alignment_preview()->isHidden());
    EXPECT_FALSE(editor->has_changed());
}

TEST_F(EditorAlignmentTest, TheLabelShowsTheRoundedValueAndThePictureTurnsAgainstIt)
{
    aligning();
    struct Case {
        float value;
        const char* label;
    };
    for (const Case& c : {Case{12.6f, "13"}, Case{-7.4f, "-7"}, Case{35, "35"}, Case{0.2f, "0"}}) {
        SCOPED_TRACE(c.value);
        slideTo(c.value);
        EXPECT_EQ(editor->lbl_alignment_angle->text(), c.label);
        EXPECT_NEAR(editor->canvas_rotation_angle(), -c.value / 180 * kPi, 1e-5);
        EXPECT_FALSE(editor->alignment_preview()->isHidden());
        EXPECT_TRUE(editor->has_changed());
        EXPECT_TRUE(editor->btn_reset_tool->isEnabled());
    }
}

TEST_F(EditorAlignmentTest, UprightTheKeptRectangleIsOneShrinkStepSmaller)
{
    const gfx::Rect kept = Editor::find_max_inscribed_insetted_rect_of_rect(gfx::Rect(0, 0, 300, 200), 0);
    EXPECT_NEAR(kept.width(), 290, 1e-3);
    EXPECT_NEAR(kept.height(), 193.333f, 1e-2);
    EXPECT_NEAR(kept.midX(), 150, 1e-3);
    EXPECT_NEAR(kept.midY(), 100, 1e-3);
}

TEST_F(EditorAlignmentTest, TurnedTheKeptRectangleIsTheFirstOfTheSeriesThatFits)
{
    const gfx::Rect outer(10, 20, 300, 200);
    const float shrink = 290.0f / 300;
    for (const float degrees : {35.0f, -35.0f, 12.0f}) {
        SCOPED_TRACE(degrees);
        const float angle = degrees / 180 * kPi;
        const gfx::Rect kept = Editor::find_max_inscribed_insetted_rect_of_rect(outer, angle);
        ASSERT_FALSE(kept.isNull());
        EXPECT_NEAR(kept.midX(), outer.midX(), 1e-3);
        EXPECT_NEAR(kept.midY(), outer.midY(), 1e-3);
        EXPECT_NEAR(kept.width() / kept.height(), 1.5f, 1e-3);
        EXPECT_TRUE(turnedCornersInside(kept, outer, angle));
        const gfx::Size larger(kept.width() / shrink, kept.height() / shrink);
        const gfx::Rect previous(outer.midX() - larger.width / 2, outer.midY() - larger.height / 2, larger.width,
                                 larger.height);
        EXPECT_FALSE(turnedCornersInside(previous, outer, angle)) << "the step before did not fit";
    }
}

TEST_F(EditorAlignmentTest, NoRectangleAboveOnePointGivesTheNullRectangle)
{
    for (const gfx::Rect& tiny : {gfx::Rect(0, 0, 11, 11), gfx::Rect(0, 0, 5, 3), gfx::Rect(0, 0, 0, 0)})
        EXPECT_TRUE(Editor::find_max_inscribed_insetted_rect_of_rect(tiny, 35.0f / 180 * kPi).isNull());
}

TEST_F(EditorAlignmentTest, AReleaseRendersTheStraightenedMiddleOnce)
{
    aligning();
    slideTo(10);
    const gfx::Rect kept = editor->alignment_preview()->crop_rect();
    ASSERT_FALSE(kept.isNull());
    const float scale = editor->scale();
    editor->on_alignment_touch_up_inside(editor->alignment_slider().get());
    settle();
    const gfx::ImageRef straightened = editor->img_canvas->image();
    ASSERT_NE(straightened, editor->image());
    EXPECT_EQ(int(straightened->pixelWidth()), int(std::lround(kept.width() / scale)));
    EXPECT_EQ(int(straightened->pixelHeight()), int(std::lround(kept.height() / scale)));
    EXPECT_TRUE(editor->alignment_preview()->isHidden());
    EXPECT_TRUE(editor->image_at().isIdentity());
    const gfx::AffineTransform shown = editor->img_canvas->transform();
    EXPECT_NEAR(shown.b, 0, 1e-5) << "the rendering stands upright";

    editor->on_alignment_touch_up_inside(editor->alignment_slider().get());
    EXPECT_EQ(editor->img_canvas->image(), straightened) << "a second release renders nothing";

    // The next move starts from the unstraightened picture again.
    slideTo(-5);
    EXPECT_EQ(editor->img_canvas->image(), editor->image());
    EXPECT_NEAR(editor->canvas_rotation_angle(), 5.0f / 180 * kPi, 1e-5);
    EXPECT_NEAR(std::atan2(editor->img_canvas->transform().b, editor->img_canvas->transform().a), 5.0f / 180 * kPi,
                1e-4);
}

TEST_F(EditorAlignmentTest, LeavingTheToolShowsItsPictureUprightAndUnshaded)
{
    for (const bool released : {true, false}) {
        SCOPED_TRACE(released ? "released" : "still held");
        aligning();
        const gfx::ImageRef unstraightened = editor->image();
        slideTo(10);
        if (released)
            editor->on_alignment_touch_up_inside(editor->alignment_slider().get());
        const gfx::ImageRef shown = editor->img_canvas->image();
        editor->setMode(Editor::kModePreview);
        settle();
        EXPECT_EQ(editor->image(), shown);
        EXPECT_EQ(shown == unstraightened, !released);
        EXPECT_NEAR(editor->img_canvas->transform().b, 0, 1e-5);
        EXPECT_TRUE(editor->alignment_preview()->isHidden());
    }
}

TEST_F(EditorAlignmentTest, ResetRebuildsTheSliderWithThePictureUpright)
{
    aligning();
    slideTo(20);
    const std::shared_ptr<VTSlider> first = editor->alignment_slider();
    editor->on_reset_tool_touched();
    settle();
    ASSERT_NE(editor->alignment_slider(), first);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(editor->alignment_slider()->value(), 0);
    EXPECT_EQ(editor->canvas_rotation_angle(), 0);
    EXPECT_NEAR(editor->img_canvas->transform().b, 0, 1e-5);
    EXPECT_TRUE(editor->alignment_preview()->isHidden());
    EXPECT_EQ(editor->img_canvas->image(), editor->image());
}
