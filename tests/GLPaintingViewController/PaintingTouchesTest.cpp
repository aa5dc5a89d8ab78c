// Painting with fingers in the headless window, on the driver's manual
// clock: taps, held dots, strokes, two-finger pans and the double tap.

#include "support/GLTestSupport.h"

#include "PaintingTestImages.h"

#include "GLPaintingViewController/PaintingView.h"
#include "GLPaintingViewController/Shared/TextureDirection.h"

#include "uikit/HeadlessDriver.h"

#include "graphics/Bitmap.h"

#include <gtest/gtest.h>

namespace {

using ui::TouchPhase;

// Opaque pictures of one colour.
gfx::ImageRef solid(int w, int h, std::array<uint8_t, 4> bytes)
{
    return painting_test::solid(w, h, gfx::AlphaInfo::NoneSkipLast, bytes);
}

struct UndoControls : PaintingViewController {
    int validations = 0;
    std::vector<bool> redo;
    void validateUndoButton() override { ++validations; }
    void setRedoButtonEnabled(bool enabled) override { redo.push_back(enabled); }
};

// An 800 x 600 picture fitted at zoom 1: the view spans (8, 84) to (808, 684).
class Touches : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_tex_direction = 0;
        g_erase_mode = 0;
        screen = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
        driver.window().addSubview(screen);
        view = PaintingView::create(ui::Rect(0, 0, 10, 10), solid(800, 600, {100, 100, 100, 255}),
                                    solid(800, 600, {255, 0, 0, 255}));
        ASSERT_TRUE(view);
        screen->addSubview(view);
        view->setController(controls);
        view->layoutSubviews();
        view->reloadBrushWithUIImage(painting_test::squareBrush(255));
        ASSERT_EQ(view->frame(), ui::Rect(8, 84, 800, 600));
    }
    void send(std::vector<ui::TouchInput> inputs) { driver.window().sendTouches(inputs); }
    // One step holding a dot at (300, 100), and a mask wiped behind its back.
    void holdDotThenWipeTheMask()
    {
        send({{9, TouchPhase::Began, {308, 184}}});
        driver.advance(0.2);
        send({{9, TouchPhase::Ended, {308, 184}}});
        ASSERT_TRUE(painted(300, 100));
        view->renderToTexture();
        view->refresh();
        ASSERT_FALSE(painted(300, 100));
        driver.advance(1);
    }
    // Red in the presented picture at (x, y) of the view.
    bool painted(int x, int y)
    {
        const auto& px = view->pixels();
        return px[(size_t(y) * 800 + size_t(x)) * 4 + 1] == 255;
    }

    ui::HeadlessDriver driver;
    std::shared_ptr<ui::View> screen;
    std::shared_ptr<PaintingView> view;
    std::shared_ptr<UndoControls> controls = std::make_shared<UndoControls>();
};

TEST_F(Touches, AQuickTapPaintsNothingAndAHeldFingerPaintsOneDotAndOneStep)
{
    send({{1, TouchPhase::Began, {108, 184}}});
    driver.advance(0.1);
    send({{1, TouchPhase::Ended, {108, 184}}});
    driver.advance(0.5);
    EXPECT_FALSE(painted(100, 100));
    EXPECT_TRUE(view->undoActions().empty());

    driver.advance(1);
    send({{1, TouchPhase::Began, {308, 184}}});
    driver.advance(0.2);
    send({{1, TouchPhase::Ended, {308, 184}}});
    EXPECT_TRUE(painted(300, 100));
    EXPECT_FALSE(painted(340, 100));
    ASSERT_EQ(view->undoActions().size(), 1u);
    EXPECT_TRUE(view->undoActions()[0].action.starts_with("mask: "));
    EXPECT_EQ(controls->validations, 1);
    EXPECT_EQ(controls->redo, std::vector<bool>{false});
}

