#include "UITestUtil.h"

#include "uikit/Animator.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/View.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ui;

namespace {

// A controller-like delegate that records its did-stop calls.
class Recorder : public Responder {
public:
    struct Stop {
        std::string name;
        bool finished;
        void* context;
        double at;
    };
    std::vector<Stop> stops;
    std::vector<std::string> starts;
    HeadlessDriver* driver = nullptr;
    void animationDidStop(const std::string& name, bool finished, void* context)
    {
        stops.push_back({name, finished, context, driver ? driver->now() : 0});
    }
    void animationWillStart(const std::string& name, void*) { starts.push_back(name); }
};

struct Fixture {
    HeadlessDriver driver;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<View> view = std::make_shared<View>(Rect(0, 0, 100, 100));
    Fixture()
    {
        recorder->driver = &driver;
        driver.window().addSubview(view);
    }
};

}  // namespace

TEST(Animation, EndStateAndDidStopArriveExactlyAtCommitPlusDelayPlusDuration)
{
    Fixture f;
    int context = 7;
    const double committed = f.driver.now();
    View::beginAnimations("CrosshairAnimation", &context);
    View::setAnimationDuration(0.5);
    View::setAnimationDelay(0.2);
    View::setAnimationCurve(ViewAnimationCurve::Linear);
    View::setAnimationDelegate(f.recorder.get());
    View::setAnimationDidStopSelector(&Recorder::animationDidStop);
    View::setAnimationWillStartSelector(&Recorder::animationWillStart);
    f.view->setCenter(Point{250, 50});
    f.view->setAlpha(0);
    View::commitAnimations();

    // The model value is the end value at once; the screen starts from the old one.
    EXPECT_EQ(f.view->center(), (Point{250, 50}));
    EXPECT_EQ(f.view->layer().presentation().position, (Point{50, 50}));
    f.driver.runUntilIdle();
    EXPECT_TRUE(f.recorder->starts.empty()) << "the delay has not passed";
    f.driver.advance(0.2);
    EXPECT_EQ(f.recorder->starts, std::vector<std::string>{"CrosshairAnimation"});
    EXPECT_EQ(f.view->layer().presentation().position, (Point{50, 50}));
    f.driver.advance(0.25);
    EXPECT_NEAR(f.view->layer().presentation().position.x, 150, 0.01) << "half way, linear";
    EXPECT_NEAR(f.view->layer().presentation().opacity, 0.5, 0.001);
    f.driver.advance(0.25 - 1e-6);
    EXPECT_TRUE(f.recorder->stops.empty()) << "a microsecond early";
    EXPECT_LT(f.view->layer().presentation().position.x, 250);
    f.driver.advance(2e-6);
    ASSERT_EQ(f.recorder->stops.size(), 1u);
    EXPECT_EQ(f.recorder->stops[0].name, "CrosshairAnimation");
    EXPECT_TRUE(f.recorder->stops[0].finished);
    EXPECT_EQ(f.recorder->stops[0].context, &context);
    EXPECT_GE(f.recorder->stops[0].at, committed + 0.7);
    EXPECT_EQ(f.view->layer().presentation().position, (Point{250, 50}));
    EXPECT_FALSE(Animator::instance().hasRunningAnimations());

    // One step of exactly delay + duration lands on it too.
    View::beginAnimations("HideShowAnimation");
    View::setAnimationDuration(0.3);
    View::setAnimationDelay(0.2);
    View::setAnimationDelegate(f.recorder.get());
    View::setAnimationDidStopSelector(&Recorder::animationDidStop);
    f.view->setAlpha(1);
    View::commitAnimations();
    f.driver.advance(0.5);
    ASSERT_EQ(f.recorder->stops.size(), 2u);
    EXPECT_EQ(f.recorder->stops[1].name, "HideShowAnimation");
    EXPECT_EQ(f.view->layer().presentation().opacity, 1);
}

TEST(Animation, ReplacedFromTheCurrentStateReportsNotFinished)
{
    Fixture f;
    f.view->setAlpha(1);
    View::beginAnimations("first");
    View::setAnimationDuration(1);
    View::setAnimationCurve(ViewAnimationCurve::Linear);
    View::setAnimationDelegate(f.recorder.get());
    View::setAnimationDidStopSelector(&Recorder::animationDidStop);
    f.view->setAlpha(0);
    View::commitAnimations();
    f.driver.advance(0.4);
    EXPECT_NEAR(f.view->layer().presentation().opacity, 0.6, 1e-4);

    View::beginAnimations("second");
    View::setAnimationDuration(1);
    View::setAnimationCurve(ViewAnimationCurve::Linear);
    View::setAnimationBeginsFromCurrentState(true);
    View::setAnimationDelegate(f.recorder.get());
    View::setAnimationDidStopSelector(&Recorder::animationDidStop);
    f.view->setAlpha(1);
    View::commitAnimations();
    // The new animation starts where the old one was on screen.
    EXPECT_NEAR(f.view->layer().presentation().opacity, 0.6, 1e-4);
    f.driver.runUntilIdle();
    ASSERT_EQ(f.recorder->stops.size(), 1u);
    EXPECT_EQ(f.recorder->stops[0].name, "first");
    EXPECT_FALSE(f.recorder->stops[0].finished);
    f.driver.advance(0.5);
    EXPECT_NEAR(f.view->layer().presentation().opacity, 0.8, 1e-4);
    f.driver.advance(0.5);
    ASSERT_EQ(f.recorder->stops.size(), 2u);
    EXPECT_EQ(f.recorder->stops[1].name, "second");
    EXPECT_TRUE(f.recorder->stops[1].finished);
}

