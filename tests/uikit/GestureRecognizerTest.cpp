#include "uikit/GestureRecognizer.h"
#include "uikit/Button.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/LongPressGestureRecognizer.h"
#include "uikit/TapGestureRecognizer.h"

#include "support/ScreenTest.h"
#include "support/TouchLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ui;
using testing_support::TouchLog;

namespace {

// A target as a screen has one: its action reads the recogniser's state and
// location, and does its work only when the gesture has ended.
class TapTarget : public Responder {
public:
    std::vector<GestureRecognizerState> states;
    std::vector<Point> locations;
    void handleTap(GestureRecognizer* sender)
    {
        states.push_back(sender->state());
        locations.push_back(sender->locationInView(sender->view()));
    }
};

// A view at (100, 100, 200, 200) of the key window with a tap recogniser
// whose target notes its calls.
class GestureRecognizerTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        area = std::make_shared<TouchLog>(Rect(100, 100, 200, 200));
        driver.window().addSubview(area);
        tap = std::make_shared<TapGestureRecognizer>();
        tap->addTarget(target.get(), &TapTarget::handleTap);
        area->addGestureRecognizer(tap);
    }
    size_t recognised() const { return target->states.size(); }

    std::shared_ptr<TouchLog> area;
    std::shared_ptr<TapGestureRecognizer> tap;
    std::shared_ptr<TapTarget> target = std::make_shared<TapTarget>();
};

}  // namespace

TEST_F(GestureRecognizerTest, TapRecognisesOnceWithStateEndedAtItsLocationAlsoOnASubview)
{
    EXPECT_EQ(tap->view(), area.get());
    EXPECT_EQ(tap->state(), GestureRecognizerState::Possible);
    EXPECT_TRUE(tap->cancelsTouchesInView()) << "the platform's default";
    driver.tap(Point{150, 160});
    ASSERT_EQ(target->states, std::vector<GestureRecognizerState>{GestureRecognizerState::Ended});
    EXPECT_EQ(target->locations[0], (Point{50, 60}));
    EXPECT_EQ(tap->state(), GestureRecognizerState::Possible) << "ready for the next gesture";

    // A touch on a subview reaches the recognisers of its ancestors.
    auto inner = std::make_shared<TouchLog>(Rect(10, 10, 40, 40));
    area->addSubview(inner);
    driver.tap(Point{120, 125});
    ASSERT_EQ(recognised(), 2u);
    EXPECT_EQ(target->locations[1], (Point{20, 25}));

    // Outside the view nothing is recognised.
    driver.tap(Point{600, 600});
    EXPECT_EQ(recognised(), 2u);
}

TEST_F(GestureRecognizerTest, TapFailsWhenATouchMovesBeyondTheTolerance)
{
    struct Case {
        Point to;
        bool recognises;
    };
    const Point from{150, 150};
    for (const Case& c : {Case{{158, 150}, true}, Case{{150, 143}, true}, Case{{162, 150}, false},
                          Case{{190, 190}, false}, Case{{150, 100}, false}}) {
        SCOPED_TRACE(std::to_string(c.to.x) + "," + std::to_string(c.to.y));
        const size_t before = recognised();
        area->log.clear();
        driver.drag(from, c.to, 3);
        EXPECT_EQ(recognised() - before, c.recognises ? 1u : 0u);
        // A failed gesture leaves the touch to the view; a recognised one takes it.
        EXPECT_EQ(area->log.back(), c.recognises ? "cancelled" : "ended 1");
        EXPECT_EQ(tap->state(), GestureRecognizerState::Possible);
        driver.advance(1);
    }
    // Moving out and back inside the tolerance still fails: the gesture was lost on the way.
    driver.touchDown(Point{150, 150});
    driver.touchMove(Point{180, 150});
    driver.touchMove(Point{151, 150});
    driver.touchUp(Point{151, 150});
    EXPECT_EQ(recognised(), 2u);
}

