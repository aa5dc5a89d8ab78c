#include "facebook/picker/VTWaitingLock.h"

#include "support/ScreenTest.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/BarButtonItem.h"
#include "uikit/NavigationController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class VTWaitingLockTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        VTWaitingLock::resetForTesting();
        screen = show(std::make_shared<ui::ViewController>());
    }
    void TearDown() override { VTWaitingLock::resetForTesting(); }

    // The overlay's opacity on screen now.
    static float shownOpacity(const ui::View& overlay) { return overlay.layer().presentation().opacity; }
    // Whether the overlay covers `controller`: the top subview of its view.
    static bool covers(ui::ViewController& controller)
    {
        const ui::ViewRef& overlay = VTWaitingLock::overlay();
        return overlay && !controller.view()->subviews().empty() && controller.view()->subviews().back() == overlay;
    }

    std::shared_ptr<ui::ViewController> screen;
};

TEST_F(VTWaitingLockTest, LockShowsTheInterfaceFilesOverlayWithItsSpinnerOverTheWholeView)
{
    VTWaitingLock::lockController(*screen, false);
    settle();

    ASSERT_TRUE(covers(*screen));
    const ui::View& overlay = *VTWaitingLock::overlay();
    EXPECT_EQ(overlay.frame(), screen->view()->bounds());
    EXPECT_FLOAT_EQ(overlay.alpha(), 1.0f);
    EXPECT_FLOAT_EQ(shownOpacity(overlay), 1.0f);
    ASSERT_FALSE(overlay.subviews().empty());
    auto* spinner = dynamic_cast<ui::ActivityIndicatorView*>(overlay.subviews().back().get());
    ASSERT_NE(spinner, nullptr) << "the overlay's last subview is its spinner";
    EXPECT_EQ(spinner->style(), ui::ActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_TRUE(spinner->isAnimating());
}

TEST_F(VTWaitingLockTest, AnimatedLockFadesInOverTheFadeDuration)
{
    VTWaitingLock::lockController(*screen, true);
    const ui::View& overlay = *VTWaitingLock::overlay();
    driver.advance(VTWaitingLock::kFadeDuration / 2);
    EXPECT_GT(shownOpacity(overlay), 0.0f);
    EXPECT_LT(shownOpacity(overlay), 1.0f);
    driver.advance(VTWaitingLock::kFadeDuration / 2);
    EXPECT_FLOAT_EQ(shownOpacity(overlay), 1.0f);
}

TEST_F(VTWaitingLockTest, OverlayCoversTheNavigationBarSoItsButtonsCannotBeTapped)
{
    struct Screen : ui::ViewController {
        void cancel() { ++cancels; }
        int cancels = 0;
    };
    auto picker = std::make_shared<Screen>();
    picker->navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::make(picker.get(), &Screen::cancel, ui::BarButtonSystemItem::Cancel));
    auto navigation = show(std::make_shared<ui::NavigationController>(picker));
    ui::View* cancel = viewTitled("Cancel");
    ASSERT_NE(cancel, nullptr);
    const ui::Point onCancel = driver.centerOf(*cancel);

    VTWaitingLock::lockController(*navigation, true);
    settle();
    driver.tap(onCancel);
    settle();
    EXPECT_EQ(picker->cancels, 0);

    VTWaitingLock::unlockAnimated(false);
    driver.tap(onCancel);
    settle();
    EXPECT_EQ(picker->cancels, 1);
}

TEST_F(VTWaitingLockTest, LockOverAnotherScreenMovesTheOneOverlayThere)
{
    VTWaitingLock::lockController(*screen, false);
    const ui::ViewRef first = VTWaitingLock::overlay();
    auto other = std::make_shared<ui::ViewController>();
    screen->view()->addSubview(other->view());

    VTWaitingLock::lockController(*other, false);
    settle();
    EXPECT_EQ(VTWaitingLock::overlay(), first);
    EXPECT_TRUE(covers(*other));
    EXPECT_FALSE(covers(*screen));
}

// The ways the overlay is taken away: at once, after the fade, and what
// happens around the fade's end.
TEST_F(VTWaitingLockTest, UnlockTakesTheOverlayAwayAtOnceOrAfterTheFade)
{
    VTWaitingLock::lockController(*screen, false);
    settle();
    VTWaitingLock::unlockAnimated(false);
    EXPECT_EQ(VTWaitingLock::overlay(), nullptr);
    EXPECT_TRUE(screen->view()->subviews().empty());

    VTWaitingLock::lockController(*screen, false);
    settle();
    const ui::ViewRef overlay = VTWaitingLock::overlay();
    VTWaitingLock::unlockAnimated(true);
    driver.advance(VTWaitingLock::kFadeDuration / 2);
    EXPECT_TRUE(covers(*screen)) << "still fading";
    EXPECT_LT(shownOpacity(*overlay), 1.0f);
    driver.advance(VTWaitingLock::kFadeDuration / 2);
    settle();
    EXPECT_EQ(VTWaitingLock::overlay(), nullptr);
    EXPECT_EQ(overlay->superview(), nullptr);
}

TEST_F(VTWaitingLockTest, UnlockWithoutALockDoesNothing)
{
    auto mark = std::make_shared<ui::View>();
    screen->view()->addSubview(mark);
    for (bool animated : {false, true}) {
        VTWaitingLock::unlockAnimated(animated);
        settle();
        EXPECT_EQ(VTWaitingLock::overlay(), nullptr);
        ASSERT_EQ(screen->view()->subviews().size(), 1u);
        EXPECT_EQ(screen->view()->subviews().back(), mark);
    }
}

TEST_F(VTWaitingLockTest, SecondUnlockDuringTheFadeIsHarmless)
{
    VTWaitingLock::lockController(*screen, false);
    settle();
    VTWaitingLock::unlockAnimated(true);
    driver.advance(VTWaitingLock::kFadeDuration / 3);
    VTWaitingLock::unlockAnimated(true);
    settle();
    EXPECT_EQ(VTWaitingLock::overlay(), nullptr);
    EXPECT_TRUE(screen->view()->subviews().empty());

    // Both fades have ended: the next lock's overlay stays.
    VTWaitingLock::lockController(*screen, false);
    settle();
    EXPECT_TRUE(covers(*screen));
}

// A screen that starts a new load while the last load's overlay fades out
// must stay covered, or its Cancel works in the middle of the load.
TEST_F(VTWaitingLockTest, LockDuringTheFadeOutKeepsTheOverlay)
{
    for (bool animatedLock : {false, true}) {
        SCOPED_TRACE(animatedLock ? "animated lock" : "lock at once");
        VTWaitingLock::lockController(*screen, false);
        settle();
        VTWaitingLock::unlockAnimated(true);
        driver.advance(VTWaitingLock::kFadeDuration / 2);
        VTWaitingLock::lockController(*screen, animatedLock);
        settle();
        driver.advance(1);

        ASSERT_TRUE(covers(*screen));
        EXPECT_FLOAT_EQ(shownOpacity(*VTWaitingLock::overlay()), 1.0f);
        VTWaitingLock::unlockAnimated(false);
    }
}

}  // namespace
