#include "support/ScreenTest.h"

#include "postcard/screens/PCModalManager.h"
#include "postcard/screens/PCPostcardController.h"

#include "uikit/Application.h"
#include "uikit/Device.h"
#include "uikit/NavigationController.h"
#include "uikit/ViewBuilders.h"

#include "foundation/NotificationCenter.h"

#include "graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr int kFlipFromLeft = 1;
constexpr int kFlipFromRight = 2;
constexpr float kPi = std::numbers::pi_v<float>;

// A presented screen that records what the presenter tells it.
struct RecordingScreen : ui::ViewController {
    int disappeared = 0;
    std::vector<std::string> appearanceCalls;
    std::vector<std::pair<ui::InterfaceOrientation, double>> rotations;
    void viewWillAppear(bool) override { appearanceCalls.emplace_back("will appear"); }
    void viewDidAppear(bool) override { appearanceCalls.emplace_back("did appear"); }
    void viewWillDisappear(bool) override { appearanceCalls.emplace_back("will disappear"); }
    void viewDidDisappear(bool animated) override
    {
        appearanceCalls.emplace_back("did disappear");
        disappeared += animated ? 1 : 0;
    }
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override
    {
        rotations.emplace_back(orientation, duration);
    }
};

class PostcardModalPresenter : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        manager().resetForTesting();
        host = show(std::make_shared<ui::ViewController>());
    }
    void TearDown() override { manager().resetForTesting(); }

    static PCModalManager& manager() { return PCModalManager::sharedManager(); }
    static const std::vector<std::shared_ptr<PCModalViewControllerPair>>& pairs()
    {
        return manager()._modalViewPairs();
    }

    static std::shared_ptr<PCPostcardController> postcard()
    {
        auto image = gfx::Image::make(
            *gfx::Bitmap::create(4, 4, gfx::AlphaInfo::NoneSkipFirst, std::vector<uint8_t>(4 * 4 * 4)));
        return PCPostcardController::create({image}, PCProductTypePostcard, std::string(40, 'A'), {});
    }

    // Moves the clock in steps of 10 ms, so that what falls due runs within
    // a step of its time; `check` runs after each step.
    void runFor(double seconds, const std::function<void()>& check = {})
    {
        const double end = driver.now() + seconds - 1e-6;
        while (driver.now() < end) {
            driver.advance(std::min(0.01, end + 1e-6 - driver.now()));
            if (check)
                check();
        }
    }

    // Presents through the manager and lets the card come to rest.
    std::shared_ptr<PCModalView> presentAndSettle(const std::shared_ptr<ui::ViewController>& controller,
                                                  const std::shared_ptr<ui::ViewController>& owner)
    {
        manager().presentViewController(controller, owner, true);
        runFor(0.6);
        return controller->view()->superview() ? cardOf(*controller) : nullptr;
    }

    // The modal view whose card shows `controller`.
    static std::shared_ptr<PCModalView> cardOf(const ui::ViewController& controller)
    {
        std::function<std::shared_ptr<PCModalView>(const PCModalViewControllerPair&)> search =
            [&](const PCModalViewControllerPair& pair) -> std::shared_ptr<PCModalView> {
            if (pair.presentedViewController.get() == &controller)
                return pair.modalView;
            return pair.childViewControllerPair ? search(*pair.childViewControllerPair) : nullptr;
        };
        for (const auto& root : pairs())
            if (auto found = search(*root))
                return found;
        return nullptr;
    }

    // Where the card's top edge is on screen now (the card untilted).
    static ui::Float shownTop(const PCModalView& view)
    {
        const auto shown = view.containerView().layer().presentation();
        return shown.position.y - shown.bounds.size.height / 2;
    }
    static bool showsContent(const PCModalView& view, ui::ViewController& controller)
    {
        return controller.view()->superview() == &view.containerView() &&
            view.backView().superview() != &view.containerView();
    }
    static int transitionOf(const PCModalView& view) { return view.containerView().layer().runningTransition(); }

    std::shared_ptr<ui::ViewController> host;
};