TEST_F(GestureRecognizerTest, TwoTapsRequiredRecogniseOnlyAQuickCloseSecondTap)
{
    tap->setNumberOfTapsRequired(2);
    EXPECT_EQ(tap->numberOfTapsRequired(), 2);
    driver.tap(Point{150, 150});
    EXPECT_EQ(recognised(), 0u);
    // The second tap does not come: the gesture fails and starts over.
    driver.advance(Window::kMultiTapInterval + 0.05);
    EXPECT_EQ(tap->state(), GestureRecognizerState::Possible);
    driver.tap(Point{150, 150});
    EXPECT_EQ(recognised(), 0u) << "a lone tap after the pause counts as a first tap only";
    driver.advance(1);

    driver.doubleTap(Point{150, 150});
    EXPECT_EQ(target->states, std::vector<GestureRecognizerState>{GestureRecognizerState::Ended});
    driver.advance(1);

    // Too far apart.
    driver.tap(Point{120, 120});
    driver.tap(Point{250, 250});
    driver.advance(1);
    // A second tap just within the interval.
    driver.tap(Point{150, 150});
    driver.advance(Window::kMultiTapInterval - 0.05);
    driver.tap(Point{155, 150});
    EXPECT_EQ(recognised(), 2u);
    EXPECT_EQ(target->locations.back(), (Point{55, 50}));
}

TEST_F(GestureRecognizerTest, TapNeedsExactlyTheRequiredNumberOfFingers)
{
    // A view that takes one finger at a time never sees a second one.
    area->setMultipleTouchEnabled(true);
    const Point left{140, 150}, right{170, 150};
    auto twoFingers = [&] {
        driver.window().sendTouches({{1, TouchPhase::Began, left}, {2, TouchPhase::Began, right}});
        driver.window().sendTouches({{1, TouchPhase::Ended, left}, {2, TouchPhase::Ended, right}});
        driver.advance(1);
    };
    twoFingers();
    EXPECT_EQ(recognised(), 0u) << "one finger required";

    tap->setNumberOfTouchesRequired(2);
    driver.tap(Point{150, 150});
    driver.advance(1);
    EXPECT_EQ(recognised(), 0u) << "two fingers required";
    twoFingers();
    ASSERT_EQ(recognised(), 1u);
    EXPECT_EQ(target->locations[0], (Point{55, 50})) << "the centroid of the two fingers";

    // Fingers that come down one after the other and lift one after the other still tap together.
    driver.touchDown(left, 1);
    driver.touchDown(right, 2);
    driver.touchUp(left, 1);
    driver.touchUp(right, 2);
    EXPECT_EQ(recognised(), 2u);
    driver.advance(1);
    // A second finger that comes down after the first has lifted makes two one-finger taps.
    driver.tap(left);
    driver.touchDown(right, 2);
    driver.touchUp(right, 2);
    EXPECT_EQ(recognised(), 2u);
}

TEST_F(GestureRecognizerTest, DisabledRecogniserDoesNothingAndDisablingCancelsAGestureUnderWay)
{
    tap->setEnabled(false);
    driver.tap(Point{150, 150});
    EXPECT_EQ(recognised(), 0u);
    EXPECT_EQ(area->log, (std::vector<std::string>{"began 1", "ended 1"}));
    tap->setEnabled(true);
    driver.advance(1);
    driver.tap(Point{150, 150});
    EXPECT_EQ(recognised(), 1u);

    driver.advance(1);
    driver.touchDown(Point{150, 150});
    tap->setEnabled(false);
    tap->setEnabled(true);
    driver.touchUp(Point{150, 150});
    EXPECT_EQ(recognised(), 1u) << "the touch that began before the switch belongs to no gesture";
}

TEST_F(GestureRecognizerTest, RemovedRecogniserIsDetachedAndAddingElsewhereMovesIt)
{
    area->removeGestureRecognizer(tap.get());
    EXPECT_EQ(tap->view(), nullptr);
    EXPECT_TRUE(area->gestureRecognizers().empty());
    driver.tap(Point{150, 150});
    EXPECT_EQ(recognised(), 0u);
    EXPECT_EQ(area->log, (std::vector<std::string>{"began 1", "ended 1"}));

    auto other = std::make_shared<View>(Rect(400, 400, 100, 100));
    driver.window().addSubview(other);
    area->addGestureRecognizer(tap);
    other->addGestureRecognizer(tap);
    EXPECT_TRUE(area->gestureRecognizers().empty());
    ASSERT_EQ(other->gestureRecognizers().size(), 1u);
    EXPECT_EQ(tap->view(), other.get());
    driver.advance(1);
    driver.tap(Point{150, 150});
    driver.advance(1);
    driver.tap(Point{450, 450});
    EXPECT_EQ(recognised(), 1u);

    // Removed by its own action in the middle of the delivery.
    other->removeGestureRecognizer(tap.get());
    area->addGestureRecognizer(tap);
    tap->addAction([&](GestureRecognizer& r) { area->removeGestureRecognizer(&r); });
    driver.advance(1);
    driver.tap(Point{150, 150});
    EXPECT_EQ(recognised(), 2u);
    EXPECT_EQ(tap->view(), nullptr);
}