TEST(Animation, WithoutCurrentStateTheNewAnimationStartsFromTheModelValue)
{
    Fixture f;
    View::animate(1, 0, AnimationOptionCurveLinear, [&] { f.view->setCenter(Point{150, 50}); });
    f.driver.advance(0.5);
    bool finishedFirst = true;
    View::animate(1, 0, AnimationOptionCurveLinear, [&] { f.view->setCenter(Point{250, 50}); });
    (void)finishedFirst;
    EXPECT_EQ(f.view->layer().presentation().position, (Point{150, 50})) << "the old end value";
}

TEST(Animation, BlockAnimationsCallTheirCompletion)
{
    Fixture f;
    std::vector<bool> done;
    View::animate(
        0.3, [&] { f.view->setFrame(Rect(10, 10, 50, 50)); }, [&](bool finished) { done.push_back(finished); });
    EXPECT_EQ(f.view->frame(), Rect(10, 10, 50, 50));
    f.driver.advance(0.29);
    EXPECT_TRUE(done.empty());
    f.driver.advance(0.01);
    EXPECT_EQ(done, std::vector<bool>{true});
    EXPECT_EQ(f.view->layer().presentation().bounds, Rect(0, 0, 50, 50));

    // A zero duration changes at once and completes on the next turn.
    View::animate(
        0, [&] { f.view->setAlpha(0.5f); }, [&](bool finished) { done.push_back(finished); });
    EXPECT_EQ(f.view->layer().presentation().opacity, 0.5f);
    EXPECT_EQ(done.size(), 1u);
    f.driver.runUntilIdle();
    EXPECT_EQ(done, (std::vector<bool>{true, true}));

    // A plain change of the value ends the running animation: not finished.
    View::animate(
        1, [&] { f.view->setAlpha(1); }, [&](bool finished) { done.push_back(finished); });
    f.view->setAlpha(0.25f);
    EXPECT_EQ(f.view->layer().presentation().opacity, 0.25f);
    f.driver.runUntilIdle();
    EXPECT_EQ(done, (std::vector<bool>{true, true, false}));
}

TEST(Animation, AnAnimationWithNothingToMoveStopsOnTheNextTurn)
{
    Fixture f;
    View::beginAnimations("StartViewRotation");
    View::setAnimationDuration(0.3);
    View::setAnimationDelegate(f.recorder.get());
    View::setAnimationDidStopSelector(&Recorder::animationDidStop);
    View::commitAnimations();
    f.driver.runUntilIdle();
    ASSERT_EQ(f.recorder->stops.size(), 1u);
    EXPECT_TRUE(f.recorder->stops[0].finished);
}

TEST(Animation, TransformsTurnRatherThanSqueeze)
{
    Fixture f;
    View::animate(1, 0, AnimationOptionCurveLinear,
                  [&] { f.view->setTransform(AffineTransform::makeRotation(Float(M_PI / 2))); });
    f.driver.advance(0.5);
    const AffineTransform t = f.view->layer().presentation().transform;
    const AffineTransform expected = AffineTransform::makeRotation(Float(M_PI / 4));
    EXPECT_NEAR(t.a, expected.a, 1e-5);
    EXPECT_NEAR(t.b, expected.b, 1e-5);
    EXPECT_NEAR(t.c, expected.c, 1e-5);
    EXPECT_NEAR(t.d, expected.d, 1e-5);
    EXPECT_NEAR(std::hypot(t.a, t.b), 1, 1e-5) << "the size is kept half way";
}

TEST(Animation, CurvesEaseAsThePlatformDoes)
{
    EXPECT_DOUBLE_EQ(easeCurve(ViewAnimationCurve::Linear, 0.3), 0.3);
    EXPECT_NEAR(easeCurve(ViewAnimationCurve::EaseInOut, 0.5), 0.5, 1e-6);
    EXPECT_LT(easeCurve(ViewAnimationCurve::EaseIn, 0.5), 0.5);
    EXPECT_GT(easeCurve(ViewAnimationCurve::EaseOut, 0.5), 0.5);
    for (auto c : {ViewAnimationCurve::Linear, ViewAnimationCurve::EaseIn, ViewAnimationCurve::EaseOut,
                   ViewAnimationCurve::EaseInOut}) {
        EXPECT_EQ(easeCurve(c, 0), 0);
        EXPECT_EQ(easeCurve(c, 1), 1);
        double last = 0;
        for (int i = 1; i <= 20; ++i) {
            const double v = easeCurve(c, i / 20.0);
            EXPECT_GE(v, last);
            last = v;
        }
    }
}

