#include "uikit/TextField.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/Keyboard.h"
#include "uikit/TextView.h"

#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

using Log = std::vector<std::string>;

// A preset-name field's owner: refuses a "/" and records everything.
class NameOwner : public TextFieldDelegate, public TextViewDelegate {
public:
    bool textFieldShouldChangeCharactersInRange(TextField&, TextRange range, const std::string& text) override
    {
        log.push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length) + " '" + text +
                      "'");
        return text.find('/') == std::string::npos;
    }
    bool textFieldShouldReturn(TextField& field) override
    {
        log.push_back("return");
        field.resignFirstResponder();
        return true;
    }
    void textFieldDidBeginEditing(TextField&) override { log.push_back("didBegin"); }
    void textFieldDidEndEditing(TextField&) override { log.push_back("didEnd"); }
    bool textFieldShouldBeginEditing(TextField&) override { return allowBegin; }
    bool textViewShouldChangeTextInRange(TextView&, TextRange, const std::string& text) override { return text != "!"; }
    Log log;
    bool allowBegin = true;
};

struct KeyboardWatcher {
    Log log;
    Rect endFrame;
    std::vector<fnd::NotificationCenter::ObserverId> ids;
    KeyboardWatcher()
    {
        auto& center = fnd::NotificationCenter::defaultCenter();
        for (auto name : {kKeyboardWillShowNotification, kKeyboardDidShowNotification, kKeyboardWillHideNotification,
                          kKeyboardDidHideNotification})
            ids.push_back(center.addObserver(name, nullptr, [this](const fnd::Notification& n) {
                log.push_back(n.name());
                endFrame = Keyboard::frameFromUserInfo(n.userInfo(), kKeyboardFrameEndUserInfoKey);
            }));
    }
    ~KeyboardWatcher()
    {
        for (auto id : ids)
            fnd::NotificationCenter::defaultCenter().removeObserver(id);
    }
};

}  // namespace

TEST(TextField, TypingIntoTheFocusedFieldChangesItsTextAndRespectsShouldChange)
{
    HeadlessDriver driver;
    auto owner = std::make_shared<NameOwner>();
    auto field = std::make_shared<TextField>(Rect(100, 100, 300, 31));
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setDelegate(owner);
    driver.window().addSubview(field);

    driver.type("ignored");
    EXPECT_EQ(field->text(), "") << "not focused yet";

    driver.tap(field.get());
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    driver.type("My");
    driver.type(" preset");
    EXPECT_EQ(field->text(), "My preset");
    driver.type("/x");
    EXPECT_EQ(field->text(), "My preset") << "the delegate refused the change";
    driver.pressKey(KeyPress{"Backspace"});
    EXPECT_EQ(field->text(), "My prese");
    driver.pressKey(KeyPress{"Left"});
    driver.pressKey(KeyPress{"Left"});
    driver.type("é");
    EXPECT_EQ(field->text(), "My preése");
    EXPECT_EQ(field->caretPosition(), 7u);
    EXPECT_EQ(owner->log,
              (Log{"didBegin", "change 0,0 'My'", "change 2,0 ' preset'", "change 9,0 '/x'", "change 8,1 ''",
                   "change 6,0 'é'"}));

    // Return asks the delegate, which ends the editing here.
    owner->log.clear();
    driver.pressKey(KeyPress{"Return"});
    EXPECT_EQ(owner->log, (Log{"return", "didEnd"}));
    EXPECT_FALSE(field->isFirstResponder());
    driver.type("more");
    EXPECT_EQ(field->text(), "My preése");

    // A delegate that refuses to begin keeps the field out of editing.
    owner->allowBegin = false;
    driver.tap(field.get());
    EXPECT_FALSE(field->isFirstResponder());
}

TEST(TextField, KeyboardNotificationsCarryTheKeyboardFrame)
{
    HeadlessDriver driver;
    KeyboardWatcher watcher;
    auto a = std::make_shared<TextField>(Rect(100, 100, 300, 31));
    auto b = std::make_shared<TextField>(Rect(100, 200, 300, 31));
    driver.window().addSubview(a);
    driver.window().addSubview(b);
    ASSERT_TRUE(a->becomeFirstResponder());
    EXPECT_EQ(watcher.log, (Log{"UIKeyboardWillShowNotification"}));
    EXPECT_EQ(watcher.endFrame, Rect(0, 768 - Keyboard::kHeight, 1024, Keyboard::kHeight));
    driver.advance(Keyboard::kAnimationDuration);
    EXPECT_EQ(watcher.log.back(), "UIKeyboardDidShowNotification");

    // Moving the focus to another field keeps the keyboard up.
    ASSERT_TRUE(b->becomeFirstResponder());
    EXPECT_FALSE(a->isEditing());
    EXPECT_EQ(watcher.log.size(), 2u);

    // Taking the field away resigns it and the keyboard goes down.
    b->removeFromSuperview();
    EXPECT_EQ(watcher.log.back(), "UIKeyboardWillHideNotification");
    EXPECT_EQ(watcher.endFrame, Rect(0, 768, 1024, Keyboard::kHeight));
    driver.advance(Keyboard::kAnimationDuration);
    EXPECT_EQ(watcher.log.back(), "UIKeyboardDidHideNotification");
    EXPECT_FALSE(Keyboard::shared().isVisible());
}

TEST(TextField, KeyboardTypesSecureEntryAndClearButton)
{
    HeadlessDriver driver;
    auto field = std::make_shared<TextField>(Rect(100, 100, 300, 31));
    driver.window().addSubview(field);
    field->setKeyboardType(KeyboardType::NumberPad);
    ASSERT_TRUE(field->becomeFirstResponder());
    driver.type("12ab3");
    EXPECT_EQ(field->text(), "123") << "a number pad has no letters";

    field->setKeyboardType(KeyboardType::Default);
    field->setSecureTextEntry(true);
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    ASSERT_TRUE(field->clearButton());
    driver.render();  // draws the dots without trouble
    ASSERT_TRUE(driver.tap(field->clearButton()));
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(field->clearButton()) << "nothing to clear";

    // A text view takes several lines; its delegate can refuse a change.
    auto owner = std::make_shared<NameOwner>();
    auto view = std::make_shared<TextView>(Rect(100, 300, 300, 100));
    view->setDelegate(owner);
    driver.window().addSubview(view);
    driver.tap(view.get());
    ASSERT_TRUE(view->isFirstResponder());
    driver.type("one");
    driver.pressKey(KeyPress{"Return"});
    driver.type("two");
    driver.type("!");
    EXPECT_EQ(view->text(), "one\ntwo");
    for (int i = 0; i < 10; ++i)
        driver.pressKey(KeyPress{"Return"});
    driver.window().layoutIfNeeded();
    EXPECT_GT(view->contentSize().height, 100) << "long text scrolls";
}
