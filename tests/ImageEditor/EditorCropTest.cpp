// The crop tool: the frame over the canvas, its turns, presets and drags,
// the crop itself, and Done's question.

#include "EditorScreenTest.h"

#include "CropView/CropView.h"

#include "uikit/AlertView.h"

#include <cmath>

using editor_test::argbPixels;
using editor_test::photoOf;
using Editor = ImageEditorViewController;

namespace {

gfx::Point centreOf(const gfx::Rect& r) { return gfx::Point(r.midX(), r.midY()); }

class EditorCropTest : public editor_test::EditorScreenTest {
protected:
    // The editor in the crop tool on a 600 x 400 photo of distinct pixels, none black.
    void cropping()
    {
        photo = photoOf(600, 400, [](int x, int y) {
            return std::array<uint8_t, 3>{uint8_t(20 + x % 200), uint8_t(30 + y % 200), uint8_t(60 + (x + y) % 190)};
        });
        open(photo);
        editor->setMode(Editor::kModeCrop);
        settle();
        ASSERT_NE(frame(), nullptr);
    }
    CropView* frame() const { return editor->crop_overlay().get(); }
    // The frame's rectangle on the screen.
    gfx::Rect onScreen() const { return frame()->convertRectToView(frame()->crop_rect(), editor->view().get()); }
    // Places the frame's rectangle over `pixels` of the upright canvas picture.
    void frameOverPixels(const gfx::Rect& pixels)
    {
        frame()->setCrop_rect(editor->img_canvas->convertRectToView(pixels, frame()));
    }
    void expectAlert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons)
    {
        ui::AlertView* alert = driver.visibleAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), title);
        EXPECT_EQ(alert->message(), message);
        std::vector<std::string> titles;
        for (int i = 0; i < alert->numberOfButtons(); ++i)
            titles.push_back(alert->buttonTitleAtIndex(i));
        EXPECT_EQ(titles, buttons);
    }

    gfx::ImageRef photo;
};

}  // namespace

TEST_F(EditorCropTest, TheFrameStartsOverTheMiddleOfTheScreen)
{
    cropping();
    const gfx::Rect screen = editor->view()->bounds();
    EXPECT_EQ(frame()->superview(), editor->view().get());
    EXPECT_EQ(frame()->bounds(), gfx::Rect(0, 0, 852, 852));
    EXPECT_EQ(frame()->center(), centreOf(screen));
    EXPECT_EQ(onScreen(), gfx::Rect(screen.width() / 4, screen.height() / 4, screen.width() / 2, screen.height() / 2));
    EXPECT_EQ(frame()->scale(), editor->scale());
    EXPECT_EQ(frame()->image(), photo);
    EXPECT_EQ(editor->crop_turn_step(), 5);
    EXPECT_EQ(editor->btn_rotate_degree->title(), "5°");
    EXPECT_EQ(editor->crop_frame_angle(), 0);
    EXPECT_TRUE(editor->btn_apply->isEnabled());
}

TEST_F(EditorCropTest, AnUprightCropCutsTheRoundedRectanglesPixels)
{
    cropping();
    frameOverPixels(gfx::Rect(100.4f, 50.6f, 200.2f, 120.3f));
    editor->on_crop_touched();
    settle();
    const gfx::ImageRef cut = editor->img_canvas->image();
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(int(cut->pixelWidth()), 200);
    ASSERT_EQ(int(cut->pixelHeight()), 120);
    const std::vector<uint8_t> from = argbPixels(photo), to = argbPixels(cut);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            for (size_t channel = 0; channel < 4; ++channel)
                ASSERT_EQ(to[(size_t(y) * 200 + size_t(x)) * 4 + channel],
                          from[(size_t(y + 51) * 600 + size_t(x + 100)) * 4 + channel])
                    << x << ", " << y;
    EXPECT_TRUE(editor->has_changed());
    EXPECT_TRUE(editor->btn_reset_tool->isEnabled());
    // The cut becomes the image with the next tool.
    EXPECT_EQ(editor->image(), photo);
    editor->setMode(Editor::kModePreview);
    settle();
    EXPECT_EQ(editor->image(), cut);
}

