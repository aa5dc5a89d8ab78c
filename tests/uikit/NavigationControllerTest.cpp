#include "uikit/NavigationController.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/TabBarController.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

class LoggingScreen : public ViewController {
public:
    LoggingScreen(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log)
    {
        setTitle(name_);
    }
    void viewWillAppear(bool a) override { log_->push_back(name_ + " willAppear" + (a ? " animated" : "")); }
    void viewDidAppear(bool) override { log_->push_back(name_ + " didAppear"); }
    void viewWillDisappear(bool) override { log_->push_back(name_ + " willDisappear"); }
    void viewDidDisappear(bool) override { log_->push_back(name_ + " didDisappear"); }
    void tapped() { log_->push_back(name_ + " button"); }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

class NavWatcher : public NavigationControllerDelegate, public TabBarControllerDelegate {
public:
    explicit NavWatcher(std::vector<std::string>* log) : log_(log) {}
    void navigationControllerWillShowViewController(NavigationController&, ViewController& vc, bool) override
    {
        log_->push_back("willShow " + vc.title());
    }
    void navigationControllerDidShowViewController(NavigationController&, ViewController& vc, bool) override
    {
        log_->push_back("didShow " + vc.title());
        shownAt = now ? now() : 0;
    }
    void tabBarControllerDidSelectViewController(TabBarController&, ViewController& vc) override
    {
        log_->push_back("didSelect " + vc.title());
    }
    std::function<double()> now;
    double shownAt = 0;

private:
    std::vector<std::string>* log_;
};

using Log = std::vector<std::string>;

}  // namespace

