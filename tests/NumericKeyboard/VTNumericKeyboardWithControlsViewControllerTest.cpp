// The size keypad: typing within the device's maximum, the proportion lock,
// when OK applies, the blinking cursor, the two types' start and the hiding.

#include "NumericKeyboard/VTNumericKeyboardWithControlsViewController.h"

#include "support/ScreenTest.h"
#include "support/SettingsFile.h"

#include "uikit/Nib.h"
#include "uikit/TextField.h"

#include <memory>

namespace {

using Keypad = VTNumericKeyboardWithControlsViewController;
using ui::Rect;

// The owner: a current size, and a count of what it heard.
class Owner : public VTNumericKeyboardWithControlsViewControllerDelegate {
public:
    ui::Size getSizeOfConstraintForKeyboard(Keypad&) override { return current; }
    void okPressedWithKeyboard(Keypad&) override { ++oks; }
    void cancelPressedWithKeyboard(Keypad&) override { ++cancels; }
    void didHideKeyboard(Keypad&) override { ++hidden; }

    ui::Size current{2000, 1500};
    int oks = 0, cancels = 0, hidden = 0;
};

class KeypadTest : public testing_support::ScreenTest {
protected:
    void TearDown() override { testing_support::writeSettingsFile(""); }
    // The device's machine name, as the settings file gives it.
    static void runOn(const std::string& machine)
    {
        testing_support::writeSettingsFile("device_machine = " + machine + "\n");
    }

