// The crop frame under the fingers: corner drags held at the working
// maximum, moves that would take the frame's centre off the screen, touches
// that start no drag, the pinch that stops at the maximum, the guides, and
// the double tap that puts the frame back.

#include "MainScreenTest.h"

#include "CropView/CropView.h"

#include <cmath>

namespace {

using kestrova_test::MainScreenTest;

class CropGesturesTest : public MainScreenTest {
protected:
    std::shared_ptr<KestrovaViewController> cropping()
    {
        auto controller = showMainScreen();
        loadPhoto(*controller, 2000, 1500);
        controller->on_btn_crop();
        settle();
        return controller;
    }
    // The frame's rectangle on the screen (the frame is upright).
    static ui::Rect onScreen(KestrovaViewController& c)
    {
        const CropView& frame = *c.crop_view();
        return frame.convertRectToView(frame.crop_rect(), c.view().get());
    }
    static ui::Point centre(const ui::Rect& r) { return ui::Point{r.midX(), r.midY()}; }
};

// At a zoom of 0.25 points per pixel the working maximum of 2048 pixels is
// 512 points; the frame starts 384 points high.
TEST_F(CropGesturesTest, ACornerDragStopsAtTheWorkingMaximumWithTheOppositeEdgeInPlace)
{
    struct Case {
        const char* name;
        bool topCorner;
    };
    for (const Case& c : {Case{"bottom-right corner down", false}, Case{"top-left corner up", true}}) {
        SCOPED_TRACE(c.name);
        auto controller = cropping();
        controller->iv()->setScale(0.25f);
        CropView& frame = *controller->crop_view();
        ASSERT_EQ(frame.scale(), 0.25f);
        const ui::Rect before = onScreen(*controller);
        const ui::Point from =
            c.topCorner ? ui::Point{before.minX(), before.minY()} : ui::Point{before.maxX(), before.maxY()};
        driver.touchDown(from);
        EXPECT_EQ(controller->cropDragCornerIndex(), c.topCorner ? CropView::LeftTop : CropView::RightBottom);
        for (int step = 1; step <= 6; ++step)
            driver.touchMove(ui::Point{from.x, from.y + (c.topCorner ? -30.0f : 30.0f) * float(step)});
        const ui::Rect dragged = onScreen(*controller);
        EXPECT_EQ(frame.cropViewResolutionSize().height, 2048);
        EXPECT_NEAR(dragged.height(), 512, 1e-3);
        if (c.topCorner)
            EXPECT_NEAR(dragged.maxY(), before.maxY(), 1e-3) << "the bottom edge stays";
        else
            EXPECT_NEAR(dragged.minY(), before.minY(), 1e-3) << "the top edge stays";
        EXPECT_EQ(controller->m_changeCropResolutionButton()->titleForState(ui::ControlStateNormal),
                  frame.cropResolutionText());
        driver.touchUp(ui::Point{from.x, from.y + (c.topCorner ? -180.0f : 180.0f)});
        EXPECT_EQ(controller->cropDragCornerIndex(), -1);
        EXPECT_FALSE(controller->isCropDragBegan());
        TearDown();
        SetUp();
    }
}

TEST_F(CropGesturesTest, AMoveThatWouldTakeTheCentreOffTheScreenIsUndone)
{
    auto controller = cropping();
    const ui::Rect before = onScreen(*controller);
    const ui::Point from = centre(before);
    driver.touchDown(from);
    ASSERT_TRUE(controller->isCropDragBegan());
    for (int step = 1; step <= 5; ++step)
        driver.touchMove(ui::Point{from.x - 120 * float(step), from.y});
    const ui::Rect moved = onScreen(*controller);
    const float keptOnScreen = std::floor(from.x / 120);
    ASSERT_LT(keptOnScreen, 5) << "a move must have gone off the screen";
    EXPECT_NEAR(moved.midX(), from.x - 120 * keptOnScreen, 1e-3) << "the moves that kept the centre on the screen";
    EXPECT_EQ(moved.size, before.size);

    // Lifting the finger turns the frame about its own centre from now on,
    // without moving it on the screen.
    driver.touchUp(ui::Point{from.x - 600, from.y});
    const CropView& frame = *controller->crop_view();
    const ui::Rect rect = frame.crop_rect();
    EXPECT_EQ(frame.layer().anchorPoint(), (ui::Point{rect.midX() / 1280, rect.midY() / 1280}));
    const ui::Rect after = onScreen(*controller);
    EXPECT_NEAR(after.midX(), moved.midX(), 1e-3);
    EXPECT_NEAR(after.midY(), moved.midY(), 1e-3);
}

TEST_F(CropGesturesTest, ATouchOutsideTheFrameStartsNoDragAndPansThePicture)
{
    auto controller = cropping();
    const ui::Rect before = onScreen(*controller);
    const ui::Point picture = controller->iv()->image_view()->center();
    const ui::Point from{before.minX() - 60, before.minY() + 40};
    driver.touchDown(from);
    EXPECT_FALSE(controller->isCropDragBegan());
    EXPECT_FALSE(controller->crop_view()->display_guides());
    driver.touchMove(ui::Point{from.x + 50, from.y + 30});
    driver.touchUp(ui::Point{from.x + 50, from.y + 30});
    EXPECT_EQ(onScreen(*controller), before);
    const ui::Point panned = controller->iv()->image_view()->center();
    EXPECT_NEAR(panned.x - picture.x, 50, 1e-3);
    EXPECT_NEAR(panned.y - picture.y, 30, 1e-3);
}

TEST_F(CropGesturesTest, GuidesShowDuringADragAndHideTwoSecondsAfterIt)
{
    auto controller = cropping();
    const CropView& frame = *controller->crop_view();
    const ui::Point from = centre(onScreen(*controller));
    EXPECT_FALSE(frame.display_guides());
    driver.touchDown(from);
    EXPECT_TRUE(frame.display_guides());
    driver.touchMove(ui::Point{from.x + 10, from.y});
    driver.touchUp(ui::Point{from.x + 10, from.y});
    driver.advance(1.9);
    EXPECT_TRUE(frame.display_guides());
    driver.advance(0.2);
    EXPECT_FALSE(frame.display_guides());
}

TEST_F(CropGesturesTest, AZoomOutStopsWhereTheFrameWouldCoverMoreThanTheMaximum)
{
    auto controller = cropping();
    const CropView& frame = *controller->crop_view();
    const ui::Point at = centre(onScreen(*controller));
    driver.pinch(at, 300, 40, 10);
    // 384 points high: the frame may cover 2048 pixels at 0.1875 points each.
    EXPECT_NEAR(controller->iv()->scale(), 384.0f / 2048, 1e-4);
    EXPECT_EQ(frame.scale(), controller->iv()->scale());
    EXPECT_LE(frame.cropViewResolutionSize().height, 2048);
}

TEST_F(CropGesturesTest, ADoubleTapPutsTheFrameBackAndReappliesThePreset)
{
    auto controller = cropping();
    CropView& frame = *controller->crop_view();
    controller->on_crop_proportions_16x9_touched();
    settle();
    const ui::Rect sixteenByNine = frame.crop_rect();
    frame.setCrop_rect(ui::Rect(100, 200, 300, 200));
    frame.layer().setAnchorPoint(ui::Point{0.2f, 0.3f});
    driver.doubleTap(ui::Point{100, 150});
    settle();
    const ui::Rect back = frame.crop_rect();
    EXPECT_NEAR(back.minX(), sixteenByNine.minX(), 1e-3);
    EXPECT_NEAR(back.minY(), sixteenByNine.minY(), 1e-3);
    EXPECT_NEAR(back.width(), sixteenByNine.width(), 1e-3);
    EXPECT_NEAR(back.height(), sixteenByNine.height(), 1e-3);
    EXPECT_EQ(frame.layer().anchorPoint(), (ui::Point{0.5f, 0.5f}));
    const ui::Rect fit = controller->iv()->fit_rect();
    EXPECT_EQ(frame.center(), (ui::Point{fit.midX(), fit.midY()}));
    EXPECT_EQ(frame.scale(), controller->iv()->scale());
}

}  // namespace
