// A layer's keyed turn about its horizontal axis: drawn as a vertical squash
// by cos(angle) about the anchor point, timed on the main loop's clock, held
// or dropped at its end by its fill mode, heard by its delegate.

#include "support/LogCapture.h"
#include "support/ScreenTest.h"

#include "uikit/Layer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint32_t kViewRed = 0xFFFF0000, kWhite = 0xFFFFFFFF;
constexpr double kThreeQuarterTurn = -4.712389;

class Listener : public ui::LayerAnimationDelegate {
public:
    void animationDidStart(const std::string& key) override { heard.push_back("start " + key); }
    void animationDidStop(const std::string& key, bool finished) override
    {
        heard.push_back("stop " + key + (finished ? " finished" : " cut"));
    }
    std::vector<std::string> heard;
};

class LayerKeyedAnimationTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        root = show(std::make_shared<ui::ViewController>());
        root->view()->setBackgroundColor(ui::Color::white());
        // 100 points high, its anchor (the middle) at y = 150.
        view = std::make_shared<ui::View>(ui::Rect(100, 100, 100, 100));
        view->setBackgroundColor(ui::Color::rgba(1, 0, 0, 1));
        root->view()->addSubview(view);
        settle();
    }
    ui::BasicAnimation turn(std::optional<double> from, std::optional<double> to, ui::AnimationFillMode fill) const
    {
        ui::BasicAnimation animation;
        animation.keyPath = std::string(ui::BasicAnimation::kRotationXKeyPath);
        animation.fromValue = from;
        animation.toValue = to;
        animation.duration = 0.6;
        animation.timingFunction = ui::ViewAnimationCurve::Linear;
        animation.fillMode = fill;
        animation.delegate = listener;
        return animation;
    }
    // The rows of the view's column that are drawn red.
    int redRows()
    {
        driver.render();
        int rows = 0;
        for (int y = 90; y < 210; ++y)
            rows += driver.pixelAt(ui::Point{150, y + 0.5f}) == kViewRed;
        return rows;
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::View> view;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(LayerKeyedAnimationTest, TheTurnIsDrawnAsASquashByItsCosineAboutTheAnchor)
{
    view->layer().addAnimation(turn(kThreeQuarterTurn, 0, ui::AnimationFillMode::Forwards), "flip");
    struct Step {
        double after;
        double angle;
    } steps[] = {{0, kThreeQuarterTurn}, {0.2, -3.141593}, {0.1, -2.356194}, {0.2, -0.785398}};
    for (const Step& step : steps) {
        driver.advance(step.after);
        SCOPED_TRACE(step.angle);
        const double now = driver.now();
        EXPECT_NEAR(view->layer().presentationRotationX(now), step.angle, 1e-5);
        EXPECT_NEAR(view->layer().presentation(now).transform.d, std::cos(step.angle), 1e-5);
        EXPECT_NEAR(redRows(), 100 * std::fabs(std::cos(step.angle)), 1.5);
        // Squashed about the middle: the rows near the anchor stay red (edge on, nothing shows).
        EXPECT_EQ(driver.pixelAt(ui::Point{150, 149.5f}) == kViewRed, std::fabs(std::cos(step.angle)) > 0.01);
    }
    EXPECT_EQ(driver.pixelAt(ui::Point{150, 100.5f}), kWhite) << "at 45 degrees the top edge has come in";
    EXPECT_EQ(view->transform(), ui::AffineTransform::identity()) << "the model value never changes";
}

TEST_F(LayerKeyedAnimationTest, TheFillModeHoldsOrDropsTheEndValue)
{
    struct Case {
        ui::AnimationFillMode fill;
        bool held;
    } cases[] = {{ui::AnimationFillMode::Removed, false},
                 {ui::AnimationFillMode::Backwards, false},
                 {ui::AnimationFillMode::Forwards, true},
                 {ui::AnimationFillMode::Both, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fill));
        view->layer().addAnimation(turn(0, -1.0, c.fill), "flipBack");
        driver.advance(0.6);
        EXPECT_EQ(view->layer().animationForKey("flipBack") != nullptr, c.held);
        EXPECT_NEAR(view->layer().presentationRotationX(driver.now()), c.held ? -1.0 : 0.0, 1e-9);
        EXPECT_FALSE(view->layer().hasAnimations());
        view->layer().removeAnimationForKey("flipBack");
    }
}

TEST_F(LayerKeyedAnimationTest, TheLastAddedShowsAndTheDelegateHearsEachEnd)
{
    view->layer().addAnimation(turn(std::nullopt, kThreeQuarterTurn, ui::AnimationFillMode::Both), "flipBack");
    driver.advance(0.6);
    // A later animation of the same value shows over the held one, from the
    // value on screen when none is given.
    view->layer().addAnimation(turn(std::nullopt, 0, ui::AnimationFillMode::Forwards), "flip");
    driver.advance(0.3);
    EXPECT_NEAR(view->layer().presentationRotationX(driver.now()), kThreeQuarterTurn / 2, 1e-5);
    // Replaced under its key before its end: cut.
    view->layer().addAnimation(turn(-1.0, 0, ui::AnimationFillMode::Forwards), "flip");
    driver.advance(0.6);
    EXPECT_EQ(listener->heard,
              (std::vector<std::string>{"start flipBack", "stop flipBack finished", "start flip", "stop flip cut",
                                        "start flip", "stop flip finished"}));
}

TEST_F(LayerKeyedAnimationTest, AnotherKeyPathIsIgnoredAndLogged)
{
    testing_support::LogCapture log;
    auto animation = turn(0, 1, ui::AnimationFillMode::Forwards);
    animation.keyPath = "transform.rotation.y";
    view->layer().addAnimation(animation, "spin");
    EXPECT_EQ(view->layer().animationForKey("spin"), nullptr);
    EXPECT_TRUE(log.contains("transform.rotation.y"));
}

}  // namespace