TEST_F(PostcardModalPresenter, HookIsInstalledOnceForTheProcess)
{
    auto& installed = manager();
    EXPECT_EQ(ui::modalPresentationHook(), &installed);
    struct Other : ui::ModalPresentationHook {
        bool takePresentModalViewController(ui::ViewController&, const std::shared_ptr<ui::ViewController>&,
                                            bool) override
        {
            return true;
        }
        bool takeDismissModalViewController(ui::ViewController&, bool) override { return true; }
    } other;
    EXPECT_FALSE(ui::installModalPresentationHook(other));
    EXPECT_EQ(ui::modalPresentationHook(), &installed);
}

TEST_F(PostcardModalPresenter, OnlyAPostcardControllerOnThePadIsDiverted)
{
    struct Case {
        const char* name;
        ui::UserInterfaceIdiom idiom;
        bool postcardController;
    };
    const Case platformCases[] = {
        {"a postcard controller on a phone", ui::UserInterfaceIdiom::Phone, true},
        {"another controller on the pad", ui::UserInterfaceIdiom::Pad, false},
    };
    manager();
    for (const Case& c : platformCases) {
        SCOPED_TRACE(c.name);
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(c.idiom);
        std::shared_ptr<ui::ViewController> presented = c.postcardController
            ? std::shared_ptr<ui::ViewController>(postcard())
            : std::make_shared<ui::ViewController>();
        host->presentModalViewController(presented, true);
        settle();
        EXPECT_EQ(host->modalViewController(), presented);
        EXPECT_TRUE(pairs().empty());
        host->dismissModalViewControllerAnimated(true);
        settle();
        EXPECT_EQ(host->modalViewController(), nullptr);
    }

    ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
    auto client = postcard();
    host->presentModalViewController(client, false);
    EXPECT_EQ(host->modalViewController(), nullptr);
    ASSERT_EQ(pairs().size(), 1u);
    EXPECT_EQ(pairs()[0]->owner, host);
    EXPECT_EQ(pairs()[0]->presentedViewController, client);
    runFor(0.6);
    EXPECT_EQ(manager().visibleModalCount(), 1);

    // The host's plain dismiss, its flag ignored, closes the card.
    host->dismissModalViewControllerAnimated(false);
    runFor(0.7);
    EXPECT_TRUE(pairs().empty());
    EXPECT_EQ(driver.findOfType<PCModalView>(), nullptr);
    EXPECT_EQ(manager().visibleModalCount(), 0);
}

TEST_F(PostcardModalPresenter, DismissesOfOtherOwnersAreLeftAlone)
{
    auto cardOwner = std::make_shared<ui::ViewController>();
    auto card = std::make_shared<RecordingScreen>();
    ASSERT_TRUE(presentAndSettle(card, cardOwner));

    // A dismiss by a controller that has no card of its own reaches the platform.
    auto sheet = std::make_shared<ui::ViewController>();
    host->presentModalViewController(sheet, false);
    EXPECT_EQ(host->modalViewController(), sheet);
    host->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(host->modalViewController(), nullptr);

    // The manager's dismiss for an owner it showed nothing for does nothing.
    auto stranger = std::make_shared<ui::ViewController>();
    manager().dismissModalViewControllerAnimated(true, stranger.get());
    runFor(1);
    EXPECT_EQ(pairs().size(), 1u);
    EXPECT_EQ(manager().visibleModalCount(), 1);
    EXPECT_EQ(card->disappeared, 0);
    EXPECT_TRUE(driver.findOfType<PCModalView>());
}

