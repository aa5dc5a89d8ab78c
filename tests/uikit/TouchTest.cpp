#include "uikit/Button.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/ImageView.h"
#include "uikit/ViewController.h"

#include "UITestUtil.h"
#include "support/TouchLog.h"

#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

using namespace ui;
using testing_support::TouchLog;

namespace {

class ShakeController : public ViewController {
public:
    std::vector<std::string> log;
    bool canBecomeFirstResponder() const override { return true; }
    void motionEnded(EventSubtype motion, const Event& event) override
    {
        if (motion == EventSubtype::MotionShake && event.type() == EventType::Motion)
            log.push_back("shake");
    }
    void touchesBegan(const TouchSet& touches, const Event&) override
    {
        log.push_back("began in " + std::to_string(touches.anyObject()->view()->tag()));
    }
};

struct EventLog {
    std::vector<std::string> names;
    void watch(Control& c)
    {
        const std::pair<unsigned, const char*> events[] = {
            {ControlEventTouchDown, "down"},
            {ControlEventTouchUpInside, "up inside"},
            {ControlEventTouchUpOutside, "up outside"},
            {ControlEventTouchDragExit, "exit"},
            {ControlEventTouchDragEnter, "enter"},
            {ControlEventTouchCancel, "cancel"},
            {ControlEventValueChanged, "value"},
        };
        for (auto& [mask, name] : events) {
            std::string n = name;
            c.addAction([this, n](Control*, const Event*) { names.push_back(n); }, mask);
        }
    }
};

}  // namespace

TEST(Touch, PhasesLocationsAndPreviousLocationsReachTheHitView)
{
    HeadlessDriver driver;
    auto v = std::make_shared<TouchLog>(Rect(100, 100, 200, 200));
    driver.window().addSubview(v);
    driver.drag(Point{110, 120}, Point{150, 120}, 2);
    EXPECT_EQ(v->log, (std::vector<std::string>{"began 1", "moved 1", "moved 1", "ended 1"}));
    ASSERT_EQ(v->locations.size(), 2u);
    EXPECT_EQ(v->locations[0], (Point{30, 20}));
    EXPECT_EQ(v->previous[0], (Point{10, 20}));
    EXPECT_EQ(v->locations[1], (Point{50, 20}));
    EXPECT_EQ(v->previous[1], (Point{30, 20}));
    // A touch that begins outside every view reaches nobody... but the window.
    v->log.clear();
    driver.tap(Point{900, 700});
    EXPECT_TRUE(v->log.empty());
    // A cancelled touch.
    driver.touchDown(Point{120, 120});
    driver.touchCancel();
    EXPECT_EQ(v->log, (std::vector<std::string>{"began 1", "cancelled"}));
    EXPECT_EQ(driver.window().activeTouchCount(), 0u);
}

TEST(Touch, TapCountsDoubleTapsByTimeAndPlace)
{
    HeadlessDriver driver;
    auto v = std::make_shared<TouchLog>(Rect(0, 0, 500, 500));
    driver.window().addSubview(v);
    driver.doubleTap(Point{50, 50});
    driver.advance(0.2);
    driver.tap(Point{55, 50});
    EXPECT_EQ(v->tapCounts, (std::vector<int>{1, 2, 3}));
    driver.advance(0.5);
    driver.tap(Point{55, 50});
    driver.tap(Point{200, 200});
    // A delayed single-tap action, as a screen schedules one, found by advancing until it ran.
    bool singleTap = false;
    fnd::RunLoop::main().performAfterDelay(0.2, [&] { singleTap = true; });
    EXPECT_TRUE(driver.advanceUntil([&] { return singleTap; }, 1));
    EXPECT_FALSE(driver.advanceUntil([] { return false; }, 0.1)) << "gives up at the limit";
    EXPECT_EQ(v->tapCounts, (std::vector<int>{1, 2, 3, 1, 1})) << "too late, then too far";
}

TEST(Touch, MultipleTouchesNeedMultipleTouchEnabled)
{
    HeadlessDriver driver;
    auto single = std::make_shared<TouchLog>(Rect(0, 0, 400, 400));
    driver.window().addSubview(single);
    driver.pinch(Point{200, 200}, 100, 200, 2);
    // The second finger never reaches a view that takes one at a time.
    EXPECT_EQ(single->log.front(), "began 1");
    EXPECT_EQ(single->log.back(), "ended 1");

    auto multi = std::make_shared<TouchLog>(Rect(0, 0, 400, 400));
    multi->setMultipleTouchEnabled(true);
    driver.window().addSubview(multi);
    driver.pinch(Point{200, 200}, 100, 200, 2);
    EXPECT_EQ(multi->log, (std::vector<std::string>{"began 2", "moved 2", "moved 2", "ended 2"}));
}

