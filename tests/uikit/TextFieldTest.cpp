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
    bool respondsToTextFieldShouldReturn() const override { return true; }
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

namespace {

// A field that moves its text in and records where it is asked to draw its placeholder.
class InsetField : public TextField {
public:
    using TextField::TextField;
    Rect textRectForBounds(const Rect& b) const override { return b.insetBy(10, 0); }
    Rect editingRectForBounds(const Rect& b) const override { return b.insetBy(20, 0); }
    void drawPlaceholderInRect(const Rect& rect) override { placeholderRects.push_back(rect); }
    std::vector<Rect> placeholderRects;
};

gfx::ImageRef solidImage(int width, int height, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {255, r, g, b});
    return gfx::Image::make(*gfx::Bitmap::create(width, height, gfx::AlphaInfo::PremultipliedFirst, pixels));
}

}  // namespace

TEST(TextField, InputAndAccessoryViewsStandInTheWindowWhileTheFieldIsFirstResponder)
{
    HeadlessDriver driver;
    auto picker = std::make_shared<View>(Rect(0, 0, 320, 216));
    auto bar = std::make_shared<View>(Rect(0, 0, 320, 44));
    auto withPicker = std::make_shared<TextField>(Rect(100, 100, 300, 31));
    auto typed = std::make_shared<TextField>(Rect(100, 200, 300, 31));
    withPicker->setInputView(picker);
    for (const auto& field : {withPicker, typed}) {
        field->setInputAccessoryView(bar);  // one bar shared by both fields
        driver.window().addSubview(field);
    }
    EXPECT_FALSE(picker->superview()) << "nothing shows before editing";

    ASSERT_TRUE(withPicker->becomeFirstResponder());
    EXPECT_EQ(picker->superview(), &driver.window());
    EXPECT_EQ(picker->frame(), Rect(0, 768 - 216, 1024, 216)) << "in place of the keyboard";
    EXPECT_EQ(bar->frame(), Rect(0, 768 - 216 - 44, 1024, 44));

    ASSERT_TRUE(typed->becomeFirstResponder());
    EXPECT_FALSE(picker->superview());
    EXPECT_EQ(bar->superview(), &driver.window()) << "the shared bar stays for the next field";
    EXPECT_EQ(bar->frame(), Rect(0, 768 - Keyboard::kHeight - 44, 1024, 44))
        << "a form of the whole window arranges itself above the keyboard's place";

    typed->removeFromSuperview();
    EXPECT_FALSE(bar->superview());
}

TEST(TextField, TheAccessoryBarHangsUnderTheCardItsFormFillsOrCoversNotTheField)
{
    HeadlessDriver driver;
    struct Case {
        const char* what;
        Rect card;
        Float rowTop;  // of the field's row, in the card
        bool inCard;   // else under it, in the overlay
        Rect bar;      // in the card, or in the window
    } cases[] = {
        {"under a card with room below it", Rect(242, 74, 540, 620), 40, false, Rect(242, 694, 540, 44)},
        {"under a card that ends higher", Rect(100, 50, 400, 300), 256, false, Rect(100, 350, 400, 44)},
        {"in a card down to the window's foot, above the keyboard's place", Rect(100, 100, 400, 668), 40, true,
         Rect(0, 768 - Keyboard::kHeight - 44 - 100, 400, 44)},
        {"there just above the field when the field is where it would be", Rect(100, 100, 400, 668), 270, true,
         Rect(0, 232, 400, 44)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A dimmed overlay over the whole window carries the card; the field
        // sits in a row of the card's form.
        auto overlay = std::make_shared<View>(driver.window().bounds());
        auto card = std::make_shared<View>(c.card);
        auto row = std::make_shared<View>(Rect(0, c.rowTop, c.card.width(), 44));
        auto field = std::make_shared<TextField>(Rect(10, 6, 300, 31));
        auto bar = std::make_shared<View>(Rect(0, 0, 320, 44));
        field->setInputAccessoryView(bar);
        row->addSubview(field);
        card->addSubview(row);
        overlay->addSubview(card);
        driver.window().addSubview(overlay);

        ASSERT_TRUE(field->becomeFirstResponder());
        EXPECT_EQ(bar->superview(), c.inCard ? card.get() : overlay.get()) << "never across the window";
        EXPECT_EQ(bar->frame(), c.bar);
        const Rect overlap = bar->convertRectToView(bar->bounds(), nullptr)
                                 .intersection(field->convertRectToView(field->bounds(), nullptr));
        EXPECT_TRUE(overlap.isNull() || overlap.isEmpty()) << "the field being edited stays in view";
        field->resignFirstResponder();
        EXPECT_FALSE(bar->superview());
        overlay->removeFromSuperview();
    }
}

TEST(TextField, RightViewBackgroundAndTheRectanglesASubclassMoves)
{
    HeadlessDriver driver;
    auto field = std::make_shared<InsetField>(Rect(100, 100, 300, 31));
    field->setPlaceholder("postal code");
    driver.window().addSubview(field);
    auto mark = std::make_shared<View>(Rect(0, 0, 20, 20));
    field->setRightView(mark);
    driver.window().layoutIfNeeded();
    EXPECT_TRUE(mark->isHidden()) << "the mode is Never until set";

    field->setRightViewMode(TextFieldViewMode::WhileEditing);
    EXPECT_TRUE(mark->isHidden());
    ASSERT_TRUE(field->becomeFirstResponder());
    driver.window().layoutIfNeeded();
    EXPECT_FALSE(mark->isHidden());
    EXPECT_EQ(mark->frame(), Rect(280, 6, 20, 20)) << "right end, centred";
    EXPECT_EQ(field->textRect(), Rect(20, 0, 260, 31)) << "the subclass's editing rectangle";
    field->resignFirstResponder();
    EXPECT_TRUE(mark->isHidden());
    EXPECT_EQ(field->textRect(), Rect(10, 0, 280, 31));

    // The base class keeps its text clear of a shown right view.
    auto plain = std::make_shared<TextField>(Rect(100, 200, 300, 31));
    plain->setRightView(std::make_shared<View>(Rect(0, 0, 24, 24)));
    plain->setRightViewMode(TextFieldViewMode::Always);
    plain->setBackground(solidImage(4, 4, 200, 0, 0));
    driver.window().addSubview(plain);
    EXPECT_EQ(plain->textRect(), Rect(0, 0, 276, 31));

    driver.render();
    ASSERT_FALSE(field->placeholderRects.empty()) << "the placeholder is drawn through the subclass";
    EXPECT_EQ(field->placeholderRects.back().minX(), 10);
    EXPECT_EQ(driver.pixelAt(Point(150, 215)), 0xFFC80000u) << "the background picture fills the field";
}
