// Keys in layers: an alert, a popover, a presented screen and the window
// each keep the keys while they are in front; Escape cancels or closes the
// front one and Return takes its default, and nothing reaches beneath. A
// control's chords press it; Ctrl+Q ends the application from any layer.

#include "uikit/ActionSheet.h"
#include "uikit/AlertView.h"
#include "uikit/Application.h"
#include "uikit/Button.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/PopoverController.h"
#include "uikit/TextField.h"
#include "uikit/ViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ui::KeyPress;
using ui::Rect;

// Takes every key and all text while it is the first responder.
class KeyTaker : public ui::View {
public:
    using ui::View::View;
    bool canBecomeFirstResponder() const override { return true; }
    bool keyDown(const KeyPress& key) override
    {
        keys.push_back(key.key);
        return true;
    }
    void insertText(const std::string& text) override { typed += text; }
    std::vector<std::string> keys;
    std::string typed;
};

class Chosen : public ui::AlertViewDelegate, public ui::ActionSheetDelegate, public ui::PopoverControllerDelegate {
public:
    void alertViewClickedButtonAtIndex(ui::AlertView&, int index) override { clicks.push_back(index); }
    void actionSheetClickedButtonAtIndex(ui::ActionSheet&, int index) override { clicks.push_back(index); }
    void popoverControllerDidDismissPopover(ui::PopoverController&) override { ++popoversClosed; }
    std::vector<int> clicks;
    int popoversClosed = 0;
};

// A screen with a button of the given title that counts its presses.
std::shared_ptr<ui::ViewController> screenWithButton(const std::string& title, int& presses)
{
    auto screen = std::make_shared<ui::ViewController>();
    auto button = std::make_shared<ui::Button>(Rect(20, 20, 100, 40));
    button->setTitle(title);
    button->addAction([&presses](ui::Control*, const ui::Event*) { ++presses; }, ui::ControlEventTouchUpInside);
    screen->view()->addSubview(button);
    return screen;
}

class KeyLayersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver.setRootViewController(root);
        root->view()->addSubview(beneath);
        ASSERT_TRUE(beneath->becomeFirstResponder());
        driver.runUntilIdle();
    }
    void TearDown() override
    {
        for (const auto& popover : ui::PopoverController::visiblePopovers())
            popover->dismissPopoverAnimated(false);
    }
    void press(const std::string& key) { driver.pressKey(KeyPress{key}); }

    ui::HeadlessDriver driver;
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<KeyTaker> beneath = std::make_shared<KeyTaker>(Rect(0, 0, 100, 30));
    std::shared_ptr<Chosen> chosen = std::make_shared<Chosen>();
};

