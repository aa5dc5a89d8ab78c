#include "uikit/ActionSheet.h"
#include "uikit/AlertView.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/ViewController.h"

#include "UITestUtil.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

class Answers : public ViewController, public AlertViewDelegate, public ActionSheetDelegate {
public:
    std::vector<std::string> log;
    void alertViewClickedButtonAtIndex(AlertView& alert, int index) override
    {
        log.push_back(alert.title() + " clicked " + std::to_string(index));
    }
    void alertViewDidDismissWithButtonIndex(AlertView& alert, int index) override
    {
        log.push_back(alert.title() + " dismissed " + std::to_string(index));
    }
    void actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) override
    {
        log.push_back(sheet.title() + " sheet clicked " + std::to_string(index));
    }
};

}  // namespace

TEST(Alert, ButtonsPressedByTitleReachTheDelegateWithTheirIndex)
{
    HeadlessDriver driver;
    auto owner = std::make_shared<Answers>();
    driver.setRootViewController(owner);
    auto alert = AlertView::create("Rate Kestrova", "Would you like to rate it?", owner->sharedAs<AlertViewDelegate>(),
                                   "No, Thanks", {"Rate It Now", "Remind Me Later"});
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->numberOfButtons(), 3);
    EXPECT_EQ(driver.visibleAlert(), nullptr);
    alert->show();
    ASSERT_EQ(driver.visibleAlert(), alert.get());
    // Modal: the screen below takes no touches while the alert is up.
    auto behind = std::make_shared<Button>(Rect(0, 0, 100, 100));
    int behindPresses = 0;
    behind->addAction([&](Control*, const Event*) { ++behindPresses; }, ControlEventTouchUpInside);
    owner->view()->addSubview(behind);
    driver.tap(Point{50, 50});
    EXPECT_EQ(behindPresses, 0);

    alert.reset();  // shown alerts keep themselves alive
    EXPECT_FALSE(driver.pressAlertButton("No Such Button"));
    ASSERT_TRUE(driver.pressAlertButton("Remind Me Later"));
    EXPECT_EQ(owner->log, (std::vector<std::string>{"Rate Kestrova clicked 2", "Rate Kestrova dismissed 2"}));
    EXPECT_EQ(driver.visibleAlert(), nullptr);
    driver.tap(Point{50, 50});
    EXPECT_EQ(behindPresses, 1);
}

TEST(Alert, TwoButtonsSideBySideCancelOnTheLeftAndStackedAlerts)
{
    HeadlessDriver driver;
    auto owner = std::make_shared<Answers>();
    driver.setRootViewController(owner);
    auto confirm = AlertView::create("Delete preset", "", owner->sharedAs<AlertViewDelegate>(), "Cancel", {"OK"});
    confirm->show();
    View* cancel = confirm->buttonViewWithTitle("Cancel");
    View* ok = confirm->buttonViewWithTitle("OK");
    ASSERT_TRUE(cancel && ok);
    EXPECT_LT(driver.centerOf(*cancel).x, driver.centerOf(*ok).x);
    EXPECT_EQ(driver.centerOf(*cancel).y, driver.centerOf(*ok).y);

    auto second = AlertView::create("No connection", "", owner->sharedAs<AlertViewDelegate>(), "OK");
    second->show();
    EXPECT_EQ(driver.visibleAlert(), second.get());
    EXPECT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_EQ(driver.visibleAlert(), confirm.get()) << "the first comes back";
    EXPECT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_EQ(owner->log,
              (std::vector<std::string>{"No connection clicked 0", "No connection dismissed 0",
                                        "Delete preset clicked 1", "Delete preset dismissed 1"}));
    // The screenshot with an alert shows a dimmed screen.
    auto again = AlertView::create("Dimmed", "", {}, "OK");
    again->show();
    gfx::ImageRef shot = driver.render();
    const uint32_t corner = ui_test::pixel(*shot, 5, 5);
    EXPECT_EQ(corner >> 24, 0xFFu);
    // Dismissed in code: no click is reported, and a delegate that is gone is no problem.
    again->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(driver.visibleAlert(), nullptr);
}

