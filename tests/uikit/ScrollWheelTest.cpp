// The wheel as a desktop has it: what the window front end makes of a turn,
// and how scroll views take it (by lines, clamped at the ends, the innermost
// that can move that way, Ctrl zooming about the pointer), never as a touch.

#include "support/TouchLog.h"

#include "uikit/Button.h"
#include "uikit/DesktopWheel.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/ScrollView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using ui::DesktopWheelTurn;
using ui::Float;
using ui::Point;
using ui::Rect;
using ui::ScrollView;
using ui::Size;

constexpr Float kNotch = ScrollView::kWheelLine * ui::ScrollWheel::kLinesPerNotch;

TEST(DesktopWheel, ATurnBecomesLinesAcrossOrDownOrAZoom)
{
    struct Case {
        const char* what;
        DesktopWheelTurn turn;
        Float x, y, zoom;
    };
    // What SDL reports for the X server's wheel buttons 4 to 7 (and a touchpad's fractions).
    const Case cases[] = {
        {"button 4: up", {{10, 20}, 0, 1}, 0, -3, 0},
        {"button 5: down", {{10, 20}, 0, -1}, 0, 3, 0},
        {"button 6: left", {{10, 20}, -1, 0}, -3, 0, 0},
        {"button 7: right", {{10, 20}, 1, 0}, 3, 0, 0},
        {"Shift with down: right", {{10, 20}, 0, -1, false, true}, 3, 0, 0},
        {"Shift with up: left", {{10, 20}, 0, 1, false, true}, -3, 0, 0},
        {"Ctrl with up: zoom in", {{10, 20}, 0, 1, false, false, true}, 0, 0, 1},
        {"Ctrl with down: zoom out", {{10, 20}, 0, -1, false, false, true}, 0, 0, -1},
        {"natural scrolling: up reported as down", {{10, 20}, 0, -1, true}, 0, -3, 0},
        {"a touchpad's half notch", {{10, 20}, 0, -0.5f}, 0, 1.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::ScrollWheel wheel = ui::scrollWheelForTurn(c.turn);
        EXPECT_EQ(wheel.location, (Point{10, 20}));
        EXPECT_FLOAT_EQ(wheel.x, c.x);
        EXPECT_FLOAT_EQ(wheel.y, c.y);
        EXPECT_FLOAT_EQ(wheel.zoom, c.zoom);
    }
}

// A list of 1000 points in a 300-point view, holding a button and a touch
// recorder that must hear nothing of the wheel.
class ScrollWheelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list->setContentSize(Size{200, 1000});
        driver.window().addSubview(list);
        list->addSubview(row);
        list->addSubview(button);
        button->addAction([this](ui::Control*, const ui::Event*) { ++presses; }, ui::ControlEventAllEvents);
        driver.runUntilIdle();
    }
    ui::HeadlessDriver driver;
    std::shared_ptr<ScrollView> list = std::make_shared<ScrollView>(Rect(100, 100, 200, 300));
    std::shared_ptr<testing_support::TouchLog> row = std::make_shared<testing_support::TouchLog>(Rect(0, 0, 200, 1000));
    std::shared_ptr<ui::Button> button = std::make_shared<ui::Button>(Rect(0, 100, 200, 400));
    int presses = 0;
    const Point over{200, 250};
};

TEST_F(ScrollWheelTest, TheWheelScrollsByLinesAndStopsAtTheEndsWithoutTouchingAnything)
{
    struct Step {
        const char* what;
        Float x, y;
        bool shift;
        bool taken;
        Float offset;  // after the step
    };
    const Step steps[] = {
        {"up at the top: the list cannot move that way", 0, 1, false, false, 0},
        {"one notch down", 0, -1, false, true, kNotch},
        {"two more", 0, -2, false, true, 3 * kNotch},
        {"sideways over a list that only goes down", 1, 0, false, false, 3 * kNotch},
        {"Shift with the wheel: across, which it cannot", 0, -1, true, false, 3 * kNotch},
        {"far down: held at the end", 0, -100, false, true, 700},
        {"down at the end", 0, -1, false, false, 700},
        {"back up", 0, 1, false, true, 700 - kNotch},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(driver.turnWheel(over, s.x, s.y, s.shift), s.taken);
        EXPECT_FLOAT_EQ(list->contentOffset().y, s.offset);
        EXPECT_FLOAT_EQ(list->contentOffset().x, 0);
        EXPECT_FALSE(ScrollView::hasRunningMotions()) << "no bounce to settle";
    }
    driver.advance(1);
    EXPECT_TRUE(row->log.empty()) << "the wheel is no touch";
    EXPECT_EQ(presses, 0) << "nor a press of the button under it";
    EXPECT_EQ(driver.window().activeTouchCount(), 0u);
}

