// Zooming and dragging a controller's controlled view: the upper bound, the
// undo of a zoom that leaves the screen, the drag limits, and the switches.

#include "ZoomViewController/ZoomViewController.h"

#include "support/ScreenTest.h"

#include <memory>

namespace {

using ui::Point;
using ui::Rect;
using ui::TouchPhase;

class ZoomTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        controller = show(std::make_shared<ZoomViewController>());
        controller->view()->setMultipleTouchEnabled(true);
        controlled = std::make_shared<ui::View>(Rect(300, 200, 400, 300));
        controlled->setUserInteractionEnabled(false);
        controller->view()->addSubview(controlled);
        controller->setControlled_view(controlled);
    }
    void send(std::vector<ui::TouchInput> inputs) { driver.window().sendTouches(inputs); }
    void drag(Point from, Point to)
    {
        send({{1, TouchPhase::Began, from}});
        send({{1, TouchPhase::Moved, to}});
        send({{1, TouchPhase::Ended, to}});
    }
    // Two fingers about `centre`, `from` apart horizontally, moved to `to` apart.
    void pinch(Point centre, float from, float to)
    {
        send({{1, TouchPhase::Began, {centre.x - from / 2, centre.y}},
              {2, TouchPhase::Began, {centre.x + from / 2, centre.y}}});
        send({{1, TouchPhase::Moved, {centre.x - to / 2, centre.y}},
              {2, TouchPhase::Moved, {centre.x + to / 2, centre.y}}});
        send({{1, TouchPhase::Ended, {centre.x - to / 2, centre.y}},
              {2, TouchPhase::Ended, {centre.x + to / 2, centre.y}}});
    }

    std::shared_ptr<ZoomViewController> controller;
    std::shared_ptr<ui::View> controlled;
};

TEST_F(ZoomTest, StartsWithItsDefaults)
{
    auto fresh = std::make_shared<ZoomViewController>("NoSuchInterface");
    EXPECT_EQ(fresh->scale(), 1.0f);
    EXPECT_EQ(fresh->scale_max(), 3.0f);
    EXPECT_EQ(fresh->scale_min(), 1.0f);
    EXPECT_FALSE(fresh->ignore_touches());
    EXPECT_TRUE(fresh->allow_scale_change());
    EXPECT_TRUE(fresh->constrain_rect().isNull());
    EXPECT_EQ(fresh->controlled_view(), nullptr);
}

TEST_F(ZoomTest, TheBoundsTestedScaleAppliesOnlyBelowTheMaximumAndThePlainOneAlways)
{
    struct Case {
        float asked, expected;
    };
    for (const Case c : {Case{2.5f, 2.5f}, Case{3.0f, 1.0f}, Case{4.0f, 1.0f}, Case{0.2f, 0.2f}}) {
        SCOPED_TRACE(c.asked);
        controller->setScale(1);
        controller->setScale_with_bounds_test(c.asked);
        EXPECT_EQ(controller->scale(), c.expected);
        EXPECT_FLOAT_EQ(controlled->transform().a, c.expected);
    }
    controller->setScale(5);
    EXPECT_FLOAT_EQ(controlled->transform().d, 5);
    controller->setScale(2, true);
    EXPECT_TRUE(controlled->layer().hasAnimations());
    driver.advance(0.3);
    EXPECT_FALSE(controlled->layer().hasAnimations());
    EXPECT_FLOAT_EQ(controlled->transform().a, 2);
}

TEST_F(ZoomTest, APinchScalesByTheFingersRatioUnlessTheViewWouldLeaveTheInsetBounds)
{
    pinch({500, 350}, 100, 150);
    EXPECT_FLOAT_EQ(controller->scale(), 1.5f);

    // Far off to the right and grown beyond the screen, it no longer
    // touches the bounds inset by 100: undone.
    controller->setScale(1);
    controlled->setCenter({1100, 350});
    pinch({500, 350}, 100, 1000);
    EXPECT_EQ(controller->scale(), 1.0f);

    controller->setAllow_scale_change(false);
    controlled->setCenter({500, 350});
    pinch({500, 350}, 100, 150);
    EXPECT_EQ(controller->scale(), 1.0f);
}

TEST_F(ZoomTest, ADragKeepsAHundredPointsInsideTheLimit)
{
    // The view is (300, 200, 400, 300) on 1024 x 768.
    struct Case {
        Point move, moved;
    };
    const Case cases[] = {
        {{-590, 0}, {-590, 0}},                        // right edge at 110 from the left
        {{-610, 0}, {0, 0}},    {{620, 0}, {620, 0}},  // left edge 104 from the right
        {{630, 0}, {0, 0}},     {{0, 460}, {0, 460}}, {{0, 470}, {0, 0}}, {{-610, 20}, {0, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.move.x << ", " << c.move.y);
        controlled->setCenter({500, 350});
        drag({650, 350}, {650 + c.move.x, 350 + c.move.y});
        EXPECT_EQ(controlled->center(), (Point{500 + c.moved.x, 350 + c.moved.y}));
    }
}

TEST_F(ZoomTest, WithoutZoomingADragStopsAHundredPointsInsideTheConstrainRect)
{
    controller->setConstrain_rect(Rect(200, 100, 600, 500));
    // While zooming is allowed the rectangle does not count.
    drag({300, 400}, {300 + 410, 400});
    EXPECT_EQ(controlled->center(), (Point{910, 350}));

    controller->setAllow_scale_change(false);
    struct Case {
        Point move, moved;
    };
    for (const Case c :
         {Case{{390, 0}, {390, 0}}, Case{{410, 0}, {0, 0}}, Case{{0, -290}, {0, -290}}, Case{{0, -310}, {0, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.move.x << ", " << c.move.y);
        controlled->setCenter({500, 350});
        drag({300, 400}, {300 + c.move.x, 400 + c.move.y});
        EXPECT_EQ(controlled->center(), (Point{500 + c.moved.x, 350 + c.moved.y}));
    }
}

TEST_F(ZoomTest, IgnoringTouchesIgnoresThemAll)
{
    controller->setIgnore_touches(true);
    drag({650, 350}, {600, 300});
    pinch({500, 350}, 100, 150);
    EXPECT_EQ(controlled->center(), (Point{500, 350}));
    EXPECT_EQ(controller->scale(), 1.0f);
}

}  // namespace