    std::shared_ptr<Keypad> showKeypad(int type = Keypad::kResizeType)
    {
        auto made = std::make_shared<Keypad>(type);
        made->setDelegate(owner);
        keypad = show(made);
        return keypad;
    }
    void press(int key) { driver.tap(keypad->key(key).get()); }
    void pressDigits(const std::string& digits)
    {
        for (char c : digits)
            press(c == '0' ? Keypad::kZeroKey : c - '0');
    }
    // Puts a value in a field (its title) and refreshes the keys.
    void fill(ui::Button& field, const std::string& text)
    {
        field.setTitle(text);
        keypad->setStateForTheKeyboard();
    }
    std::string widthText() const { return keypad->theNewWidth()->titleForState(ui::ControlStateNormal); }
    std::string heightText() const { return keypad->theNewHeight()->titleForState(ui::ControlStateNormal); }
    bool digitsEnabled() const
    {
        bool all = true, none = true;
        for (int k = 1; k <= Keypad::kZeroKey; ++k) {
            all = all && keypad->key(k)->isEnabled();
            none = none && !keypad->key(k)->isEnabled();
        }
        EXPECT_TRUE(all || none) << "the digit keys are enabled together";
        return all;
    }

    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    std::shared_ptr<Keypad> keypad;
};

TEST_F(KeypadTest, StartsWithTheCurrentSizeInTheFieldsAndTheWidthActive)
{
    showKeypad();
    EXPECT_TRUE(ui::Nib::exists(std::string(Keypad::kInterfaceName)));
    EXPECT_EQ(keypad->getSizeInFields(), (ui::Size{2000, 1500}));
    EXPECT_EQ(keypad->labelPreviousResolution()->text(), "2000x1500");
    EXPECT_TRUE(keypad->theNewWidth()->isSelected());
    EXPECT_FALSE(keypad->theNewHeight()->isSelected());
    EXPECT_FALSE(keypad->okButton()->isEnabled()) << "the current size cannot be confirmed";
    EXPECT_EQ(Keypad::get_max_image_size(), 2048);
}

TEST_F(KeypadTest, DigitsStopAtTheDevicesMaximum)
{
    showKeypad();
    struct Case {
        std::string machine, start, typed, expected;
    };
    const Case cases[] = {
        {"iPad1,1", "204", "8", "2048"}, {"iPad1,1", "204", "9", "2048"}, {"x86_64", "2048", "1", "2048"},
        {"iPad2,1", "300", "0", "3000"}, {"iPad2,5", "310", "0", "3072"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine + ": " + c.start + " then " + c.typed);
        runOn(c.machine);
        fill(*keypad->theNewWidth(), c.start);
        keypad->virtualKeyboardKeyTouched(keypad->key(c.typed == "0" ? Keypad::kZeroKey : c.typed[0] - '0').get());
        EXPECT_EQ(widthText(), c.expected);
        EXPECT_EQ(digitsEnabled(), c.expected != "2048" && c.expected != "3072");
        EXPECT_TRUE(keypad->key(Keypad::kBackspaceKey)->isEnabled());
    }
    runOn("iPad3,1");
    EXPECT_EQ(Keypad::get_max_image_size(), 2048) << "only the second generation edits larger images";
    runOn("iPad2,1");
    EXPECT_EQ(Keypad::get_max_image_size(), 3072);
}

TEST_F(KeypadTest, AnEmptyFieldRefusesALeadingZeroAndBackspaceEmptiesIt)
{
    showKeypad();
    fill(*keypad->theNewWidth(), "");
    EXPECT_FALSE(keypad->key(Keypad::kBackspaceKey)->isEnabled());
    press(Keypad::kZeroKey);
    EXPECT_EQ(widthText(), "");
    press(5);
    EXPECT_EQ(widthText(), "5");
    EXPECT_TRUE(keypad->key(Keypad::kBackspaceKey)->isEnabled());
    press(Keypad::kBackspaceKey);
    EXPECT_EQ(widthText(), "");
    EXPECT_FALSE(keypad->key(Keypad::kBackspaceKey)->isEnabled());
    EXPECT_EQ(keypad->getSizeInFields().width, -1);

    // Typed digits reach the active field only.
    driver.tap(keypad->theNewHeight().get());
    fill(*keypad->theNewHeight(), "");
    pressDigits("12");
    EXPECT_EQ(heightText(), "12");
    EXPECT_EQ(widthText(), "");
}

// The hardware keyboard goes through the keys' own rules: what the window's
// key and text events bring, as the front end sends them.
TEST_F(KeypadTest, TheKeyboardTypesIntoTheActiveFieldAsTheKeysWould)
{
    showKeypad();
    ASSERT_TRUE(keypad->isFirstResponder()) << "a shown keypad takes the keyboard";
    fill(*keypad->theNewWidth(), "");
    driver.type("0");
    EXPECT_EQ(widthText(), "") << "no leading zero from the keyboard either";
    driver.type("12a4");
    EXPECT_EQ(widthText(), "124") << "only digits are a size";
    EXPECT_TRUE(driver.pressKey({"Backspace"}));
    EXPECT_EQ(widthText(), "12");
    driver.type("99999");
    EXPECT_EQ(widthText(), "2048") << "held at the maximum as the keys hold it";

    EXPECT_TRUE(driver.pressKey({"Tab"}));
    EXPECT_TRUE(keypad->theNewHeight()->isSelected());
    fill(*keypad->theNewHeight(), "");
    driver.type("768");
    EXPECT_EQ(heightText(), "768");
    EXPECT_EQ(widthText(), "2048");

    ASSERT_TRUE(keypad->okButton()->isEnabled());
    EXPECT_TRUE(driver.pressKey({"Return"}));
    EXPECT_EQ(owner->oks, 1);
    // Return with OK disabled confirms nothing.
    fill(*keypad->theNewHeight(), "9");
    keypad->updateStateForOkCancelButtons();
    EXPECT_TRUE(driver.pressKey({"Return"}));
    EXPECT_EQ(owner->oks, 1);
}

TEST_F(KeypadTest, ATouchedFieldTakesTheKeyboardBackAndHidingGivesItUp)
{
    auto& keypadRef = *showKeypad(Keypad::kCropSizeType);
    auto elsewhere = std::make_shared<ui::TextField>(ui::Rect(0, 0, 100, 30));
    keypad->view()->addSubview(elsewhere);
    ASSERT_TRUE(elsewhere->becomeFirstResponder());
    driver.tap(keypadRef.theNewHeight().get());
    EXPECT_TRUE(keypad->isFirstResponder());
    fill(*keypad->theNewHeight(), "");
    driver.type("5");
    EXPECT_EQ(heightText(), "5");
    EXPECT_EQ(elsewhere->text(), "");

    EXPECT_TRUE(driver.pressKey({"Escape"}));
    EXPECT_EQ(owner->cancels, 1) << "Escape is the crop-size keypad's Cancel";
    keypad->hideKeyboardAnimated();
    EXPECT_FALSE(keypad->isFirstResponder());
}

TEST_F(KeypadTest, TheLockKeepsTheCurrentProportionsWithinTheMaximum)
{
    showKeypad();
    driver.tap(keypad->LockResolutionButton().get());
    ASSERT_TRUE(keypad->LockResolutionButton()->isSelected());
    EXPECT_EQ(heightText(), "1500");

    fill(*keypad->theNewWidth(), "");
    pressDigits("1500");
    EXPECT_EQ(heightText(), "1125");
    EXPECT_TRUE(digitsEnabled());

    fill(*keypad->theNewWidth(), "204");
    pressDigits("8");
    EXPECT_EQ(widthText(), "2048");
    EXPECT_EQ(heightText(), "1536");
    EXPECT_FALSE(digitsEnabled());

    driver.tap(keypad->theNewHeight().get());
    fill(*keypad->theNewHeight(), "160");
    pressDigits("0");
    EXPECT_EQ(widthText(), "2048");
    EXPECT_EQ(heightText(), "1536");

    // 4/3 x 1536 is 2048, not below the maximum.
    fill(*keypad->theNewHeight(), "1535");
    EXPECT_TRUE(digitsEnabled());
    fill(*keypad->theNewHeight(), "1536");
    EXPECT_FALSE(digitsEnabled());

    // Turning the lock off changes neither value.
    driver.tap(keypad->LockResolutionButton().get());
    EXPECT_EQ(keypad->getSizeInFields(), (ui::Size{2048, 1536}));
}

TEST_F(KeypadTest, ACurrentSizeWithoutHeightLeavesTheFieldsToTheUser)
{
    owner->current = {2000, 0};
    showKeypad();
    EXPECT_EQ(heightText(), "");
    fill(*keypad->theNewHeight(), "700");
    driver.tap(keypad->LockResolutionButton().get());
    EXPECT_EQ(keypad->getSizeInFields(), (ui::Size{2000, 700}));
    fill(*keypad->theNewWidth(), "");
    pressDigits("12");
    EXPECT_EQ(keypad->getSizeInFields(), (ui::Size{12, 700}));
    EXPECT_TRUE(digitsEnabled());
}

TEST_F(KeypadTest, OkAppliesToANewSizeOfAtLeastTenByTen)
{
    showKeypad(Keypad::kCropSizeType);
    struct Case {
        std::string width, height;
        bool enabled;
    };
    for (const Case& c : {Case{"9", "500", false}, Case{"500", "9", false}, Case{"2000", "1500", false},
                          Case{"", "10", false}, Case{"10", "10", true}}) {
        SCOPED_TRACE(c.width + " x " + c.height);
        keypad->theNewWidth()->setTitle(c.width);
        keypad->theNewHeight()->setTitle(c.height);
        keypad->updateStateForOkCancelButtons();
        EXPECT_EQ(keypad->okButton()->isEnabled(), c.enabled);
    }
    driver.tap(keypad->okButton().get());
    driver.tap(keypad->cancelButton().get());
    EXPECT_EQ(owner->oks, 1);
    EXPECT_EQ(owner->cancels, 1);
}

TEST_F(KeypadTest, TheCursorBlinksOnTheActiveFieldWithoutChangingItsValue)
{
    showKeypad();
    const std::string before = widthText();
    driver.advance(0.5);
    const std::string blinked = widthText();
    EXPECT_NE(blinked, before);
    EXPECT_EQ(blinked.find('|') != std::string::npos, before.find('|') == std::string::npos);
    EXPECT_EQ(heightText(), "1500");
    EXPECT_EQ(keypad->getSizeInFields(), (ui::Size{2000, 1500}));
    driver.advance(0.5);
    EXPECT_EQ(widthText(), before);

    // Another field active: the cursor leaves the old one.
    keypad->theNewWidth()->setTitle("2000|");
    driver.tap(keypad->theNewHeight().get());
    EXPECT_EQ(widthText(), "2000");
    driver.advance(1.0);
    EXPECT_EQ(widthText(), "2000");
    keypad->theNewHeight()->setTitle("");
    keypad->timerBlinkCursorFired();
    EXPECT_EQ(heightText(), "|");
    EXPECT_EQ(keypad->getSizeInFields().height, -1);
}

TEST_F(KeypadTest, TheResizeTypeIsABottomPanelWithTheLockAndNoCancel)
{
    // Loaded on its own: a window's root view would be made screen-sized.
    keypad = std::make_shared<Keypad>(Keypad::kResizeType);
    keypad->setDelegate(owner);
    keypad->view();
    const ui::ViewRef panel = keypad->m_toolbar();
    EXPECT_EQ(panel->frame().origin.y, 0);
    EXPECT_EQ(keypad->view()->frame().size.height, panel->frame().size.height);
    EXPECT_FALSE(keypad->LockResolutionButton()->isHidden());
    EXPECT_TRUE(keypad->cancelButton()->isHidden());
    EXPECT_EQ(keypad->labelBeforePreviousResolution()->text(), "Current image size is");
    EXPECT_EQ(keypad->m_background()->alpha(), 0);
}

TEST_F(KeypadTest, TheCropSizeTypeSlidesUpAndHidesDownAgain)
{
    auto made = std::make_shared<Keypad>(Keypad::kCropSizeType);
    made->setDelegate(owner);
    driver.setRootViewController(made);
    keypad = made;
    const ui::ViewRef panel = keypad->m_toolbar(), backdrop = keypad->m_background();
    const ui::Point place = panel->center();
    const gfx::Float lift = panel->bounds().height();
    EXPECT_FLOAT_EQ(panel->layer().presentation(driver.now()).position.y, place.y + lift);
    EXPECT_FALSE(keypad->cancelButton()->isHidden());
    EXPECT_TRUE(keypad->LockResolutionButton()->isHidden());
    driver.advance(0.5);
    EXPECT_FLOAT_EQ(panel->layer().presentation(driver.now()).position.y, place.y);
    EXPECT_EQ(backdrop->layer().presentation(driver.now()).opacity, 1);

    keypad->hideKeyboardAnimated();
    driver.advance(0.25);
    EXPECT_EQ(owner->hidden, 0);
    driver.advance(0.25);
    EXPECT_EQ(backdrop->alpha(), 0);
    EXPECT_FLOAT_EQ(panel->layer().presentation(driver.now()).position.y, place.y + lift);
    EXPECT_EQ(owner->hidden, 1);
    driver.advance(1);
    EXPECT_EQ(owner->hidden, 1);
}

TEST_F(KeypadTest, ElevenKeysInRowsOfSix)
{
    showKeypad();
    const auto& grid = keypad->KeyboardArrayControl();
    ASSERT_EQ(grid->arrayOfViews().size(), 11u);
    EXPECT_EQ(grid->frame().size.width, 300);
    EXPECT_FALSE(grid->fillColumsFirst());
    for (int k = 1; k <= 11; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(keypad->key(k)->tag(), VTViewsGridView::kFirstViewTag + k - 1);
        EXPECT_EQ(keypad->key(k)->frame().size, (ui::Size{45, 41}));
        // Its picture from the bundle, as large as the key.
        const gfx::ImageRef face = keypad->key(k)->currentImage();
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->size(), (ui::Size{45, 41}));
    }
    EXPECT_EQ(keypad->key(Keypad::kZeroKey)->currentImage(), gfx::Image::named("0b.png"));
    EXPECT_EQ(keypad->key(Keypad::kBackspaceKey)->currentImage(), gfx::Image::named("backspace.png"));
    EXPECT_EQ(keypad->key(7)->frame(), Rect(5, 51, 45, 41));
    EXPECT_EQ(keypad->key(Keypad::kBackspaceKey)->frame(), Rect(205, 51, 45, 41));
}

TEST_F(KeypadTest, TheSizeCanBePutInTheFieldsAndReloaded)
{
    showKeypad();
    keypad->setSizeInTheFields({640, 480});
    EXPECT_EQ(keypad->getSizeInFields(), (ui::Size{640, 480}));
    EXPECT_EQ(keypad->labelPreviousResolution()->text(), "640x480");
    EXPECT_TRUE(keypad->okButton()->isEnabled());

    driver.tap(keypad->theNewHeight().get());
    keypad->loadSettings();
    EXPECT_EQ(keypad->getSizeInFields(), (ui::Size{2000, 1500}));
    EXPECT_TRUE(keypad->theNewWidth()->isSelected());
    EXPECT_FALSE(keypad->theNewHeight()->isSelected());
}

}  // namespace
