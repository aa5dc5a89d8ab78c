// Editing text as on a desktop, in the text field and the text view alike:
// select all, cut, copy and paste by key, selection by clicks.

#include "uikit/HeadlessDriver.h"
#include "uikit/TextClipboard.h"
#include "uikit/TextField.h"
#include "uikit/TextView.h"

#include "graphics/Text.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

using Log = std::vector<std::string>;

const KeyPress kSelectAll{"A", false, true}, kCut{"X", false, true}, kCopy{"C", false, true}, kPaste{"V", false, true};

// Records each change a field or a view is asked to make.
class ChangeLog : public TextFieldDelegate, public TextViewDelegate {
public:
    bool textFieldShouldChangeCharactersInRange(TextField&, TextRange range, const std::string& text) override
    {
        return record(range, text);
    }
    bool textViewShouldChangeTextInRange(TextView&, TextRange range, const std::string& text) override
    {
        return record(range, text);
    }
    Log log;

private:
    bool record(TextRange range, const std::string& text)
    {
        log.push_back(std::to_string(range.location) + "," + std::to_string(range.length) + " '" + text + "'");
        return true;
    }
};

// A clipboard that answers a paste only when the test says so, as the
// desktop's may.
class SlowClipboard final : public TextClipboard {
public:
    void setText(const std::string& text) override { text_ = text; }
    void askForText(TextAnswer answer) override { waiting_.push_back(std::move(answer)); }
    void answer()
    {
        for (const TextAnswer& a : std::exchange(waiting_, {}))
            a(text_);
    }
    std::optional<std::string> text_;

private:
    std::vector<TextAnswer> waiting_;
};

class TextEditingTest : public testing::Test {
protected:
    void TearDown() override { TextClipboard::setShared(nullptr); }

    std::optional<std::string> clipboardText()
    {
        std::optional<std::string> text;
        TextClipboard::shared()->askForText([&](const std::optional<std::string>& t) { text = t; });
        return text;
    }

    HeadlessDriver driver;
    std::shared_ptr<ChangeLog> changes = std::make_shared<ChangeLog>();
};

// What a case needs of either input.
struct Input {
    std::shared_ptr<View> view;
    std::function<const std::string&()> text;
    TextEditing* editing;
};

TEST_F(TextEditingTest, SelectAllCutCopyAndPasteInBothInputs)
{
    auto field = std::make_shared<TextField>(Rect(100, 100, 400, 31));
    field->setDelegate(changes);
    auto view = std::make_shared<TextView>(Rect(100, 200, 400, 120));
    view->setDelegate(changes);
    const Input inputs[] = {
        {field, [&]() -> const std::string& { return field->text(); }, field.get()},
        {view, [&]() -> const std::string& { return view->text(); }, view.get()},
    };
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.view == field ? "text field" : "text view");
        driver.window().addSubview(input.view);
        ASSERT_TRUE(driver.tap(input.view.get()));
        driver.type("(taken with #Kestrova)");
        changes->log.clear();

        // Select all, then typing replaces everything.
        driver.pressKey(kSelectAll);
        EXPECT_EQ(input.editing->selectedRange(), (TextRange{0, 22}));
        driver.type("Mountain trail");
        EXPECT_EQ(input.text(), "Mountain trail");
        EXPECT_EQ(input.editing->selectedRange(), (TextRange{14, 0}));

        // Copy leaves the text; cut takes it; paste puts it back at the caret, twice.
        driver.pressKey(kSelectAll);
        driver.pressKey(kCopy);
        EXPECT_EQ(input.text(), "Mountain trail");
        EXPECT_EQ(clipboardText(), "Mountain trail");
        driver.pressKey(kCut);
        EXPECT_EQ(input.text(), "");
        driver.pressKey(kPaste);
        driver.pressKey(kPaste);
        EXPECT_EQ(input.text(), "Mountain trailMountain trail");
        EXPECT_EQ(changes->log,
                  (Log{"0,22 'Mountain trail'", "0,14 ''", "0,0 'Mountain trail'", "14,0 'Mountain trail'"}));

        // Backspace takes a selection whole; Left and Right go to its ends.
        driver.pressKey(kSelectAll);
        driver.pressKey(KeyPress{"Right"});
        EXPECT_EQ(input.editing->selectedRange(), (TextRange{28, 0}));
        driver.pressKey(kSelectAll);
        driver.pressKey(KeyPress{"Left"});
        EXPECT_EQ(input.editing->selectedRange(), (TextRange{0, 0}));
        driver.pressKey(kSelectAll);
        driver.pressKey(KeyPress{"Backspace"});
        EXPECT_EQ(input.text(), "");

        // Line breaks pasted into one line become spaces; a text view keeps them.
        TextClipboard::shared()->setText("two\nlines");
        driver.pressKey(kPaste);
        EXPECT_EQ(input.text(), input.view == field ? "two lines" : "two\nlines");

        // A triple click selects everything.
        driver.advance(1);
        const Point centre =
            input.view->convertPointToView(Point{input.view->bounds().midX(), input.view->bounds().midY()}, nullptr);
        driver.tap(centre);
        driver.tap(centre);
        driver.tap(centre);
        EXPECT_EQ(input.editing->selectedRange(), (TextRange{0, 9}));
        driver.render();  // the selection is drawn without trouble
        input.view->removeFromSuperview();
        changes->log.clear();
    }
}