TEST_F(PostcardModalPresenter, TheFirstCardTurnsOverAndALaterOneSlidesInPlain)
{
    auto first = std::make_shared<RecordingScreen>();
    manager().presentViewController(first, std::make_shared<ui::ViewController>(), true);
    ASSERT_EQ(pairs().size(), 1u);
    const PCModalView& one = *pairs()[0]->modalView;
    EXPECT_EQ(one.superview(), &driver.window());
    EXPECT_EQ(one.frame(), driver.window().bounds());
    EXPECT_EQ(one.backgroundView().backgroundColor(), ui::Color::black().withAlpha(0.7f));
    EXPECT_EQ(one.containerView().frame().size, ui::Size(540, 620));
    EXPECT_EQ(one.containerView().frame().origin.x, (1024 - 540) / 2);
    EXPECT_EQ(shownTop(one), 768);
    EXPECT_FALSE(showsContent(one, *first));

    runFor(0.19);
    EXPECT_GT(shownTop(one), 63);
    EXPECT_FALSE(showsContent(one, *first));
    EXPECT_EQ(transitionOf(one), 0);
    runFor(0.03);
    EXPECT_TRUE(showsContent(one, *first));
    EXPECT_EQ(transitionOf(one), kFlipFromLeft);
    runFor(0.26);
    EXPECT_GT(shownTop(one), 63);
    EXPECT_EQ(manager().visibleModalCount(), 0);
    runFor(0.05);
    EXPECT_EQ(shownTop(one), 63);
    EXPECT_EQ(transitionOf(one), 0);
    EXPECT_EQ(manager().visibleModalCount(), 1);

    auto second = std::make_shared<RecordingScreen>();
    manager().presentViewController(second, std::make_shared<ui::ViewController>(), true);
    auto two = cardOf(*second);
    ASSERT_TRUE(two);
    EXPECT_TRUE(showsContent(*two, *second));
    EXPECT_EQ(two->backgroundView().backgroundColor(), ui::Color::clear());
    EXPECT_EQ(shownTop(*two), 768);
    runFor(0.28);
    EXPECT_GT(shownTop(*two), 63);
    EXPECT_EQ(manager().visibleModalCount(), 1);
    runFor(0.03);
    EXPECT_EQ(shownTop(*two), 63);
    EXPECT_EQ(transitionOf(*two), 0);
    EXPECT_EQ(manager().visibleModalCount(), 2);
}

TEST_F(PostcardModalPresenter, OnlyTheLastCardTurnsBackBeforeItSlidesOut)
{
    auto firstOwner = std::make_shared<ui::ViewController>();
    auto secondOwner = std::make_shared<ui::ViewController>();
    auto first = std::make_shared<RecordingScreen>();
    auto second = std::make_shared<RecordingScreen>();
    auto one = presentAndSettle(first, firstOwner);
    auto two = presentAndSettle(second, secondOwner);
    ASSERT_TRUE(one && two);

    // Not the last: out at once, tilting, no turn.
    manager().dismissModalViewControllerAnimated(true, secondOwner.get());
    EXPECT_EQ(manager().visibleModalCount(), 1);
    EXPECT_EQ(transitionOf(*two), 0);
    EXPECT_TRUE(manager()._isDismissing());
    runFor(0.2);
    EXPECT_GT(two->containerView().layer().presentation().position.y, 63 + 310);
    const ui::AffineTransform tilt = two->containerView().transform();
    EXPECT_NEAR(std::atan2(tilt.b, tilt.a), 0.1, 1e-5);
    runFor(0.21);
    EXPECT_EQ(two->superview(), nullptr);
    EXPECT_EQ(second->disappeared, 1);
    EXPECT_EQ(pairs().size(), 1u);
    EXPECT_FALSE(manager()._isDismissing());

    // The last: turns back to the logo over 0.4 s; the slide starts 0.2 s in.
    manager().dismissModalViewControllerAnimated(true, firstOwner.get());
    EXPECT_EQ(manager().visibleModalCount(), 0);
    EXPECT_EQ(transitionOf(*one), kFlipFromRight);
    EXPECT_FALSE(showsContent(*one, *first));
    EXPECT_EQ(one->backView().superview(), &one->containerView());
    runFor(0.19);
    EXPECT_EQ(one->containerView().layer().presentation().position.y, 63 + 310);
    runFor(0.1);
    EXPECT_GT(one->containerView().layer().presentation().position.y, 63 + 310);
    runFor(0.09);
    EXPECT_EQ(pairs().size(), 1u);
    EXPECT_EQ(first->disappeared, 0);
    runFor(0.03);
    EXPECT_TRUE(pairs().empty());
    EXPECT_EQ(first->disappeared, 1);
    EXPECT_EQ(one->superview(), &driver.window());
    runFor(0.2);
    EXPECT_EQ(one->superview(), nullptr);
}