TEST_F(GestureRecognizerTest, TargetThatIsGoneIsNotCalledAndRemovedTargetsAreNot)
{
    int calls = 0;
    tap->addAction([&](GestureRecognizer&) { ++calls; });
    EXPECT_EQ(tap->actionCount(), 2u);
    target.reset();
    driver.tap(Point{150, 150});
    EXPECT_EQ(calls, 1) << "the other action still runs";

    auto second = std::make_shared<TapTarget>();
    tap->addTarget(second.get(), &TapTarget::handleTap);
    tap->removeTarget(second.get());
    driver.advance(1);
    driver.tap(Point{150, 150});
    EXPECT_TRUE(second->states.empty());
    EXPECT_EQ(calls, 2);
}

TEST_F(GestureRecognizerTest, RecognisedTapCancelsTheViewsTouchUnlessToldNotTo)
{
    driver.tap(Point{150, 150});
    EXPECT_EQ(area->log, (std::vector<std::string>{"began 1", "cancelled"}));

    tap->setCancelsTouchesInView(false);
    area->log.clear();
    driver.advance(1);
    driver.tap(Point{150, 150});
    EXPECT_EQ(area->log, (std::vector<std::string>{"began 1", "ended 1"}));
    EXPECT_EQ(recognised(), 2u);
}

TEST_F(GestureRecognizerTest, ButtonInsideATappableAreaKeepsItsOwnTap)
{
    auto button = std::make_shared<Button>(Rect(20, 20, 60, 30));
    int pressed = 0;
    button->addAction([&](Control*, const Event*) { ++pressed; }, ControlEventTouchUpInside);
    area->addSubview(button);
    driver.tap(Point{140, 130});
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(recognised(), 0u);

    // A double-tap recogniser is no button's action: it still sees the taps.
    tap->setNumberOfTapsRequired(2);
    driver.advance(1);
    driver.doubleTap(Point{140, 130});
    EXPECT_EQ(recognised(), 1u);
}

// A press begins once held for its duration on the loop's clock; lifting
// early or moving away fails it, and a begun press changes and ends.
TEST_F(GestureRecognizerTest, LongPressBeginsAfterItsDurationUnlessLiftedOrMovedFirst)
{
    auto press = std::make_shared<LongPressGestureRecognizer>();
    EXPECT_EQ(press->minimumPressDuration(), 0.5);
    press->setMinimumPressDuration(0.75);
    auto pressTarget = std::make_shared<TapTarget>();
    press->addTarget(pressTarget.get(), &TapTarget::handleTap);
    area->removeGestureRecognizer(tap.get());
    area->addGestureRecognizer(press);
    using S = GestureRecognizerState;

    driver.touchDown(Point{150, 150});
    driver.advance(0.7);
    driver.touchUp(Point{150, 150});
    driver.advance(1);
    EXPECT_TRUE(pressTarget->states.empty()) << "lifted before 0.75 s";

    driver.touchDown(Point{150, 150});
    driver.touchMove(Point{165, 150});
    driver.advance(1);
    driver.touchUp(Point{165, 150});
    EXPECT_TRUE(pressTarget->states.empty()) << "moved away";

    driver.touchDown(Point{150, 150});
    driver.advance(0.76);
    EXPECT_EQ(pressTarget->states, std::vector<S>{S::Began});
    driver.touchMove(Point{180, 150});
    driver.touchUp(Point{180, 150});
    EXPECT_EQ(pressTarget->states, (std::vector<S>{S::Began, S::Changed, S::Ended}));
    EXPECT_EQ(pressTarget->locations[0], (Point{50, 50}));
    EXPECT_EQ(press->state(), S::Possible) << "ready for the next press";
}