TEST_F(EditorCropTest, ATurnedCropIsBlackWhereThePictureIsNot)
{
    cropping();
    frameOverPixels(gfx::Rect(0, 0, 600, 400));
    editor->on_crop_rotate_right_touched();
    editor->on_crop_rotate_right_touched();
    settle();
    ASSERT_EQ(editor->crop_frame_angle(), 10);
    editor->on_crop_touched();
    settle();
    const gfx::ImageRef cut = editor->img_canvas->image();
    ASSERT_NE(cut, photo);
    const int w = int(cut->pixelWidth()), h = int(cut->pixelHeight());
    const std::vector<uint8_t> pixels = argbPixels(cut);
    const auto rgb = [&](int x, int y) {
        const size_t at = (size_t(y) * size_t(w) + size_t(x)) * 4;
        return std::array<uint8_t, 3>{pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    };
    const std::array<uint8_t, 3> black{0, 0, 0};
    for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}})
        EXPECT_EQ(rgb(x, y), black) << "corner " << x << ", " << y;
    EXPECT_NE(rgb(w / 2, h / 2), black);
}

TEST_F(EditorCropTest, AFrameOffThePictureIsRefusedAndChangesNothing)
{
    cropping();
    frameOverPixels(gfx::Rect(-400, -300, 100, 80));
    editor->on_crop_rotate_right_touched();
    settle();
    const gfx::Rect rect = frame()->crop_rect();
    const gfx::AffineTransform turn = frame()->transform();
    EXPECT_FALSE(editor->is_crop_rect_intersects_image());
    editor->on_crop_touched();
    expectAlert("Can't crop", "No intersection with image", {"OK"});
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_EQ(editor->img_canvas->image(), photo);
    EXPECT_EQ(frame()->crop_rect(), rect);
    EXPECT_EQ(frame()->transform(), turn);
    EXPECT_EQ(editor->crop_frame_angle(), 5);
}

TEST_F(EditorCropTest, AfterACropTheFrameIsAtRestOverTheMiddle)
{
    cropping();
    frameOverPixels(gfx::Rect(40, 30, 300, 200));
    editor->on_crop_rotate_left_touched();
    settle();
    editor->on_crop_touched();
    settle();
    EXPECT_TRUE(frame()->transform().isIdentity());
    EXPECT_EQ(editor->crop_frame_angle(), 0);
    EXPECT_EQ(frame()->center(), centreOf(editor->view()->bounds()));
    EXPECT_EQ(frame()->layer().anchorPoint(), gfx::Point(0.5f, 0.5f));
    EXPECT_EQ(centreOf(frame()->crop_rect()), centreOf(frame()->bounds()));
    EXPECT_EQ(editor->last_crop_rect(), frame()->crop_rect());
}

TEST_F(EditorCropTest, ApplyCrops)
{
    cropping();
    frameOverPixels(gfx::Rect(10, 20, 100, 50));
    editor->on_apply_touched();
    settle();
    ASSERT_NE(editor->img_canvas->image(), photo);
    EXPECT_EQ(int(editor->img_canvas->image()->pixelWidth()), 100);
}