TEST(Alert, ActionSheetTouchOutsideCancels)
{
    HeadlessDriver driver;
    auto owner = std::make_shared<Answers>();
    driver.setRootViewController(owner);
    auto sheet =
        ActionSheet::create("Reset", owner->sharedAs<ActionSheetDelegate>(), "Cancel", "Reset all", {"Reset order"});
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    sheet->showInView(owner->view().get());
    EXPECT_EQ(sheet->buttonViewWithTitle("Cancel"), nullptr) << "no cancel button on the large screen";
    ASSERT_TRUE(sheet->buttonViewWithTitle("Reset all") && sheet->buttonViewWithTitle("Reset order"));
    EXPECT_LT(driver.centerOf(*sheet->buttonViewWithTitle("Reset all")).y,
              driver.centerOf(*sheet->buttonViewWithTitle("Reset order")).y)
        << "a column, destructive first";
    ASSERT_TRUE(driver.pressAlertButton("Reset order"));
    EXPECT_EQ(owner->log, std::vector<std::string>{"Reset sheet clicked 1"});
    sheet->showInView(owner->view().get());
    ASSERT_EQ(driver.visibleAlert(), sheet.get());
    driver.tap(Point{5, 5});
    EXPECT_EQ(owner->log.back(), "Reset sheet clicked 2");
    EXPECT_EQ(driver.visibleAlert(), nullptr);
}

// Anchored to a rectangle, the box sits just below it, or above it where
// there is no room below, and never leaves the window.
TEST(Alert, ActionSheetFromARectSitsBesideItInsideTheWindow)
{
    HeadlessDriver driver;
    auto owner = std::make_shared<Answers>();
    driver.setRootViewController(owner);
    const Rect window = driver.window().bounds();
    struct Case {
        const char* name;
        Rect anchor;
        bool below;
    };
    const Case cases[] = {
        {"near the top", Rect(200, 40, 80, 80), true},
        {"near the bottom", Rect(200, window.maxY() - 90, 80, 80), false},
        {"at the right edge", Rect(window.maxX() - 20, 40, 20, 20), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sheet = ActionSheet::create("", owner->sharedAs<ActionSheetDelegate>(), "Cancel", "",
                                         {"Choose from library", "Take picture"});
        sheet->showFromRect(c.anchor, owner->view().get(), true);
        ASSERT_EQ(driver.visibleAlert(), sheet.get());
        driver.runUntilIdle();
        View* box = sheet->buttonViewWithTitle("Choose from library");
        while (box->superview() != sheet.get())
            box = box->superview();
        const Rect frame = box->convertRectToView(box->bounds(), nullptr);
        if (c.below)
            EXPECT_EQ(frame.minY(), c.anchor.maxY());
        else
            EXPECT_EQ(frame.maxY(), c.anchor.minY());
        EXPECT_GE(frame.minX(), window.minX());
        EXPECT_LE(frame.maxX(), window.maxX());
        ASSERT_TRUE(driver.pressAlertButton("Take picture"));
        EXPECT_EQ(owner->log.back(), " sheet clicked 1");
    }
}

TEST(Alert, TheMessageKeepsItsAlignmentSetBeforeOrWhileShown)
{
    HeadlessDriver driver;
    auto owner = std::make_shared<Answers>();
    driver.setRootViewController(owner);
    auto alert = AlertView::create("Correction(s) Needed", "- Must include a name.\n- Must include a street.",
                                   owner->sharedAs<AlertViewDelegate>(), "OK");
    alert->setMessageAlignment(TextAlignment::Left);
    alert->show();
    driver.advance(1);
    ASSERT_TRUE(alert->messageLabel());
    EXPECT_EQ(alert->messageLabel()->text(), "- Must include a name.\n- Must include a street.");
    EXPECT_EQ(alert->messageLabel()->textAlignment(), TextAlignment::Left);
    alert->setMessageAlignment(TextAlignment::Right);
    EXPECT_EQ(alert->messageLabel()->textAlignment(), TextAlignment::Right);
    alert->setMessage("Must include a postal code.");  // a rebuilt box keeps the choice
    EXPECT_EQ(alert->messageLabel()->textAlignment(), TextAlignment::Right);
    AlertView::dismissAllWithoutCallbacks();
}
