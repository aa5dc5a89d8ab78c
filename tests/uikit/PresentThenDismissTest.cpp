// A screen asked to go while it is still arriving goes once it has arrived:
// a modal screen, a pushed screen and a popover, each shown with and without
// animation and dismissed during and after the showing.

#include "uikit/Application.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/NavigationController.h"
#include "uikit/PopoverController.h"
#include "uikit/ViewController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ui;

namespace {

// A screen that records what it hears and can act from its will-appear call,
// which is inside the showing even when nothing animates.
class ArrivingScreen : public ViewController {
public:
    void viewWillAppear(bool) override
    {
        log.push_back("will appear");
        if (auto act = std::exchange(onWillAppear, nullptr))
            act();
    }
    void viewDidAppear(bool) override { log.push_back("did appear"); }
    void viewWillDisappear(bool) override { log.push_back("will disappear"); }
    void viewDidDisappear(bool) override { log.push_back("did disappear"); }

    std::vector<std::string> log;
    std::function<void()> onWillAppear;
};

// Counts the navigation controller's "shown" messages for the screen under the pushed one.
class ShownCounter : public NavigationControllerDelegate {
public:
    explicit ShownCounter(const ViewController* watched) : watched_(watched) {}
    void navigationControllerDidShowViewController(NavigationController&, ViewController& vc, bool) override
    {
        if (&vc == watched_)
            ++shown;
    }
    int shown = 0;

private:
    const ViewController* watched_;
};

enum class Kind { Modal, Push, Popover };
enum class When { DuringTheShowing, AfterTheShowing };

struct DismissCase {
    Kind kind;
    bool animated;
    When when;
};

std::string nameOf(const DismissCase& c)
{
    const char* kinds[] = {"modal screen", "navigation push", "popover"};
    return std::string(kinds[int(c.kind)]) + (c.animated ? ", animated" : ", not animated") +
        (c.when == When::DuringTheShowing ? ", dismissed during the showing" : ", dismissed after it");
}

double showingDuration(Kind kind)
{
    switch (kind) {
    case Kind::Modal: return ViewController::kModalTransitionDuration;
    case Kind::Push: return NavigationController::kTransitionDuration;
    case Kind::Popover: return PopoverController::kFadeDuration;
    }
    return 0;
}

}  // namespace

TEST(PresentThenDismiss, TheScreenGoesAndItsCompletionRunsOnce)
{
    std::vector<DismissCase> cases;
    for (Kind kind : {Kind::Modal, Kind::Push, Kind::Popover})
        for (bool animated : {false, true})
            for (When when : {When::DuringTheShowing, When::AfterTheShowing})
                cases.push_back({kind, animated, when});

    for (const DismissCase& c : cases) {
        SCOPED_TRACE(nameOf(c));
        HeadlessDriver driver;
        auto root = std::make_shared<ViewController>();
        auto screen = std::make_shared<ArrivingScreen>();
        int completions = 0;
        std::function<void()> dismiss;
        std::function<bool()> gone;
        std::shared_ptr<NavigationController> navigation;
        std::shared_ptr<ShownCounter> shownCounter;
        std::shared_ptr<PopoverController> popover;
        std::function<void()> show;

        switch (c.kind) {
        case Kind::Modal:
            driver.setRootViewController(root);
            show = [&] { root->presentViewController(screen, c.animated); };
            dismiss = [&] { screen->dismissViewController(c.animated, [&] { ++completions; }); };
            gone = [&] { return !root->presentedViewController() && !screen->view()->window(); };
            break;
        case Kind::Push:
            navigation = std::make_shared<NavigationController>(root);
            shownCounter = std::make_shared<ShownCounter>(root.get());
            navigation->setDelegate(shownCounter);
            driver.setRootViewController(navigation);
            driver.advance(0.1);  // the root's own "shown" message
            shownCounter->shown = 0;
            show = [&] { navigation->pushViewController(screen, c.animated); };
            dismiss = [&] { navigation->popViewControllerAnimated(c.animated); };
            gone = [&] {
                completions = shownCounter->shown;
                return navigation->topViewController() == root.get() && !screen->view()->window();
            };
            break;
        case Kind::Popover:
            driver.setRootViewController(root);
            popover = std::make_shared<PopoverController>(screen);
            show = [&] {
                popover->presentPopoverFromRect(Rect(100, 100, 40, 40), root->view().get(), PopoverArrowDirectionAny,
                                                c.animated);
            };
            dismiss = [&] { popover->dismissPopoverAnimated(c.animated); };
            gone = [&] {
                completions = int(std::count(screen->log.begin(), screen->log.end(), "did disappear"));
                return !popover->isPopoverVisible() && !popover->popoverView() && !screen->view()->window() &&
                    PopoverController::visiblePopovers().empty();
            };
            break;
        }

        const double duration = showingDuration(c.kind);
        if (c.when == When::DuringTheShowing && !c.animated)
            screen->onWillAppear = dismiss;
        show();
        if (c.when == When::DuringTheShowing && c.animated) {
            driver.advance(duration / 2);
            dismiss();
        } else if (c.when == When::AfterTheShowing) {
            driver.advance(duration + 0.1);
            ASSERT_TRUE(screen->view()->window()) << "shown before it is dismissed";
            dismiss();
        }
        // The showing, then the dismissal, each at most one duration.
        for (int step = 0; step < 10; ++step)
            driver.advance(duration / 4);

        EXPECT_TRUE(gone()) << testing::PrintToString(screen->log);
        EXPECT_EQ(completions, 1);
        ASSERT_FALSE(screen->log.empty());
        EXPECT_EQ(screen->log.back(), "did disappear") << testing::PrintToString(screen->log);
        EXPECT_FALSE(Application::sharedApplication().isIgnoringInteractionEvents()) << "touches come back";

        // Nothing runs a second time later.
        driver.advance(1);
        gone();
        EXPECT_EQ(completions, 1);
    }
}

TEST(PresentThenDismiss, RequestsWaitingForATransitionRunInTheOrderAsked)
{
    HeadlessDriver driver;
    auto root = std::make_shared<ViewController>();
    driver.setRootViewController(root);
    auto first = std::make_shared<ArrivingScreen>();
    auto second = std::make_shared<ArrivingScreen>();
    std::vector<std::string> order;

    root->presentViewController(first, true, [&] { order.push_back("first shown"); });
    driver.advance(ViewController::kModalTransitionDuration / 2);
    // Dismissed, then another asked for, both while the first still arrives.
    root->dismissViewController(true, [&] { order.push_back("first gone"); });
    root->presentViewController(second, true, [&] { order.push_back("second shown"); });
    // A second dismissal of the same screen finds it gone and only completes.
    root->dismissViewController(true, [&] { order.push_back("first gone again"); });
    for (int step = 0; step < 12; ++step)
        driver.advance(ViewController::kModalTransitionDuration / 4);

    EXPECT_EQ(order, (std::vector<std::string>{"first shown", "first gone", "second shown", "first gone again"}));
    EXPECT_EQ(root->presentedViewController(), second) << "a late dismissal never takes another screen";
    EXPECT_FALSE(first->view()->window());
    EXPECT_TRUE(second->view()->window());

    root->dismissViewController(false);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(second->view()->window());
}