TEST_F(EditorCropTest, DoneAsksToCropUnlessTheFrameWasJustCroppedOrMissesThePicture)
{
    struct Case {
        const char* name;
        bool cropFirst;      // the frame is where the last crop left it
        bool offPicture;     // the frame misses the picture
        const char* answer;  // null: no question
        int doneWidth;       // the width Done hands over
    };
    const Case cases[] = {
        {"a new frame, Yes", false, false, "Yes", 100},
        {"a new frame, No", false, false, "No", 600},
        {"the frame of the last crop", true, false, nullptr, 100},
        {"a frame off the picture", false, true, nullptr, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner->dones.clear();
        cropping();
        frameOverPixels(c.offPicture ? gfx::Rect(-500, -500, 100, 50) : gfx::Rect(10, 20, 100, 50));
        if (c.cropFirst) {
            editor->on_crop_touched();
            settle();
        }
        editor->on_done_touched();
        if (c.answer) {
            EXPECT_TRUE(owner->dones.empty()) << "Done waits for the answer";
            expectAlert("", "Perform crop?", {"No", "Yes"});
            EXPECT_EQ(driver.visibleAlert()->cancelButtonIndex(), 0);
            ASSERT_TRUE(driver.pressAlertButton(c.answer));
        } else {
            EXPECT_EQ(driver.visibleAlert(), nullptr);
        }
        settle();
        ASSERT_EQ(owner->dones.size(), 1u);
        EXPECT_EQ(int(owner->dones[0].image->pixelWidth()), c.doneWidth);
    }
}

TEST_F(EditorCropTest, TheStepTogglesBetweenFiveAndOneDegrees)
{
    cropping();
    std::vector<std::string> titles{editor->btn_rotate_degree->title()};
    for (int touch = 0; touch < 2; ++touch) {
        editor->on_crop_rotate_degree_touched();
        titles.push_back(editor->btn_rotate_degree->title());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"5°", "1°", "5°"}));
    EXPECT_EQ(editor->crop_turn_step(), 5);
}

TEST_F(EditorCropTest, TheTurnButtonsTurnByTheStepAndShowTheGuidesForAWhile)
{
    cropping();
    editor->on_crop_rotate_degree_touched();
    editor->on_crop_rotate_right_touched();
    EXPECT_TRUE(frame()->display_guides());
    EXPECT_TRUE(editor->btn_reset_tool->isEnabled());
    driver.advance(0.3);
    EXPECT_EQ(editor->crop_frame_angle(), 1);
    const gfx::AffineTransform one = frame()->transform();
    EXPECT_NEAR(std::atan2(one.b, one.a), 3.1415927f / 180, 1e-5);
    editor->on_crop_rotate_degree_touched();
    editor->on_crop_rotate_left_touched();
    driver.advance(1.9);
    EXPECT_EQ(editor->crop_frame_angle(), -4);
    EXPECT_TRUE(frame()->display_guides()) << "on until 2 s after the last turn";
    driver.advance(0.2);
    EXPECT_FALSE(frame()->display_guides());
}

TEST_F(EditorCropTest, EachPresetSetsItsProportionsAndImageAndClosesThePanel)
{
    struct Case {
        void (Editor::*action)();
        int preset;
        const char* image;
    };
    const Case cases[] = {
        {&Editor::on_crop_proportions_1x1_touched, 1, "1x1.png"},
        {&Editor::on_crop_proportions_2x3_touched, 2, "2x3.png"},
        {&Editor::on_crop_proportions_3x2_touched, 3, "3x2.png"},
        {&Editor::on_crop_proportions_3x4_touched, 4, "3x4.png"},
        {&Editor::on_crop_proportions_4x3_touched, 5, "4x3.png"},
        {&Editor::on_crop_proportions_9x16_touched, 6, "9x16.png"},
        {&Editor::on_crop_proportions_16x9_touched, 7, "16x9.png"},
        {&Editor::on_crop_proportions_image_size_touched, 8, "ImageProportions.png"},
        {&Editor::on_crop_proportions_free_touched, 0, "FreeResize.png"},
    };
    cropping();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        editor->on_crop_proportions_touched();
        driver.advance(0.5);
        ASSERT_EQ(editor->view_crop_proportions->superview(), editor->view().get());
        EXPECT_EQ(editor->view()->subviews().back(), editor->view_crop_proportions);
        EXPECT_EQ(editor->view_crop_proportions->alpha(), 1);
        ((*editor).*c.action)();
        EXPECT_EQ(frame()->proportions_constrain(), c.preset);
        const gfx::ImageRef expected = gfx::Image::named(c.image);
        ASSERT_NE(expected, nullptr) << "the bundle has the preset's image";
        ASSERT_NE(editor->btn_crop_proportions->image(), nullptr);
        EXPECT_EQ(argbPixels(editor->btn_crop_proportions->image()), argbPixels(expected));
        driver.advance(0.6);
        EXPECT_EQ(editor->view_crop_proportions->superview(), nullptr);
    }
}