TEST_F(PostcardModalPresenter, ACardDismissedWhileItSlidesInIsNeverCounted)
{
    auto first = std::make_shared<RecordingScreen>();
    auto firstOwner = std::make_shared<ui::ViewController>();
    manager().presentViewController(first, firstOwner, true);
    auto one = cardOf(*first);
    ASSERT_TRUE(one);
    runFor(0.1);
    manager().dismissModalViewControllerAnimated(true, firstOwner.get());
    // It is the last card: it turns back to the logo.
    EXPECT_EQ(transitionOf(*one), kFlipFromRight);

    int lowest = 0;
    const auto watch = [&] { lowest = std::min(lowest, int(manager().visibleModalCount())); };
    runFor(0.2, watch);

    // Presented while the first goes: nothing is fully shown, so it turns over.
    auto next = std::make_shared<RecordingScreen>();
    manager().presentViewController(next, std::make_shared<ui::ViewController>(), true);
    auto card = cardOf(*next);
    ASSERT_TRUE(card);
    EXPECT_FALSE(showsContent(*card, *next));
    EXPECT_EQ(card->backgroundView().backgroundColor(), ui::Color::black().withAlpha(0.7f));
    runFor(0.22, watch);
    EXPECT_TRUE(showsContent(*card, *next));
    runFor(1, watch);

    EXPECT_EQ(lowest, 0);
    EXPECT_FALSE(showsContent(*one, *first));
    EXPECT_EQ(one->superview(), nullptr);
    EXPECT_EQ(first->disappeared, 1);
    EXPECT_EQ(manager().visibleModalCount(), 1);
    ASSERT_EQ(pairs().size(), 1u);
    EXPECT_EQ(pairs()[0]->presentedViewController, next);
}