TEST(NavigationController, PushAndPopCallAppearanceInOrderAndDidShowAfterTheSlide)
{
    HeadlessDriver driver;
    Log log;
    auto root = std::make_shared<LoggingScreen>("Options", &log);
    auto nav = std::make_shared<NavigationController>(root);
    auto watcher = std::make_shared<NavWatcher>(&log);
    watcher->now = [&] { return driver.now(); };
    nav->setDelegate(watcher);
    driver.setRootViewController(nav);
    driver.runUntilIdle();
    EXPECT_EQ(log, (Log{"willShow Options", "Options willAppear", "Options didAppear", "didShow Options"}));

    log.clear();
    auto detail = std::make_shared<LoggingScreen>("Preview Quality", &log);
    const double pushedAt = driver.now();
    nav->pushViewController(detail, true);
    EXPECT_EQ(nav->topViewController(), detail.get());
    EXPECT_EQ(detail->navigationController(), nav.get());
    EXPECT_EQ(log, (Log{"Options willDisappear", "Preview Quality willAppear animated", "willShow Preview Quality"}));
    driver.advance(NavigationController::kTransitionDuration / 2);
    EXPECT_EQ(log.size(), 3u) << "nothing more during the slide";
    EXPECT_TRUE(nav->isTransitioning());
    driver.advance(NavigationController::kTransitionDuration / 2 + 1e-6);
    EXPECT_EQ(log,
              (Log{"Options willDisappear", "Preview Quality willAppear animated", "willShow Preview Quality",
                   "Options didDisappear", "Preview Quality didAppear", "didShow Preview Quality"}));
    EXPECT_NEAR(watcher->shownAt, pushedAt + NavigationController::kTransitionDuration, 1e-5);
    EXPECT_EQ(root->view()->superview(), nullptr) << "the covered screen left the view tree";
    EXPECT_EQ(nav->navigationBar()->topItem()->title(), "Preview Quality");
    driver.window().layoutIfNeeded();
    ASSERT_TRUE(nav->navigationBar()->backButton());
    EXPECT_EQ(nav->navigationBar()->backButton()->currentTitle(), "Options");

    // The bar's back button pops, animated.
    log.clear();
    ASSERT_TRUE(driver.tap(nav->navigationBar()->backButton()));
    EXPECT_EQ(log, (Log{"Preview Quality willDisappear", "Options willAppear animated", "willShow Options"}));
    driver.finishAnimations();
    EXPECT_EQ(log,
              (Log{"Preview Quality willDisappear", "Options willAppear animated", "willShow Options",
                   "Preview Quality didDisappear", "Options didAppear", "didShow Options"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(detail->parentViewController(), nullptr);
    EXPECT_EQ(detail->navigationController(), nullptr);

    // Without animation everything happens at once; a pop at the root does nothing.
    log.clear();
    nav->pushViewController(detail, false);
    EXPECT_EQ(log.back(), "didShow Preview Quality");
    EXPECT_EQ(nav->popViewControllerAnimated(false), detail);
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);
}

TEST(NavigationController, PushDuringASlideWaitsForIt)
{
    HeadlessDriver driver;
    Log log;
    auto nav = std::make_shared<NavigationController>(std::make_shared<LoggingScreen>("A", &log));
    driver.setRootViewController(nav);
    nav->pushViewController(std::make_shared<LoggingScreen>("B", &log), true);
    nav->pushViewController(std::make_shared<LoggingScreen>("C", &log), true);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    driver.finishAnimations();
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_EQ(nav->topViewController()->title(), "C");
    auto popped = nav->popToRootViewControllerAnimated(false);
    EXPECT_EQ(popped.size(), 2u);
    EXPECT_EQ(nav->topViewController()->title(), "A");
}

TEST(NavigationController, BarsToolbarItemsAndContentFrame)
{
    HeadlessDriver driver;
    Log log;
    auto root = std::make_shared<LoggingScreen>("Files", &log);
    auto nav = std::make_shared<NavigationController>(root);
    driver.setRootViewController(nav);
    EXPECT_EQ(nav->contentFrame(), Rect(0, 44, 1024, 768 - 44));
    nav->setNavigationBarHidden(true, false);
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    EXPECT_EQ(nav->contentFrame(), Rect(0, 0, 1024, 768));
    driver.window().layoutIfNeeded();
    EXPECT_EQ(root->view()->frame(), Rect(0, 0, 1024, 768)) << "the screen follows the content area";

    auto help = std::make_shared<BarButtonItem>("Help", BarButtonItemStyle::Plain);
    help->setTarget(root.get(), &LoggingScreen::tapped);
    auto label = std::make_shared<View>(Rect(0, 0, 300, 30));
    auto custom = std::make_shared<BarButtonItem>(label);
    root->setToolbarItems(
        {help, BarButtonItem::flexibleSpace(), custom, BarButtonItem::flexibleSpace(), BarButtonItem::fixedSpace(40)});
    nav->setToolbarHidden(false, false);
    driver.window().layoutIfNeeded();
    EXPECT_EQ(nav->contentFrame(), Rect(0, 0, 1024, 768 - 44));
    EXPECT_EQ(label->superview(), nav->toolbar());
    // The custom view sits in the middle of the space the flexible spaces share.
    const Rect helpFrame = nav->toolbar()->viewForItem(help.get())->frame();
    const Float leftGap = label->frame().minX() - helpFrame.maxX();
    const Float rightGap = (1024 - Toolbar::kMargin - 40) - label->frame().maxX();
    EXPECT_NEAR(leftGap, rightGap, 1);
    ASSERT_TRUE(driver.tap(nav->toolbar()->viewForItem(help.get())));
    EXPECT_EQ(log.back(), "Files button");
    help->setEnabled(false);
    log.clear();
    driver.tap(nav->toolbar()->viewForItem(help.get()));
    EXPECT_TRUE(log.empty()) << "a disabled item sends nothing";

    // Left and right items of the navigation item.
    nav->setNavigationBarHidden(false, true);
    driver.finishAnimations();
    EXPECT_FALSE(nav->navigationBar()->isHidden());
    auto done = std::make_shared<BarButtonItem>(BarButtonSystemItem::Done);
    root->navigationItem().setRightBarButtonItem(done);
    driver.window().layoutIfNeeded();
    ASSERT_TRUE(nav->navigationBar()->rightView());
    EXPECT_EQ(static_cast<Button*>(nav->navigationBar()->rightView())->currentTitle(), "Done");
    EXPECT_EQ(nav->navigationBar()->rightView()->frame().maxX(), 1024 - 5);
}

TEST(TabBarController, SelectsTabsWithAppearanceAndTellsTheDelegateOfTaps)
{
    HeadlessDriver driver;
    Log log;
    auto tabs = std::make_shared<TabBarController>();
    auto watcher = std::make_shared<NavWatcher>(&log);
    tabs->setDelegate(watcher);
    std::vector<std::shared_ptr<ViewController>> navs;
    for (const char* name : {"Categories", "All Effects", "Favorites", "Presets"}) {
        auto list = std::make_shared<LoggingScreen>(name, &log);
        auto nav = std::make_shared<NavigationController>(list);
        nav->setNavigationBarHidden(true, false);
        nav->setTitle(name);
        navs.push_back(nav);
    }
    tabs->setViewControllers(navs);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    driver.setRootViewController(tabs);
    EXPECT_EQ(log, (Log{"Categories willAppear", "Categories didAppear"})) << "only the shown tab appears";

    log.clear();
    tabs->setSelectedIndex(3);
    EXPECT_EQ(tabs->selectedViewController(), navs[3].get());
    EXPECT_EQ(log,
              (Log{"Categories willDisappear", "Presets willAppear", "Categories didDisappear", "Presets didAppear"}))
        << "no delegate call for a selection in code";
    EXPECT_EQ(static_cast<NavigationController*>(navs[3].get())->visibleViewController()->tabBarController(),
              tabs.get());

    log.clear();
    ASSERT_TRUE(driver.tap(tabs->tabBar()->buttonAtIndex(1)));
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(log.back(), "didSelect All Effects");
    tabs->setSelectedIndex(7);
    EXPECT_EQ(tabs->selectedIndex(), 1) << "a tab that does not exist is refused";
}

namespace {
// A screen that resizes its navigation when it loads, as a list sized to its
// rows does, and notes the size its view has when it appears.
class ResizingScreen : public ViewController {
public:
    explicit ResizingScreen(Float navigationHeight) : navigationHeight_(navigationHeight) {}
    void viewDidLoad() override
    {
        const Rect own = navigationController()->view()->frame();
        navigationController()->view()->setFrame(Rect(own.minX(), own.minY(), own.width(), navigationHeight_));
    }
    void viewDidAppear(bool) override { sizeAtAppearance = view()->frame().size; }
    Size sizeAtAppearance;

private:
    Float navigationHeight_;
};
}  // namespace

// The shown screen hears viewDidAppear with its view already fitted to the
// container, even when no frame was drawn since the container changed size.
TEST(NavigationController, ShownScreenAppearsLaidOutToTheContainer)
{
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        HeadlessDriver driver;
        Log log;
        auto nav = std::make_shared<NavigationController>(std::make_shared<LoggingScreen>("Options", &log));
        driver.setRootViewController(nav);
        driver.runUntilIdle();
        auto list = std::make_shared<ResizingScreen>(300);
        nav->pushViewController(list, animated);
        driver.finishAnimations();
        EXPECT_EQ(list->sizeAtAppearance, Size(nav->view()->bounds().width(), 300 - NavigationBar::kHeight));
    }
}

namespace {
// A navigation controller that dresses every pushed screen and keeps its
// delegate to itself, as a client with its own look does.
class DressingNavigationController : public NavigationController {
public:
    using NavigationController::NavigationController;
    void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) override
    {
        controller->setTitle("Dressed " + controller->title());
        NavigationController::pushViewController(controller, animated);
    }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate>) override {}
};
}  // namespace

TEST(NavigationController, PushAndSetDelegateAreOverriddenThroughTheBaseClass)
{
    HeadlessDriver driver;
    Log log;
    auto dressing = std::make_shared<DressingNavigationController>(std::make_shared<LoggingScreen>("Options", &log));
    driver.setRootViewController(dressing);
    driver.runUntilIdle();
    NavigationController& nav = *dressing;
    auto watcher = std::make_shared<NavWatcher>(&log);
    nav.setDelegate(watcher);
    EXPECT_EQ(nav.delegate(), nullptr);
    nav.pushViewController(std::make_shared<LoggingScreen>("Crop", &log), false);
    driver.finishAnimations();
    ASSERT_EQ(nav.viewControllers().size(), 2u);
    EXPECT_EQ(nav.topViewController()->title(), "Dressed Crop");
}