TEST_F(EditorCropTest, CornersAreTriedLeftTopRightTopRightBottomLeftBottom)
{
    cropping();
    // A frame smaller than its handles: they overlap.
    frame()->setCrop_rect(gfx::Rect(400, 400, 30, 30));
    struct Case {
        gfx::Point at;  // frame coordinates
        int corner;
    };
    const Case cases[] = {
        {{415, 415}, 0},  // under all four
        {{425, 415}, 1},  // right-top and right-bottom
        {{425, 425}, 2},  // right-bottom and left-bottom
        {{405, 425}, 3},  // left-bottom only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        const gfx::Point p = frame()->convertPointToView(c.at, editor->view().get());
        driver.touchDown(p);
        EXPECT_EQ(editor->crop_dragged_corner(), c.corner);
        EXPECT_EQ(frame()->zoomed_corner_idx(), c.corner);
        driver.touchUp(p);
        EXPECT_EQ(editor->crop_dragged_corner(), -1);
        driver.advance(1);
    }
}

TEST_F(EditorCropTest, ADragThatWouldCarryTheCentreOffTheScreenIsUndoneMoveByMove)
{
    cropping();
    const gfx::Rect screen = editor->view()->bounds();
    gfx::Point finger = centreOf(onScreen());
    driver.touchDown(finger);
    bool undone = false;
    for (int step = 0; step < 12 && !undone; ++step) {
        SCOPED_TRACE(step);
        const gfx::Rect before = onScreen();
        finger.x -= 60;
        driver.touchMove(finger);
        if (onScreen() == before) {
            undone = true;
            EXPECT_LT(before.midX() - 60, screen.minX()) << "only a move off the screen is undone";
            break;
        }
        EXPECT_NEAR(onScreen().minX(), before.minX() - 60, 1e-3);
        EXPECT_TRUE(screen.contains(centreOf(onScreen())));
    }
    EXPECT_TRUE(undone);
    driver.touchUp(finger);
}

TEST_F(EditorCropTest, AfterADragTheRectangleStaysAndLaterTurnsPivotAboutItsCentre)
{
    cropping();
    const gfx::Point start = centreOf(onScreen());
    driver.touchDown(start);
    EXPECT_TRUE(frame()->display_guides());
    driver.touchMove(gfx::Point(start.x + 100, start.y + 50));
    const gfx::Rect dragged = onScreen();
    driver.touchUp(gfx::Point(start.x + 100, start.y + 50));
    const gfx::Rect after = onScreen();
    EXPECT_NEAR(after.minX(), dragged.minX(), 1e-3);
    EXPECT_NEAR(after.minY(), dragged.minY(), 1e-3);
    editor->on_crop_rotate_right_touched();
    driver.advance(0.3);
    const gfx::Point centre = frame()->convertPointToView(centreOf(frame()->crop_rect()), editor->view().get());
    EXPECT_NEAR(centre.x, dragged.midX(), 1e-2);
    EXPECT_NEAR(centre.y, dragged.midY(), 1e-2);
    driver.advance(2);
    EXPECT_FALSE(frame()->display_guides());
}

TEST_F(EditorCropTest, ResetShowsTheImageAgainAndTurnsTheFrameBackUpright)
{
    cropping();
    frameOverPixels(gfx::Rect(10, 20, 100, 50));
    editor->on_crop_touched();
    editor->on_crop_rotate_right_touched();
    settle();
    ASSERT_NE(editor->img_canvas->image(), photo);
    editor->on_reset_tool_touched();
    EXPECT_EQ(editor->img_canvas->image(), photo);
    driver.advance(0.3);
    EXPECT_EQ(editor->crop_frame_angle(), 0);
    EXPECT_TRUE(frame()->transform().isIdentity());
    EXPECT_TRUE(editor->btn_apply->isEnabled()) << "the frame stays to crop with";
}