TEST_F(PostcardModalPresenter, TheScreenInACardHearsItsAppearanceLikeAPresentedScreen)
{
    using Calls = std::vector<std::string>;
    struct Case {
        const char* name;
        double dismissAfter;
        Calls whenDismissalBegins;
        Calls atTheEnd;
    };
    const Case cases[] = {
        {"shown, then dismissed",
         0.6,
         {"will appear", "did appear", "will disappear"},
         {"will appear", "did appear", "will disappear", "did disappear"}},
        {"dismissed while it slides in",
         0.1,
         {"will appear", "will disappear"},
         {"will appear", "will disappear", "did disappear"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = std::make_shared<ui::ViewController>();
        auto screen = std::make_shared<RecordingScreen>();
        manager().presentViewController(screen, owner, true);
        EXPECT_EQ(screen->appearanceCalls, Calls{"will appear"});
        runFor(c.dismissAfter);
        manager().dismissModalViewControllerAnimated(true, owner.get());
        EXPECT_EQ(screen->appearanceCalls, c.whenDismissalBegins);
        runFor(1);
        EXPECT_EQ(screen->appearanceCalls, c.atTheEnd);
        EXPECT_TRUE(pairs().empty());
    }
}

TEST_F(PostcardModalPresenter, TheClientInACardShowsTheStatusBarAndRestoresIt)
{
    auto& application = ui::Application::sharedApplication();
    application.setStatusBarHidden(true);
    auto client = postcard();
    host->presentModalViewController(client, true);
    ASSERT_EQ(pairs().size(), 1u);
    EXPECT_FALSE(application.isStatusBarHidden());
    runFor(0.6);
    host->dismissModalViewControllerAnimated(true);
    EXPECT_TRUE(application.isStatusBarHidden());
    runFor(1);
    EXPECT_TRUE(pairs().empty());
    application.setStatusBarHidden(false);
}

TEST_F(PostcardModalPresenter, ACardFromAScreenInACardNestsUnderIt)
{
    auto cardOwner = std::make_shared<ui::ViewController>();
    auto screen = std::make_shared<RecordingScreen>();
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    ASSERT_TRUE(presentAndSettle(navigation, cardOwner));

    auto nested = std::make_shared<RecordingScreen>();
    auto nestedCard = presentAndSettle(nested, screen);
    ASSERT_TRUE(nestedCard);
    ASSERT_EQ(pairs().size(), 1u);
    auto& root = *pairs()[0];
    ASSERT_TRUE(root.childViewControllerPair);
    EXPECT_EQ(root.childViewControllerPair->presentedViewController, nested);
    EXPECT_EQ(root.childViewControllerPair->parentViewControllerPair.lock().get(), &root);
    EXPECT_EQ(manager().visibleModalCount(), 2);

    // Dismissed by the screen that asked: only the nested card goes.
    manager().dismissModalViewControllerAnimated(true, screen.get());
    runFor(0.7);
    EXPECT_EQ(nested->disappeared, 1);
    EXPECT_EQ(nestedCard->superview(), nullptr);
    ASSERT_EQ(pairs().size(), 1u);
    EXPECT_EQ(pairs()[0]->childViewControllerPair, nullptr);
    EXPECT_TRUE(cardOf(*navigation)->superview());
    EXPECT_EQ(manager().visibleModalCount(), 1);

    // Dismissing the card below takes the one above with it.
    auto again = std::make_shared<RecordingScreen>();
    auto againCard = presentAndSettle(again, screen);
    ASSERT_TRUE(againCard);
    auto navigationCard = cardOf(*navigation);
    manager().dismissModalViewControllerAnimated(true, cardOwner.get());
    EXPECT_EQ(manager().visibleModalCount(), 0);
    runFor(0.7);
    EXPECT_EQ(again->disappeared, 1);
    EXPECT_EQ(againCard->superview(), nullptr);
    EXPECT_EQ(navigationCard->superview(), nullptr);
    EXPECT_TRUE(pairs().empty());
}

TEST_F(PostcardModalPresenter, EveryCardTurnsWithTheStatusBar)
{
    auto cardOwner = std::make_shared<ui::ViewController>();
    auto screen = std::make_shared<RecordingScreen>();
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    auto outer = presentAndSettle(navigation, cardOwner);
    auto nested = std::make_shared<RecordingScreen>();
    auto inner = presentAndSettle(nested, screen);
    ASSERT_TRUE(outer && inner);

    struct Case {
        ui::InterfaceOrientation orientation;
        ui::Float top;
        float angle;
    };
    const Case cases[] = {
        {ui::InterfaceOrientation::Portrait, 190, -kPi / 2},
        {ui::InterfaceOrientation::PortraitUpsideDown, 190, kPi / 2},
        {ui::InterfaceOrientation::LandscapeLeft, 63, kPi},
        {ui::InterfaceOrientation::LandscapeRight, 63, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        nested->rotations.clear();
        fnd::NotificationCenter::defaultCenter().post(fnd::Notification(
            std::string(ui::kApplicationWillChangeStatusBarOrientationNotification), static_cast<const void*>(nullptr),
            fnd::Value::dictionary(
                {{std::string(ui::kApplicationStatusBarOrientationUserInfoKey), fnd::Value(int64_t(c.orientation))}})));
        for (const auto& card : {outer, inner}) {
            EXPECT_EQ(card->containerView().frame().origin.y, c.top);
            const ui::AffineTransform turn = card->transform();
            EXPECT_NEAR(turn.a, std::cos(c.angle), 1e-5);
            EXPECT_NEAR(turn.b, std::sin(c.angle), 1e-5);
            // Still over the whole window.
            const ui::Rect covered = card->frame();
            const ui::Rect window = driver.window().bounds();
            EXPECT_NEAR(covered.origin.x, window.origin.x, 1e-3);
            EXPECT_NEAR(covered.origin.y, window.origin.y, 1e-3);
            EXPECT_NEAR(covered.size.width, window.size.width, 1e-3);
            EXPECT_NEAR(covered.size.height, window.size.height, 1e-3);
        }
        ASSERT_EQ(nested->rotations.size(), 1u);
        EXPECT_EQ(nested->rotations[0].first, c.orientation);
        EXPECT_EQ(nested->rotations[0].second, 0);
    }
}

}  // namespace

TEST_F(PostcardModalPresenter, AControlInACardTakesAFingersTap)
{
    auto screen = std::make_shared<RecordingScreen>();
    auto button = ui::makeButton({100, 520, 120, 44}, "Go", gfx::Font::systemFont(17), ui::Color::black());
    int taps = 0;
    button->addAction([&](ui::Control*, const ui::Event*) { ++taps; }, ui::ControlEventTouchUpInside);
    screen->view()->addSubview(button);
    ASSERT_TRUE(presentAndSettle(screen, host));
    EXPECT_TRUE(driver.tap(button.get()));
    EXPECT_EQ(taps, 1);
}