TEST_F(TextEditingTest, APasteLandsWhenTheClipboardAnswersAndNotAfterTheEditingEnded)
{
    auto slow = std::make_shared<SlowClipboard>();
    TextClipboard::setShared(slow);
    slow->text_ = "pasted";
    auto field = std::make_shared<TextField>(Rect(100, 100, 400, 31));
    driver.window().addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    driver.type("one ");
    driver.pressKey(kPaste);
    driver.type("two ");
    EXPECT_EQ(field->text(), "one two ");
    slow->answer();
    EXPECT_EQ(field->text(), "one two pasted") << "at the caret when the answer came";

    driver.pressKey(kPaste);
    field->resignFirstResponder();
    slow->answer();
    EXPECT_EQ(field->text(), "one two pasted") << "the editing had ended";
}

TEST_F(TextEditingTest, ClicksInAFieldBeingEditedPlaceTheCaretOrSelectAWord)
{
    auto field = std::make_shared<TextField>(Rect(100, 100, 600, 31));
    field->setText("Mountain trail, at dawn");
    driver.window().addSubview(field);
    const Float y = 115;
    // The first click starts the editing with the caret at the end.
    driver.tap(Point{105, y});
    ASSERT_TRUE(field->isEditing());
    EXPECT_EQ(field->selectedRange(), (TextRange{23, 0}));

    driver.advance(1);
    driver.tap(Point{101, y});
    EXPECT_EQ(field->selectedRange(), (TextRange{0, 0})) << "a click before the first letter";
    driver.advance(1);
    driver.tap(Point{690, y});
    EXPECT_EQ(field->selectedRange(), (TextRange{23, 0})) << "a click past the end";

    // A double click on "trail" selects it; typing replaces it.
    driver.advance(1);
    const Float trail = 100 + gfx::sizeWithFont("Mountain tr", field->font()).width;
    driver.doubleTap(Point{trail, y});
    EXPECT_EQ(field->selectedRange(), (TextRange{9, 5}));
    driver.type("path");
    EXPECT_EQ(field->text(), "Mountain path, at dawn");
}

TEST_F(TextEditingTest, TextLongerThanItsFieldScrollsSoTheCaretStaysInView)
{
    auto field = std::make_shared<TextField>(Rect(100, 100, 200, 31));
    driver.window().addSubview(field);
    const std::string text = "friend@example.org and a sentence far longer than the field it is typed in";
    ASSERT_TRUE(driver.tap(field.get()));
    driver.type(text);
    driver.render();
    const Float y = 115, left = 101, right = 298;
    // What was typed last is in view at the right edge, its start scrolled away.
    driver.advance(1);
    driver.tap(Point{right, y});
    EXPECT_EQ(field->selectedRange(), (TextRange{text.size(), 0}));
    driver.advance(1);
    driver.tap(Point{left, y});
    const size_t firstShown = field->selectedRange().location;
    EXPECT_GT(firstShown, 30u);

    // Going to the start brings it back into view; the end goes out of it.
    driver.pressKey(kSelectAll);
    driver.pressKey(KeyPress{"Left"});
    driver.render();
    driver.advance(1);
    driver.tap(Point{left, y});
    EXPECT_EQ(field->selectedRange(), (TextRange{0, 0}));
    driver.advance(1);
    driver.tap(Point{right, y});
    EXPECT_LT(field->selectedRange().location, firstShown);
}

TEST_F(TextEditingTest, ASecureFieldNeitherCopiesNorCuts)
{
    TextClipboard::shared()->setText("before");
    auto field = std::make_shared<TextField>(Rect(100, 100, 400, 31));
    field->setSecureTextEntry(true);
    driver.window().addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    driver.type("secret");
    driver.pressKey(kSelectAll);
    driver.pressKey(kCopy);
    driver.pressKey(kCut);
    EXPECT_EQ(clipboardText(), "before");
    EXPECT_EQ(field->text(), "secret");
    driver.pressKey(kPaste);
    EXPECT_EQ(field->text(), "before") << "a paste replaces the selection";
}

TEST(TextInput, WordAtAPosition)
{
    struct Case {
        const char* text;
        size_t position;
        TextRange word;
    } cases[] = {
        {"Mountain trail, at dawn", 0, {0, 8}},
        {"Mountain trail, at dawn", 11, {9, 5}},
        {"Mountain trail, at dawn", 14, {9, 5}},
        {"Mountain trail, at dawn", 15, {15, 1}},
        {"Mountain trail, at dawn", 23, {19, 4}},
        {"a  b", 2, {1, 2}},
        {"é😀x y", 1, {0, 4}},
        {"", 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.position));
        EXPECT_EQ(text_input::wordAt(c.text, c.position), c.word);
    }
}

}  // namespace