TEST_F(ScrollWheelTest, TheInnermostViewThatCanMoveThatWayTakesTheTurn)
{
    // A strip that scrolls sideways inside the list, under the pointer.
    auto strip = std::make_shared<ScrollView>(Rect(0, 100, 200, 100));
    strip->setContentSize(Size{600, 100});
    list->addSubview(strip);
    driver.runUntilIdle();
    ASSERT_TRUE(driver.turnWheel(over, 0, -1));
    EXPECT_FLOAT_EQ(list->contentOffset().y, kNotch) << "down: only the list can";
    EXPECT_FLOAT_EQ(strip->contentOffset().x, 0);
    ASSERT_TRUE(driver.turnWheel(Point{200, 200}, 1, 0));
    EXPECT_FLOAT_EQ(strip->contentOffset().x, kNotch) << "across: the strip";
    EXPECT_FLOAT_EQ(list->contentOffset().y, kNotch);
    ASSERT_TRUE(driver.turnWheel(Point{200, 200}, 0, -1, true));
    EXPECT_FLOAT_EQ(strip->contentOffset().x, 2 * kNotch) << "Shift turns the wheel across";
    strip->setScrollEnabled(false);
    EXPECT_FALSE(driver.turnWheel(Point{200, 200}, 1, 0)) << "a strip that does not scroll leaves it, and the list "
                                                             "cannot go across";
}

TEST_F(ScrollWheelTest, APagingViewTurnsAPageANotch)
{
    list->setPagingEnabled(true);
    ASSERT_TRUE(driver.turnWheel(over, 0, -0.2f));
    EXPECT_FLOAT_EQ(list->contentOffset().y, 300);
    ASSERT_TRUE(driver.turnWheel(over, 0, -1));
    EXPECT_FLOAT_EQ(list->contentOffset().y, 600);
    ASSERT_TRUE(driver.turnWheel(over, 0, -1));
    EXPECT_FLOAT_EQ(list->contentOffset().y, 700) << "the last page ends at the content's end";
    ASSERT_TRUE(driver.turnWheel(over, 0, 1));
    EXPECT_FLOAT_EQ(list->contentOffset().y, 600);
}

class ZoomedContent : public ui::ScrollViewDelegate {
public:
    ui::View* viewForZoomingInScrollView(ScrollView&) override { return content; }
    void scrollViewDidEndZooming(ScrollView&, ui::View*, Float scale) override { ends.push_back(scale); }
    ui::View* content = nullptr;
    std::vector<Float> ends;
};

TEST_F(ScrollWheelTest, CtrlWithTheWheelZoomsAboutThePointerAndAPlainWheelStillScrolls)
{
    auto zoomed = std::make_shared<ZoomedContent>();
    zoomed->content = row.get();
    list->setDelegate(zoomed);
    list->setMinimumZoomScale(0.5f);
    list->setMaximumZoomScale(4);
    // The content point under the pointer before and after.
    const Point before = row->convertPointFromView(over, nullptr);
    ASSERT_TRUE(driver.turnWheel(over, 0, 1, false, true));
    EXPECT_FLOAT_EQ(list->zoomScale(), ui::ScrollWheel::kZoomPerStep);
    const Point after = row->convertPointFromView(over, nullptr);
    EXPECT_NEAR(after.x, before.x, 0.01);
    EXPECT_NEAR(after.y, before.y, 0.01);
    EXPECT_EQ(zoomed->ends.size(), 1u) << "the delegate hears the zoom end";
    ASSERT_TRUE(driver.turnWheel(over, 0, -2, false, true));
    EXPECT_NEAR(list->zoomScale(), 1 / ui::ScrollWheel::kZoomPerStep, 1e-5);
    EXPECT_TRUE(driver.turnWheel(over, 0, -100, false, true));
    EXPECT_FLOAT_EQ(list->zoomScale(), 0.5f) << "held at the minimum";
    EXPECT_FALSE(driver.turnWheel(over, 0, -1, false, true)) << "nothing further to zoom";
    const Point offset = list->contentOffset();
    ASSERT_TRUE(driver.turnWheel(over, 0, -1));
    EXPECT_GT(list->contentOffset().y, offset.y);
    EXPECT_FLOAT_EQ(list->zoomScale(), 0.5f);
    EXPECT_TRUE(row->log.empty());
}

TEST_F(ScrollWheelTest, NothingTakesTheWheelOverAViewThatNeitherScrollsNorZoomsOrWhileAFingerIsDown)
{
    auto plain = std::make_shared<testing_support::TouchLog>(Rect(400, 100, 200, 200));
    driver.window().addSubview(plain);
    EXPECT_FALSE(driver.turnWheel(Point{500, 200}, 0, -1));
    EXPECT_FALSE(driver.turnWheel(Point{500, 200}, 0, 1, false, true));
    EXPECT_TRUE(plain->log.empty());
    driver.touchDown(Point{500, 200});
    EXPECT_FALSE(driver.turnWheel(over, 0, -1)) << "a wheel during a drag does nothing";
    EXPECT_FLOAT_EQ(list->contentOffset().y, 0);
    driver.touchUp(Point{500, 200});
}

}  // namespace
