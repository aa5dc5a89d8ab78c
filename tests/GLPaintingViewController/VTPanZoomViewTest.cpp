// Dragging and pinching the pan-and-zoom view within its limits, its zoom
// bounds, the image fitting and turning, and its manners with the device.

#include "GLPaintingViewController/VTPanZoomView.h"

#include "uikit/Device.h"
#include "uikit/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using ui::Point;
using ui::Rect;
using ui::TouchPhase;

// A superview that notes the touches that end in it.
class Superview : public ui::View {
public:
    using View::View;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event&) override { endedTouches += int(touches.count()); }
    int endedTouches = 0;
};

// The view at (100, 100, 400, 300) on a 1024 x 768 superview, in a window.
class PanZoom : public testing::Test {
protected:
    void SetUp() override
    {
        parent = std::make_shared<Superview>(Rect(0, 0, 1024, 768));
        driver.window().addSubview(parent);
        view = std::make_shared<VTPanZoomView>(Rect(100, 100, 400, 300));
        view->setMultipleTouchEnabled(true);
        parent->addSubview(view);
    }
    void send(std::vector<ui::TouchInput> inputs) { driver.window().sendTouches(inputs); }
    void drag(Point from, Point to)
    {
        send({{1, TouchPhase::Began, from}});
        send({{1, TouchPhase::Moved, to}});
        send({{1, TouchPhase::Ended, to}});
    }
    // The first finger stays where it is; the second moves.
    void pinch(Point still, Point from, Point to)
    {
        send({{1, TouchPhase::Began, still}, {2, TouchPhase::Began, from}});
        send({{1, TouchPhase::Moved, still}, {2, TouchPhase::Moved, to}});
        send({{1, TouchPhase::Ended, still}, {2, TouchPhase::Ended, to}});
    }
    static void expectRect(const Rect& actual, const Rect& expected)
    {
        EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3);
        EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3);
        EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3);
        EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3);
    }

    ui::HeadlessDriver driver;
    std::shared_ptr<Superview> parent;
    std::shared_ptr<VTPanZoomView> view;
};

TEST_F(PanZoom, StartsAtScaleOneAndTakesOnlyScalesStrictlyWithinItsBounds)
{
    EXPECT_EQ(view->scale(), 1.0f);
    EXPECT_EQ(view->scale_min(), 0.3f);
    EXPECT_EQ(view->scale_max(), 5.0f);
    EXPECT_FALSE(view->moveEnabled());
    EXPECT_EQ(view->image_view(), nullptr);
    EXPECT_TRUE(view->fit_rect().isNull());
    EXPECT_EQ(view->orientation(), 1);
    struct Case {
        float asked, expected;
    };
    for (const Case c : {Case{0.3f, 1}, Case{5, 1}, Case{0.29f, 1}, Case{2, 2}, Case{0.31f, 0.31f}}) {
        SCOPED_TRACE(c.asked);
        view->setScale(1);
        view->setScale(c.asked);
        EXPECT_FLOAT_EQ(view->scale(), c.expected);
        EXPECT_FLOAT_EQ(view->transform().a, c.expected);
    }
}