TEST_F(Touches, OneFingerStrokesAndMovesOutsideTheBoundsDrawNothing)
{
    send({{1, TouchPhase::Began, {108, 384}}});
    send({{1, TouchPhase::Moved, {208, 384}}});
    send({{1, TouchPhase::Moved, {308, 384}}});
    send({{1, TouchPhase::Ended, {308, 384}}});
    // The first move stamps where the finger came down; later moves stroke
    // from the previous position.
    for (int x : {100, 200, 250})
        EXPECT_TRUE(painted(x, 300)) << x;
    EXPECT_EQ(view->undoActions().size(), 1u);

    driver.advance(1);
    // Both ends above the picture, the stamps would reach into it.
    send({{2, TouchPhase::Began, {108, 70}}});
    send({{2, TouchPhase::Moved, {408, 70}}});
    send({{2, TouchPhase::Moved, {708, 70}}});
    send({{2, TouchPhase::Ended, {708, 70}}});
    EXPECT_FALSE(painted(400, 5));
    EXPECT_EQ(view->undoActions().size(), 1u);
}

TEST_F(Touches, AfterTwoFingersTheRemainingFingerPansUntilTheNextTouch)
{
    send({{1, TouchPhase::Began, {108, 384}}, {2, TouchPhase::Began, {508, 384}}});
    send({{1, TouchPhase::Moved, {118, 384}}, {2, TouchPhase::Moved, {518, 384}}});
    send({{2, TouchPhase::Ended, {518, 384}}});
    const auto before = view->frame();
    send({{1, TouchPhase::Moved, {138, 384}}});
    EXPECT_NE(view->frame().origin.x, before.origin.x);
    send({{1, TouchPhase::Ended, {138, 384}}});
    EXPECT_TRUE(view->undoActions().empty());
    const auto& px = view->pixels();
    for (size_t i = 1; i < px.size(); i += 4 * 997)
        EXPECT_EQ(px[i], 100);
}

TEST_F(Touches, ADoubleTapRefitsRefreshesAndRestoresTheMaskLater)
{
    holdDotThenWipeTheMask();
    send({{1, TouchPhase::Began, {108, 384}}, {2, TouchPhase::Began, {508, 384}}});
    send({{1, TouchPhase::Moved, {158, 384}}, {2, TouchPhase::Moved, {558, 384}}});
    send({{1, TouchPhase::Ended, {158, 384}}, {2, TouchPhase::Ended, {558, 384}}});
    ASSERT_NE(view->frame(), ui::Rect(8, 84, 800, 600));
    driver.advance(1);
    driver.tap({400, 400});
    driver.tap({400, 400});
    EXPECT_EQ(view->frame(), ui::Rect(8, 84, 800, 600));
    driver.advance(0.1);
    EXPECT_FALSE(painted(300, 100));
    driver.advance(0.1);
    EXPECT_TRUE(painted(300, 100)) << "the step in force is shown again";
}

TEST_F(Touches, TheAnimatedFitMovesTheViewBackButKeepsTheZoomAndTheMask)
{
    holdDotThenWipeTheMask();
    send({{1, TouchPhase::Began, {108, 384}}, {2, TouchPhase::Began, {508, 384}}});
    send({{1, TouchPhase::Moved, {158, 384}}, {2, TouchPhase::Moved, {558, 384}}});
    send({{1, TouchPhase::Ended, {158, 384}}, {2, TouchPhase::Ended, {558, 384}}});
    ASSERT_NE(view->frame(), ui::Rect(8, 84, 800, 600));
    const float zoom = view->scale();
    view->fitGLViewToContainerAnimated();
    driver.advance(1);
    EXPECT_EQ(view->frame(), ui::Rect(8, 84, 800, 600));
    EXPECT_FLOAT_EQ(view->scale(), zoom);
    EXPECT_FALSE(painted(300, 100));
}

}  // namespace

namespace {

TEST_F(Touches, AStrokePresentsTheSameBytesAsAWholeRecomposite)
{
    send({{1, TouchPhase::Began, {108, 284}}});
    for (int i = 1; i <= 20; ++i)
        send({{1, TouchPhase::Moved, {108.0f + float(i) * 23.5f, 284.0f + float(i * i) * 0.9f}}});
    send({{1, TouchPhase::Ended, {578, 644}}});
    const auto stroked = view->pixels();
    view->refresh();
    EXPECT_TRUE(stroked == view->pixels());
    EXPECT_TRUE(painted(300, 249));
}

}  // namespace