TEST(Animation, FramesShowThePresentation)
{
    Fixture f;
    f.view->setBackgroundColor(Color::white());
    f.driver.render();
    View::animate(1, 0, AnimationOptionCurveLinear, [&] { f.view->setCenter(Point{250, 50}); });
    EXPECT_TRUE(f.driver.window().needsRender());
    f.driver.advance(0.5);
    gfx::ImageRef shot = f.driver.render();
    EXPECT_EQ(ui_test::pixel(*shot, 105, 50), 0xFFFFFFFFu) << "half way: covers 100..200";
    EXPECT_EQ(ui_test::pixel(*shot, 95, 50), 0xFF000000u);
    EXPECT_EQ(ui_test::pixel(*shot, 205, 50), 0xFF000000u);
    f.driver.advance(0.5);
    shot = f.driver.render();
    EXPECT_EQ(ui_test::pixel(*shot, 205, 50), 0xFFFFFFFFu);
    EXPECT_FALSE(f.driver.window().needsRender());
}

TEST(Animation, BlockAnimationsBlockTouchesUnlessAllowed)
{
    Fixture f;
    View::animate(1, [&] { f.view->setAlpha(0.9f); });
    EXPECT_EQ(f.driver.window().hitTest(Point{50, 50}, nullptr), &f.driver.window());
    f.driver.advance(1);
    EXPECT_EQ(f.driver.window().hitTest(Point{50, 50}, nullptr), f.view.get());
    View::animate(1, 0, AnimationOptionAllowUserInteraction, [&] { f.view->setAlpha(1); });
    EXPECT_EQ(f.driver.window().hitTest(Point{50, 50}, nullptr), f.view.get());
}

TEST(Animation, TransitionsShowTheOldLookFadingAndEndCleanly)
{
    Fixture f;
    f.view->setBackgroundColor(Color::rgba(1, 0, 0, 1));
    f.driver.render();
    std::vector<bool> done;
    View::transition(
        f.view.get(), 0.4, AnimationOptionTransitionCrossDissolve,
        [&] { f.view->setBackgroundColor(Color::rgba(0, 0, 1, 1)); }, [&](bool finished) { done.push_back(finished); });
    EXPECT_EQ(f.view->backgroundColor(), Color::rgba(0, 0, 1, 1));
    gfx::ImageRef shot = f.driver.render();
    EXPECT_EQ(ui_test::pixel(*shot, 50, 50), 0xFFFF0000u) << "the old look covers the new one at first";
    f.driver.advance(0.2);
    shot = f.driver.render();
    const uint32_t mid = ui_test::pixel(*shot, 50, 50);
    EXPECT_GT((mid >> 16) & 0xFF, 0x20u);
    EXPECT_GT(mid & 0xFF, 0x20u);
    f.driver.advance(0.2);
    EXPECT_EQ(done, std::vector<bool>{true});
    shot = f.driver.render();
    EXPECT_EQ(ui_test::pixel(*shot, 50, 50), 0xFF0000FFu);

    // A flip swaps one view for another in its superview.
    auto replacement = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto old = std::make_shared<View>(Rect(0, 0, 100, 100));
    f.view->addSubview(old);
    View::transitionFromView(old, replacement, 0.5, AnimationOptionTransitionFlipFromLeft,
                             [&](bool finished) { done.push_back(finished); });
    EXPECT_EQ(old->superview(), nullptr);
    EXPECT_EQ(replacement->superview(), f.view.get());
    f.driver.advance(0.25);
    f.driver.render();
    f.driver.advance(0.25);
    EXPECT_EQ(done, (std::vector<bool>{true, true}));

    // The begin/commit form: the flip is part of the named animation.
    View::beginAnimations("OriginalImageViewControllerShowImageView");
    View::setAnimationDuration(0.5);
    View::setAnimationTransition(ViewAnimationTransition::FlipFromRight, f.view.get(), true);
    View::setAnimationDelegate(f.recorder.get());
    View::setAnimationDidStopSelector(&Recorder::animationDidStop);
    replacement->setHidden(true);
    View::commitAnimations();
    EXPECT_TRUE(f.view->layer().hasAnimations());
    f.driver.advance(0.5);
    ASSERT_EQ(f.recorder->stops.size(), 1u);
    EXPECT_TRUE(f.recorder->stops[0].finished);
    EXPECT_FALSE(f.view->layer().hasAnimations());
}