TEST(Touch, UnhandledTouchesAndShakesClimbTheResponderChainToTheController)
{
    HeadlessDriver driver;
    auto controller = std::make_shared<ShakeController>();
    driver.setRootViewController(controller);
    auto plain = std::make_shared<View>(Rect(10, 10, 100, 100));
    plain->setTag(5);
    controller->view()->addSubview(plain);
    driver.tap(Point{20, 20});
    EXPECT_EQ(controller->log, std::vector<std::string>{"began in 5"});
    driver.shake();
    EXPECT_EQ(controller->log.size(), 1u) << "not first responder yet";
    ASSERT_TRUE(controller->becomeFirstResponder());
    driver.shake();
    EXPECT_EQ(controller->log.back(), "shake");
}

TEST(Control, TouchUpInsideOnlyWhenTheTouchEndsInside)
{
    HeadlessDriver driver;
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame(Rect(100, 100, 80, 40));
    driver.window().addSubview(button);
    EventLog events;
    events.watch(*button);

    driver.tap(Point{140, 120});
    EXPECT_EQ(events.names, (std::vector<std::string>{"down", "up inside"}));
    events.names.clear();
    driver.drag(Point{140, 120}, Point{300, 300}, 1);
    EXPECT_EQ(events.names, (std::vector<std::string>{"down", "exit", "up outside"}));
    events.names.clear();
    driver.touchDown(Point{140, 120});
    EXPECT_TRUE(button->isHighlighted());
    driver.touchMove(Point{300, 300});
    EXPECT_FALSE(button->isHighlighted());
    driver.touchMove(Point{150, 125});
    driver.touchUp(Point{150, 125});
    EXPECT_EQ(events.names, (std::vector<std::string>{"down", "exit", "enter", "up inside"}));
    EXPECT_FALSE(button->isHighlighted());
}

TEST(Control, ADisabledButtonSendsNothingAndLetsTheTouchThrough)
{
    HeadlessDriver driver;
    auto below = std::make_shared<TouchLog>(Rect(0, 0, 400, 400));
    driver.window().addSubview(below);
    auto button = std::make_shared<Button>(Rect(100, 100, 80, 40));
    below->addSubview(button);
    EventLog events;
    events.watch(*button);
    button->setEnabled(false);
    driver.tap(Point{140, 120});
    EXPECT_TRUE(events.names.empty());
    EXPECT_EQ(below->log, (std::vector<std::string>{"began 1", "ended 1"}));
    button->setEnabled(true);
    driver.advance(1);
    driver.tap(Point{140, 120});
    EXPECT_EQ(events.names, (std::vector<std::string>{"down", "up inside"}));
}

namespace {
class Target : public Responder {
public:
    int presses = 0;
    Control* sender = nullptr;
    void onPress(Control* s)
    {
        ++presses;
        sender = s;
    }
};
}  // namespace

TEST(Control, TargetsAreHeldWeaklyAndCanBeRemoved)
{
    HeadlessDriver driver;
    auto button = std::make_shared<Button>(Rect(0, 0, 50, 50));
    driver.window().addSubview(button);
    auto target = std::make_shared<Target>();
    button->addTarget(target.get(), &Target::onPress, ControlEventTouchUpInside);
    driver.tap(Point{25, 25});
    EXPECT_EQ(target->presses, 1);
    EXPECT_EQ(target->sender, button.get());
    button->removeTarget(target.get(), ControlEventTouchUpInside);
    driver.advance(1);
    driver.tap(Point{25, 25});
    EXPECT_EQ(target->presses, 1);
    button->addTarget(target.get(), &Target::onPress, ControlEventTouchUpInside);
    target.reset();
    driver.advance(1);
    driver.tap(Point{25, 25});  // the target is gone: nothing happens, nothing breaks
    button->sendActionsForControlEvents(ControlEventValueChanged);
}

TEST(Control, ButtonPicksTitleImageAndColourByState)
{
    auto button = Button::buttonWithType(ButtonType::Custom);
    auto normal = ui_test::solidImage(10, 10, 0xFFFF0000);
    auto selected = ui_test::solidImage(12, 12, 0xFF00FF00);
    button->setImage(normal);
    button->setImage(selected, ControlStateSelected);
    button->setTitle("Size");
    button->setTitleColor(Color::rgba(1, 1, 0, 1), ControlStateSelected);
    EXPECT_EQ(button->currentImage(), normal);
    EXPECT_EQ(button->currentTitle(), "Size");
    button->setSelected(true);
    EXPECT_EQ(button->currentImage(), selected);
    EXPECT_EQ(button->imageView()->image(), selected);
    EXPECT_EQ(button->currentTitleColor(), Color::rgba(1, 1, 0, 1));
    EXPECT_EQ(button->titleForState(ControlStateSelected), "Size") << "falls back to the normal title";
    button->setHighlighted(true);
    EXPECT_EQ(button->currentImage(), selected) << "selected and highlighted falls back to selected";
    button->setSelected(false);
    // Highlighted without an image of its own shows the normal one darkened.
    ASSERT_TRUE(button->imageView()->image());
    EXPECT_NE(button->imageView()->image(), normal);
    EXPECT_EQ(ui_test::pixel(*button->imageView()->image(), 0, 0), 0xFF8C0000u);
    button->setHighlighted(false);
    EXPECT_EQ(button->imageView()->image(), normal);

    button->setFrame(Rect(0, 0, 100, 40));
    button->setTitle("");
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame(), Rect(45, 15, 10, 10)) << "the image centred";
}