TEST_F(PanZoom, ADragMovesAlongTheAxesThatKeepTheViewOnScreen)
{
    struct Case {
        Point by;
        Point origin;
    };
    // +900 would leave the left edge 24 points from the superview's right edge.
    const Case cases[] = {{{560, 0}, {660, 100}},
                          {{900, 50}, {100, 150}},
                          {{-380, 0}, {-280, 100}},
                          {{-520, -10}, {100, 90}},
                          {{0, 580}, {100, 100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.by.x << "," << c.by.y);
        view->setFrame(Rect(100, 100, 400, 300));
        drag(Point{300, 250}, Point{300 + c.by.x, 250 + c.by.y});
        expectRect(view->frame(), Rect(c.origin.x, c.origin.y, 400, 300));
    }
    EXPECT_EQ(parent->endedTouches, int(std::size(cases)));  // ends go on to the next responder
}

TEST_F(PanZoom, AtScaleTwoAFingerMoveOfTenViewUnitsMovesTheFrameTwentyPoints)
{
    view->setScale(2);
    const Rect before = view->frame();
    const Point start{300, 250};
    const Point inView = view->convertPointFromView(start, nullptr);
    const Point tenUnitsOn = view->convertPointToView(Point{inView.x + 10, inView.y}, nullptr);
    drag(start, tenUnitsOn);
    EXPECT_NEAR(view->frame().origin.x - before.origin.x, 20, 1e-3);
    EXPECT_NEAR(view->frame().origin.y, before.origin.y, 1e-3);
}

TEST_F(PanZoom, APinchZoomsAboutItsCentreUpToTheMaximum)
{
    // Twice the finger distance: the point under the pinch centre stays put.
    const Point centreOnScreen{350, 200};
    const Point centreInView = view->convertPointFromView(centreOnScreen, nullptr);
    pinch(Point{250, 200}, Point{350, 200}, Point{450, 200});
    EXPECT_FLOAT_EQ(view->scale(), 2);
    const Point after = view->convertPointToView(centreInView, nullptr);
    EXPECT_NEAR(after.x, centreOnScreen.x, 1e-3);
    EXPECT_NEAR(after.y, centreOnScreen.y, 1e-3);
    EXPECT_FLOAT_EQ(view->layer().affineTransform().a, 2);

    // Ten times the distance stops at the maximum.
    view->setTransform(gfx::AffineTransform::identity());
    view->setScale(1.5f);
    const float base = view->scale();
    view->setTransform(gfx::AffineTransform::makeScale(base, base));
    pinch(Point{300, 250}, Point{310, 250}, Point{400, 250});
    EXPECT_FLOAT_EQ(view->scale(), 5);
}

TEST_F(PanZoom, TheWheelZoomsAboutThePointerAndNeverTouches)
{
    const Point pointer{350, 200};
    const Point underIt = view->convertPointFromView(pointer, nullptr);
    struct Turn {
        const char* what;
        ui::Float x, y;
        bool control;
        bool taken;
    };
    // The view zooms and does not scroll: the plain wheel zooms too.
    const Turn turns[] = {{"up: in", 0, 1, false, true},
                          {"Ctrl with up: in", 0, 1, true, true},
                          {"down: out", 0, -1, false, true},
                          {"sideways: nothing", 1, 0, false, false}};
    float scale = view->scale();
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(driver.turnWheel(pointer, t.x, t.y, false, t.control), t.taken);
        if (t.taken) {
            EXPECT_NE(view->scale(), scale);
        } else {
            EXPECT_EQ(view->scale(), scale);
        }
        EXPECT_GT(view->scale(), 1.0f) << "two steps in, one out";
        scale = view->scale();
        const Point after = view->convertPointToView(underIt, nullptr);
        EXPECT_NEAR(after.x, pointer.x, 1e-3);
        EXPECT_NEAR(after.y, pointer.y, 1e-3);
    }
    EXPECT_EQ(parent->endedTouches, 0);
}

TEST_F(PanZoom, APinchThatWouldCarryTheViewOutOfReachReturnsToTheZoomBefore)
{
    // Low on the superview: shrunk by half about a point near its bottom, the
    // view would end above nothing of the superview's bounds inset by 100.
    view->setFrame(Rect(100, 600, 400, 300));
    pinch(Point{290, 750}, Point{330, 750}, Point{310, 750});
    EXPECT_FLOAT_EQ(view->scale(), 1);
    expectRect(view->frame(), Rect(100, 600, 400, 300));
    // The same pinch higher up is kept.
    view->setFrame(Rect(100, 100, 400, 300));
    pinch(Point{290, 250}, Point{330, 250}, Point{310, 250});
    EXPECT_FLOAT_EQ(view->scale(), 0.5f);
}

TEST_F(PanZoom, FitsAnImageAndTurnsItWithTheDevice)
{
    std::vector<uint8_t> px(800 * 400 * 4, 255);
    auto image = gfx::Image::make(gfx::Bitmap::create(800, 400, gfx::AlphaInfo::PremultipliedLast, px).value());
    view->setImage(image);
    EXPECT_FLOAT_EQ(view->scale(), 0.5f);
    EXPECT_FLOAT_EQ(view->scale_min(), 0.2f);
    view->setImage(image);  // the same image again changes nothing
    EXPECT_FLOAT_EQ(view->scale(), 0.5f);

    view->rotate_image(90);
    view->rotate_image(90);
    EXPECT_FLOAT_EQ(view->image_rotation_angle(), std::numbers::pi_v<float>);

    // Landscape left (3): turned to 90 degrees from wherever it stood.
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft);
    view->on_device_orientation_changed();
    EXPECT_EQ(view->orientation(), 3);
    EXPECT_NEAR(view->image_rotation_angle(), std::numbers::pi_v<float> / 2, 1e-5);
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::FaceUp);
    view->on_device_orientation_changed();
    EXPECT_EQ(view->orientation(), 3);
}

TEST(PanZoomDevice, DroppingTheViewLeavesOrientationNotificationsAsTheyWere)
{
    ui::Device& device = ui::Device::currentDevice();
    device.beginGeneratingDeviceOrientationNotifications();
    {
        auto view = std::make_shared<VTPanZoomView>(Rect(0, 0, 10, 10));
    }
    EXPECT_TRUE(device.isGeneratingDeviceOrientationNotifications());
    device.endGeneratingDeviceOrientationNotifications();
}

}  // namespace
