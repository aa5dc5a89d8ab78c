#include "uikit/ScrollView.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/ImageView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace ui;

namespace {

class Zoomer : public ScrollViewDelegate {
public:
    View* viewForZoomingInScrollView(ScrollView&) override { return content; }
    void scrollViewWillBeginZooming(ScrollView&, View*) override { log.push_back("willBeginZooming"); }
    void scrollViewDidEndZooming(ScrollView&, View*, Float scale) override
    {
        log.push_back("didEndZooming");
        endScale = scale;
    }
    void scrollViewWillBeginDragging(ScrollView&) override { log.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override
    {
        log.push_back(decelerate ? "didEndDragging decelerate" : "didEndDragging");
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { log.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { log.push_back("didEndScrollingAnimation"); }
    void scrollViewDidScroll(ScrollView&) override { ++scrolls; }

    View* content = nullptr;
    std::vector<std::string> log;
    Float endScale = 0;
    int scrolls = 0;
};

struct ScrollFixture : ::testing::Test {
    HeadlessDriver driver;
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect(100, 100, 400, 300));
    std::shared_ptr<ImageView> image = std::make_shared<ImageView>(Rect(0, 0, 800, 600));
    std::shared_ptr<Zoomer> zoomer = std::make_shared<Zoomer>();

    void SetUp() override
    {
        image->setUserInteractionEnabled(true);
        scroll->addSubview(image);
        scroll->setContentSize(Size{800, 600});
        zoomer->content = image.get();
        scroll->setDelegate(zoomer);
        scroll->setMinimumZoomScale(1);
        scroll->setMaximumZoomScale(3);
        driver.window().addSubview(scroll);
    }
    // The point of the zoomed view under a window point.
    Point contentPointAt(Point window) { return image->convertPointFromView(window, nullptr); }
};

}  // namespace

TEST_F(ScrollFixture, PinchKeepsThePointUnderTheFingersAndClampsTheScale)
{
    scroll->setContentOffset(Point{100, 50});
    const Point fingers{260, 230};
    const Point before = contentPointAt(fingers);
    driver.pinch(fingers, 100, 200, 4);
    EXPECT_NEAR(scroll->zoomScale(), 2, 1e-4);
    EXPECT_NEAR(scroll->contentSize().width, 1600, 1e-2);
    const Point after = contentPointAt(fingers);
    EXPECT_NEAR(after.x, before.x, 0.01);
    EXPECT_NEAR(after.y, before.y, 0.01);
    EXPECT_EQ(zoomer->log.front(), "willBeginZooming");
    EXPECT_NEAR(zoomer->endScale, 2, 1e-4);

    // Far past the maximum: held at 3, the point still in place.
    const Point before2 = contentPointAt(fingers);
    driver.pinch(fingers, 50, 400, 4);
    EXPECT_FLOAT_EQ(scroll->zoomScale(), 3);
    const Point after2 = contentPointAt(fingers);
    EXPECT_NEAR(after2.x, before2.x, 0.01);
    EXPECT_NEAR(after2.y, before2.y, 0.01);

    // And below the minimum: held at 1.
    driver.pinch(fingers, 300, 20, 4);
    EXPECT_FLOAT_EQ(scroll->zoomScale(), 1);
    driver.finishAnimations();
    const Point o = scroll->contentOffset(), hi = scroll->maximumContentOffset();
    EXPECT_TRUE(o.x >= 0 && o.y >= 0 && o.x <= hi.x && o.y <= hi.y) << "back in range after the pinch";
}

TEST_F(ScrollFixture, ZoomInCodeIsClampedAndAnimatedOnTheClock)
{
    scroll->setZoomScale(10);
    EXPECT_FLOAT_EQ(scroll->zoomScale(), 3);
    EXPECT_FLOAT_EQ(image->frame().size.width, 2400);
    EXPECT_EQ(image->frame().origin, (Point{0, 0}));
    scroll->setZoomScale(1, true);
    driver.advance(ScrollView::kScrollAnimationDuration / 2);
    EXPECT_GT(scroll->zoomScale(), 1);
    EXPECT_LT(scroll->zoomScale(), 3);
    driver.advance(ScrollView::kScrollAnimationDuration);
    EXPECT_FLOAT_EQ(scroll->zoomScale(), 1);
    EXPECT_EQ(zoomer->log.back(), "didEndScrollingAnimation");

    scroll->zoomToRect(Rect(200, 150, 200, 150), false);
    EXPECT_FLOAT_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(scroll->contentOffset(), (Point{400, 300}));
}

// A zoom set in code while the view moves on its own (a flick's deceleration,
// an animated zoom, a double tap's zoom back) is where the view stays: the
// motion stops and ends without its delegate messages.
TEST_F(ScrollFixture, ZoomInCodeStopsARunningDecelerationOrZoomAnimation)
{
    const auto flick = [&] {
        driver.touchDown(Point{400, 250});
        for (int i = 1; i <= 5; ++i) {
            driver.clock().advance(0.01);
            driver.touchMove(Point{400 - Float(i) * 10, 250});
        }
        driver.touchUp(Point{350, 250});
        driver.advance(0.1);
    };
    struct Case {
        const char* name;
        std::function<void()> startMotion;
        std::function<void()> zoom;
        Float scale;
    } cases[] = {
        {"deceleration, then setZoomScale", flick, [&] { scroll->setZoomScale(2); }, 2},
        {"deceleration, then zoomToRect", flick, [&] { scroll->zoomToRect(Rect(200, 150, 200, 150), false); }, 2},
        {"zoom animation, then setZoomScale", [&] { scroll->setZoomScale(3, true), driver.advance(0.1); },
         [&] { scroll->setZoomScale(1.5); }, 1.5f},
        {"zoom animation, then zoomToRect", [&] { scroll->zoomToRect(Rect(0, 0, 100, 75), true), driver.advance(0.1); },
         [&] { scroll->zoomToRect(Rect(200, 150, 400, 300), false); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setZoomScale(1);
        scroll->setContentOffset(Point{0, 0});
        c.startMotion();
        ASSERT_TRUE(ScrollView::hasRunningMotions()) << "the motion runs when the zoom is set";
        zoomer->log.clear();
        c.zoom();
        EXPECT_FALSE(ScrollView::hasRunningMotions());
        EXPECT_FALSE(scroll->isDecelerating());
        EXPECT_FLOAT_EQ(scroll->zoomScale(), c.scale);
        const Point offset = scroll->contentOffset();
        driver.advance(5);
        EXPECT_FLOAT_EQ(scroll->zoomScale(), c.scale) << "no animation carries on";
        EXPECT_EQ(scroll->contentOffset(), offset) << "no deceleration carries on";
        EXPECT_EQ(zoomer->log, std::vector<std::string>{}) << "a stopped motion sends no end message";
    }
}

TEST_F(ScrollFixture, DragBouncesFlickDeceleratesAndPagingStopsOnPages)
{
    // Dragging past the left edge pulls at half speed and springs back.
    driver.drag(Point{300, 250}, Point{400, 250}, 5);
    EXPECT_NEAR(scroll->contentOffset().x, -50, 0.01);
    EXPECT_EQ(zoomer->log, (std::vector<std::string>{"willBeginDragging", "didEndDragging decelerate"}));
    driver.advance(1);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(zoomer->log.back(), "didEndDecelerating");

    // A flick (the clock moves while the finger does) keeps going and stops in range.
    zoomer->log.clear();
    driver.touchDown(Point{400, 250});
    for (int i = 1; i <= 5; ++i) {
        driver.clock().advance(0.01);
        driver.touchMove(Point{400 - Float(i) * 10, 250});
    }
    driver.touchUp(Point{350, 250});
    const Float released = scroll->contentOffset().x;
    EXPECT_NEAR(released, 50, 0.01);
    driver.advance(0.1);
    EXPECT_GT(scroll->contentOffset().x, released);
    driver.advance(5);
    EXPECT_LE(scroll->contentOffset().x, 400);
    EXPECT_GT(scroll->contentOffset().x, released + 100);
    EXPECT_EQ(zoomer->log.back(), "didEndDecelerating");
    EXPECT_FALSE(scroll->isDecelerating());

    // Paging: a short drag comes back to the page; a longer one goes on to the next.
    scroll->setPagingEnabled(true);
    scroll->setContentOffset(Point{0, 0});
    driver.drag(Point{400, 250}, Point{320, 250});
    driver.advance(1);
    EXPECT_EQ(scroll->contentOffset().x, 0);
    driver.drag(Point{450, 250}, Point{200, 250});
    driver.advance(1);
    EXPECT_EQ(scroll->contentOffset().x, 400);
}

TEST_F(ScrollFixture, ScrollRectToVisibleMovesTheLeastAndTapsReachTheContent)
{
    scroll->scrollRectToVisible(Rect(500, 100, 50, 50), false);
    EXPECT_EQ(scroll->contentOffset(), (Point{150, 0}));
    scroll->scrollRectToVisible(Rect(100, 100, 50, 50), false);
    EXPECT_EQ(scroll->contentOffset(), (Point{100, 0}));
    scroll->setContentOffset(Point{0, 0});

    // Without zooming, touches on the content go to the content itself.
    scroll->setMaximumZoomScale(1);
    struct Tapped : View {
        using View::View;
        int taps = 0;
        void touchesEnded(const TouchSet&, const Event&) override { ++taps; }
    };
    auto target = std::make_shared<Tapped>(Rect(10, 10, 50, 50));
    scroll->addSubview(target);
    driver.tap(Point{135, 135});
    EXPECT_EQ(target->taps, 1);
}
