#include "uikit/PopoverController.h"
#include "uikit/Button.h"
#include "uikit/HeadlessDriver.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

using Log = std::vector<std::string>;

class Content : public ViewController {
public:
    explicit Content(Log* log) : log_(log) { setContentSizeForViewInPopover(Size{320, 500}); }
    void viewWillAppear(bool) override { log_->push_back("willAppear"); }
    void viewDidAppear(bool) override { log_->push_back("didAppear"); }
    void viewWillDisappear(bool) override { log_->push_back("willDisappear"); }
    void viewDidDisappear(bool) override { log_->push_back("didDisappear"); }

private:
    Log* log_;
};

class Owner : public PopoverControllerDelegate {
public:
    explicit Owner(Log* log) : log_(log) {}
    bool popoverControllerShouldDismissPopover(PopoverController&) override
    {
        log_->push_back("shouldDismiss");
        return allow;
    }
    void popoverControllerDidDismissPopover(PopoverController&) override { log_->push_back("didDismiss"); }
    bool allow = true;

private:
    Log* log_;
};

// Keeps the size its owner gives through its own call and ignores the ordinary one.
class OwnerSizedPopover : public PopoverController {
public:
    using PopoverController::PopoverController;
    void setPopoverContentSize(Size, bool) override {}
    void setOwnerContentSize(Size size, bool animated) { PopoverController::setPopoverContentSize(size, animated); }
};

struct PopoverFixture : ::testing::Test {
    HeadlessDriver driver;
    Log log;
    std::shared_ptr<View> main = std::make_shared<View>(Rect(0, 0, 1024, 768));
    std::shared_ptr<Owner> owner = std::make_shared<Owner>(&log);
    void SetUp() override { driver.window().addSubview(main); }
};

}  // namespace

TEST_F(PopoverFixture, ATouchOutsideClosesItAndTellsTheDelegate)
{
    auto popover = std::make_shared<PopoverController>(std::make_shared<Content>(&log));
    popover->setDelegate(owner);
    popover->presentPopoverFromRect(Rect(548, 0, 80, 55), main.get(), PopoverArrowDirectionUp, true);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->popoverArrowDirection(), PopoverArrowDirectionUp);
    const Rect box = popover->popoverView()->frame();
    EXPECT_EQ(box.minY(), 55) << "below the rectangle, the arrow pointing up at it";
    EXPECT_EQ(box.size,
              (Size{320 + 2 * PopoverController::kBorder,
                    500 + 2 * PopoverController::kBorder + PopoverController::kArrowSize}));
    EXPECT_NEAR(box.midX(), 588, 1);
    driver.finishAnimations();
    EXPECT_EQ(log, (Log{"willAppear", "didAppear"}));

    // A touch inside the box does not close it.
    log.clear();
    driver.tap(driver.centerOf(*popover->popoverView()));
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_TRUE(log.empty());

    // Outside: the delegate is asked, told after the fade, and the popover goes.
    std::weak_ptr<PopoverController> weak = popover;
    popover.reset();  // the shown popover keeps itself alive
    ASSERT_FALSE(weak.expired());
    driver.tap(Point{100, 600});
    EXPECT_EQ(log, (Log{"shouldDismiss", "willDisappear"}));
    driver.finishAnimations();
    EXPECT_EQ(log, (Log{"shouldDismiss", "willDisappear", "didDisappear", "didDismiss"}));
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(PopoverController::visiblePopovers().empty());
}

TEST_F(PopoverFixture, DismissedInCodeTheDelegateHearsNothing)
{
    auto popover = std::make_shared<PopoverController>(std::make_shared<Content>(&log));
    popover->setDelegate(owner);
    popover->presentPopoverFromRect(Rect(46, 0, 35, 55), main.get(), PopoverArrowDirectionUp, false);
    popover->dismissPopoverAnimated(true);
    driver.finishAnimations();
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(log, (Log{"willAppear", "didAppear", "willDisappear", "didDisappear"}));
    EXPECT_EQ(popover->popoverView(), nullptr);

    // A delegate that refuses keeps it open.
    owner->allow = false;
    log.clear();
    popover->presentPopoverFromRect(Rect(46, 0, 35, 55), main.get(), PopoverArrowDirectionUp, false);
    driver.tap(Point{600, 600});
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(log.back(), "shouldDismiss");
    popover->dismissPopoverAnimated(false);
}

TEST_F(PopoverFixture, PassthroughViewsTakeTouchesAndContentSizeChanges)
{
    auto button = std::make_shared<Button>(Rect(900, 700, 100, 50));
    int pressed = 0;
    button->addAction([&](Control*, const Event*) { ++pressed; }, ControlEventTouchUpInside);
    main->addSubview(button);
    auto popover = std::make_shared<OwnerSizedPopover>(std::make_shared<Content>(&log));
    popover->setDelegate(owner);
    popover->setPassthroughViews({button});
    popover->presentPopoverFromRect(Rect(46, 0, 35, 55), main.get(), PopoverArrowDirectionAny, false);
    driver.tap(Point{950, 725});
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(popover->isPopoverVisible());

    // The ordinary size call is ignored by this popover; its owner's call is not.
    popover->setPopoverContentSize(Size{100, 100}, false);
    EXPECT_EQ(popover->popoverContentSize(), (Size{320, 500}));
    popover->setOwnerContentSize(Size{320, 300}, true);
    driver.finishAnimations();
    EXPECT_EQ(popover->popoverView()->frame().height(),
              300 + 2 * PopoverController::kBorder + PopoverController::kArrowSize);
    // A content taller than the screen is held inside it.
    popover->setOwnerContentSize(Size{320, 5000}, false);
    EXPECT_LE(popover->popoverView()->frame().maxY(), 768 - PopoverController::kScreenMargin);
    popover->dismissPopoverAnimated(false);

    // Without a window there is nothing to present from.
    auto loose = std::make_shared<View>(Rect(0, 0, 10, 10));
    popover->presentPopoverFromRect(Rect(0, 0, 5, 5), loose.get(), PopoverArrowDirectionUp, false);
    EXPECT_FALSE(popover->isPopoverVisible());
}