TEST_F(KeyLayersTest, EscapeAndReturnChooseAnAlertsButtonsAndNothingReachesBeneath)
{
    struct Case {
        const char* what;
        std::string cancel;
        std::vector<std::string> others;
        std::string key;
        std::vector<int> clicks;  // the delegate hears
    };
    const Case cases[] = {
        {"Escape: the cancel button", "Cancel", {"Delete"}, "Escape", {0}},
        {"Return: the default button", "Cancel", {"Delete"}, "Return", {1}},
        {"Escape on the only button", "", {"OK"}, "Escape", {0}},
        {"Return on the only button", "OK", {}, "Return", {0}},
        {"Escape without a cancel among several: nothing", "", {"Yes", "No"}, "Escape", {}},
        {"another key: nothing", "Cancel", {"Delete"}, "A", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chosen->clicks.clear();
        auto alert = ui::AlertView::create("Title", "Message", chosen, c.cancel, c.others);
        alert->show();
        driver.runUntilIdle();
        driver.type("x");
        press(c.key);
        driver.advance(1);
        EXPECT_EQ(chosen->clicks, c.clicks);
        EXPECT_EQ(alert->isVisible(), c.clicks.empty());
        EXPECT_TRUE(beneath->keys.empty()) << "the field beneath the alert hears nothing";
        EXPECT_EQ(beneath->typed, "");
        ui::AlertView::dismissAllWithoutCallbacks();
    }
    press("Escape");
    EXPECT_EQ(beneath->keys, std::vector<std::string>{"Escape"}) << "with the alert gone, the keys are its again";
}

TEST_F(KeyLayersTest, ReturnInAnAlertsFieldPressesTheDefaultButton)
{
    auto alert = ui::AlertView::create("Name", "", chosen, "Cancel", {"Save"});
    alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    alert->show();
    driver.runUntilIdle();
    ui::TextField* field = alert->textFieldAtIndex(0);
    ASSERT_TRUE(field);
    ASSERT_TRUE(driver.tap(field));
    driver.type("Sunny");
    EXPECT_EQ(field->text(), "Sunny");
    press("Return");
    EXPECT_EQ(chosen->clicks, std::vector<int>{1});
    EXPECT_TRUE(beneath->keys.empty());
}

TEST_F(KeyLayersTest, EscapeOnAnActionSheetChoosesAsATouchOutsideAndReturnChoosesNothing)
{
    auto sheet = ui::ActionSheet::create("", chosen, "Cancel", "", {"Save", "Mail"});
    sheet->showInView(root->view().get());
    driver.runUntilIdle();
    press("Return");
    EXPECT_TRUE(chosen->clicks.empty());
    EXPECT_TRUE(sheet->isVisible());
    press("Escape");
    EXPECT_EQ(chosen->clicks, std::vector<int>{sheet->cancelButtonIndex()});
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(beneath->keys.empty());
}

TEST_F(KeyLayersTest, EscapeClosesThePopoverInFrontByItsCancelOrAsATouchOutside)
{
    int cancels = 0;
    auto withCancel = std::make_shared<ui::PopoverController>(screenWithButton("Cancel", cancels));
    auto plain = std::make_shared<ui::PopoverController>(std::make_shared<ui::ViewController>());
    plain->setDelegate(chosen);
    withCancel->setPopoverContentSize(ui::Size{200, 200}, false);
    plain->setPopoverContentSize(ui::Size{200, 200}, false);
    withCancel->presentPopoverFromRect(Rect(100, 100, 10, 10), root->view().get(), ui::PopoverArrowDirectionAny, false);
    plain->presentPopoverFromRect(Rect(600, 100, 10, 10), root->view().get(), ui::PopoverArrowDirectionAny, false);
    driver.runUntilIdle();

    press("Escape");
    driver.finishAnimations();
    EXPECT_FALSE(plain->isPopoverVisible()) << "the front one closes as a touch outside closes it";
    EXPECT_EQ(chosen->popoversClosed, 1);
    EXPECT_TRUE(withCancel->isPopoverVisible());
    EXPECT_EQ(cancels, 0);
    press("Escape");
    EXPECT_EQ(cancels, 1) << "the next one's Cancel is pressed";
    EXPECT_TRUE(beneath->keys.empty());
}

TEST_F(KeyLayersTest, APresentedScreenKeepsTheKeysAndEscapePressesItsCloseButton)
{
    int closes = 0;
    auto screen = screenWithButton("Close", closes);
    root->presentViewController(screen, false);
    driver.runUntilIdle();
    ASSERT_TRUE(screen->view()->isModalLayer());
    press("Return");
    driver.type("typed beneath?");
    EXPECT_EQ(closes, 0) << "Return is no Close";
    press("Escape");
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(beneath->keys.empty());
    EXPECT_EQ(beneath->typed, "");
    root->dismissViewController(false);
    driver.runUntilIdle();
    EXPECT_FALSE(screen->view()->isModalLayer());
    // The covered screen left the window meanwhile, and its field the keyboard.
    ASSERT_TRUE(beneath->becomeFirstResponder());
    press("Escape");
    EXPECT_EQ(closes, 1) << "a Cancel or Close of the main screen is no layer's";
    EXPECT_EQ(beneath->keys, std::vector<std::string>{"Escape"});
}

TEST_F(KeyLayersTest, AControlWithAKeyEquivalentIsPressedByItsKeyOnlyWhileItShows)
{
    int presses = 0;
    auto button = std::make_shared<ui::Button>(Rect(200, 200, 80, 40));
    button->setKeyEquivalent("Return");
    button->addAction([&presses](ui::Control*, const ui::Event*) { ++presses; }, ui::ControlEventTouchUpInside);
    root->view()->addSubview(button);
    beneath->resignFirstResponder();
    press("Return");
    EXPECT_EQ(presses, 1);
    button->setEnabled(false);
    press("Return");
    button->setEnabled(true);
    button->setHidden(true);
    press("Return");
    button->setHidden(false);
    button->setFrame(Rect(2000, 200, 80, 40));
    press("Return");
    EXPECT_EQ(presses, 1) << "not while disabled, hidden or off the window";
}

TEST_F(KeyLayersTest, AChordPressesTheControlsThatNameItWhateverTheLettersCaseAndCtrlQEndsTheApplication)
{
    int presses = 0;
    auto redo = std::make_shared<ui::Button>(Rect(200, 200, 80, 40));
    redo->setKeyEquivalent("Ctrl+Shift+Z");
    redo->addKeyEquivalent("Ctrl+Y");
    redo->addAction([&presses](ui::Control*, const ui::Event*) { ++presses; }, ui::ControlEventTouchUpInside);
    root->view()->addSubview(redo);
    beneath->resignFirstResponder();
    struct Case {
        KeyPress key;
        bool presses;
    };
    const Case cases[] = {
        {{"Z", true, true}, true},         {{"z", true, true}, true},   {{"Y", false, true}, true},
        {{"Z", false, true}, false},       {{"Z", true, false}, false}, {{"Y", false, false}, false},
        {{"Y", false, true, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.key + (c.key.control ? " ctrl" : "") + (c.key.shift ? " shift" : "") +
                     (c.key.alt ? " alt" : ""));
        presses = 0;
        EXPECT_EQ(driver.pressKey(c.key), c.presses);
        EXPECT_EQ(presses, c.presses ? 1 : 0);
    }

    auto alert = ui::AlertView::create("In front", "", chosen, "Cancel");
    alert->show();
    driver.runUntilIdle();
    ASSERT_FALSE(ui::Application::sharedApplication().isTerminated());
    EXPECT_TRUE(driver.pressKey({"Q", false, true}));
    EXPECT_TRUE(ui::Application::sharedApplication().isTerminated());
    EXPECT_TRUE(chosen->clicks.empty()) << "the alert in front chose nothing";
}

}  // namespace