TEST(Control, AButtonThatShowsTouchesGlowsOnlyWhileHighlighted)
{
    HeadlessDriver driver;
    auto button = std::make_shared<Button>(Rect(100, 100, 29, 29));
    driver.window().addSubview(button);
    EXPECT_EQ(button->touchGlowView(), nullptr);
    button->setShowsTouchWhenHighlighted(true);
    ASSERT_NE(button->touchGlowView(), nullptr);
    EXPECT_TRUE(button->touchGlowView()->isHidden());
    EXPECT_FALSE(button->touchGlowView()->isUserInteractionEnabled()) << "the glow never takes the touch";

    driver.touchDown(Point(114, 114));
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_FALSE(button->touchGlowView()->isHidden());
    button->layoutIfNeeded();
    // A soft white centre over the button, fading out to its edge.
    const uint32_t centre = driver.pixelAt(Point(114, 114));
    const uint32_t rim = driver.pixelAt(Point(114 + 19, 114));
    EXPECT_GT((centre >> 8) & 0xFF, 0xC0u) << std::hex << centre;
    EXPECT_LT((rim >> 8) & 0xFF, (centre >> 8) & 0xFF) << std::hex << rim;
    driver.touchUp(Point(114, 114));
    EXPECT_TRUE(button->touchGlowView()->isHidden());

    button->setShowsTouchWhenHighlighted(false);
    EXPECT_EQ(button->touchGlowView(), nullptr);
}

TEST(Control, ImageViewPlaysFramesOnTheClock)
{
    HeadlessDriver driver;
    auto a = ui_test::solidImage(2, 2, 0xFFFF0000), b = ui_test::solidImage(2, 2, 0xFF00FF00),
         c = ui_test::solidImage(2, 2, 0xFF0000FF), still = ui_test::solidImage(2, 2, 0xFFFFFFFF);
    auto view = std::make_shared<ImageView>(still);
    view->setAnimationImages({a, b, c});
    view->setAnimationDuration(0.3);
    view->setAnimationRepeatCount(2);
    view->startAnimating();
    EXPECT_EQ(view->layer().contents(), a);
    driver.advance(0.1);
    EXPECT_EQ(view->layer().contents(), b);
    driver.advance(0.1);
    EXPECT_EQ(view->layer().contents(), c);
    driver.advance(0.1);
    EXPECT_EQ(view->layer().contents(), a) << "second pass";
    driver.advance(0.3);
    EXPECT_FALSE(view->isAnimating()) << "two passes played";
    EXPECT_EQ(view->layer().contents(), still);
}

namespace {
class TextSink : public View {
public:
    using View::View;
    std::string text;
    std::vector<std::string> keys;
    bool canBecomeFirstResponder() const override { return true; }
    void insertText(const std::string& t) override { text += t; }
    bool keyDown(const KeyPress& k) override
    {
        keys.push_back(k.key);
        return true;
    }
};
}  // namespace

TEST(Touch, KeysAndTextGoToTheFirstResponder)
{
    HeadlessDriver driver;
    auto sink = std::make_shared<TextSink>(Rect(0, 0, 100, 30));
    driver.window().addSubview(sink);
    driver.type("lost");
    EXPECT_FALSE(driver.pressKey(KeyPress{"Return"})) << "nobody handles keys yet";
    ASSERT_TRUE(sink->becomeFirstResponder());
    driver.type("Ké");
    driver.type("y");
    EXPECT_TRUE(driver.pressKey(KeyPress{"Return"}));
    EXPECT_EQ(sink->text, "Kéy");
    EXPECT_EQ(sink->keys, std::vector<std::string>{"Return"});
    // Leaving the window resigns.
    sink->removeFromSuperview();
    EXPECT_FALSE(sink->isFirstResponder());
}

TEST(Touch, AnExclusiveTouchViewHasTheScreenToItself)
{
    HeadlessDriver driver;
    auto exclusive = std::make_shared<TouchLog>(Rect(0, 0, 100, 100));
    exclusive->setExclusiveTouch(true);
    auto other = std::make_shared<TouchLog>(Rect(200, 0, 100, 100));
    driver.window().addSubview(exclusive);
    driver.window().addSubview(other);
    driver.touchDown(Point{50, 50}, 1);
    driver.touchDown(Point{250, 50}, 2);
    driver.touchUp(Point{250, 50}, 2);
    driver.touchUp(Point{50, 50}, 1);
    EXPECT_EQ(exclusive->log, (std::vector<std::string>{"began 1", "ended 1"}));
    EXPECT_TRUE(other->log.empty());
    // And it gets nothing while another view is being touched.
    driver.touchDown(Point{250, 50}, 3);
    driver.touchDown(Point{50, 50}, 4);
    driver.touchUp(Point{50, 50}, 4);
    driver.touchUp(Point{250, 50}, 3);
    EXPECT_EQ(exclusive->log.size(), 2u);
    EXPECT_EQ(other->log, (std::vector<std::string>{"began 1", "ended 1"}));
}
