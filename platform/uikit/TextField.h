#pragma once

#include "uikit/Button.h"
#include "uikit/Control.h"
#include "uikit/TextEditing.h"
#include "uikit/TextInput.h"

#include "graphics/Image.h"

#include <memory>
#include <string>
#include <string_view>

namespace ui {

class TextField;

inline constexpr std::string_view kTextFieldTextDidBeginEditingNotification =
    "UITextFieldTextDidBeginEditingNotification";
inline constexpr std::string_view kTextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr std::string_view kTextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField& /*field*/) { return true; }
    virtual void textFieldDidBeginEditing(TextField& /*field*/) {}
    virtual bool textFieldShouldEndEditing(TextField& /*field*/) { return true; }
    virtual void textFieldDidEndEditing(TextField& /*field*/) {}
    // The typed (or deleted) text is about to replace `range` (UTF-16 units); false refuses it.
    virtual bool textFieldShouldChangeCharactersInRange(TextField& /*field*/, TextRange /*range*/,
                                                        const std::string& /*replacement*/)
    {
        return true;
    }
    virtual bool textFieldShouldClear(TextField& /*field*/) { return true; }
    // The return key was pressed. A delegate that answers it says so with
    // respondsToTextFieldShouldReturn, and the key is then the field's;
    // otherwise Return goes on to the form around the field (an alert's
    // default button, a form's default action).
    virtual bool textFieldShouldReturn(TextField& /*field*/) { return true; }
    virtual bool respondsToTextFieldShouldReturn() const { return false; }
};

enum class TextBorderStyle { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };
enum class TextFieldViewMode { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };

// One line of editable text. A tap makes it the first responder (the
// keyboard comes up); typed text and keys then reach it through the window,
// each change asked of the delegate first. The caret sits where typing goes;
// typing replaces a selection. The click that starts the editing leaves the
// caret at the end; while editing, a click puts the caret where it is, and
// the desktop's selection and clipboard keys work (TextEditing).
class TextField : public Control, public TextEditing {
public:
    explicit TextField(const Rect& frame = Rect(0, 0, 200, 31));
    ~TextField() override;

    void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }

    const std::string& text() const { return text_; }
    // Sets the text without asking the delegate; the caret goes to the end.
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string p);
    const Font& font() const { return font_; }
    void setFont(Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& c);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle s);
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode m);
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool on) { clearsOnBeginEditing_ = on; }

    // A view at the right end (a mark, a button), shown by its mode; the text
    // keeps clear of it.
    const std::shared_ptr<View>& rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> view);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode m);
    // Drawn stretched over the bounds in place of a border (not under the
    // rounded border, which paints its own white).
    const gfx::ImageRef& background() const { return background_; }
    void setBackground(gfx::ImageRef image);

    // Shown while the field is first responder: the input view in place of
    // the keyboard along the window's bottom; the accessory view as wide as
    // the form the field belongs to (formView()), right under the form when
    // the window has room there above the input view (a card: it covers
    // nothing of the card), else in the form above the input view or the
    // keyboard's frame and no lower than the form's foot, moved just above
    // the field (else below it) when it would cover the field.
    const std::shared_ptr<View>& inputView() const { return inputView_; }
    void setInputView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& inputAccessoryView() const { return inputAccessoryView_; }
    void setInputAccessoryView(std::shared_ptr<View> view);

    TextInputTraits& traits() { return traits_; }
    KeyboardType keyboardType() const { return traits_.keyboardType; }
    void setKeyboardType(KeyboardType t) { traits_.keyboardType = t; }
    ReturnKeyType returnKeyType() const { return traits_.returnKeyType; }
    void setReturnKeyType(ReturnKeyType t) { traits_.returnKeyType = t; }
    bool isSecureTextEntry() const { return traits_.secureTextEntry; }
    void setSecureTextEntry(bool on);
    void setAutocapitalizationType(TextAutocapitalizationType t) { traits_.autocapitalizationType = t; }
    void setAutocorrectionType(TextAutocorrectionType t) { traits_.autocorrectionType = t; }

    bool isEditing() const { return editing_; }
    // The caret, in UTF-16 units from the start: the selection's end.
    size_t caretPosition() const { return selection_.location + selection_.length; }
    void setCaretPosition(size_t position);
    TextRange selectedRange() const override { return selection_; }
    void setSelectedRange(TextRange range) override;
    // The clear button while it is shown (null otherwise).
    Button* clearButton() const;

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool keyDown(const KeyPress& key) override;
    void insertText(const std::string& text) override;

    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void drawRect(const Rect& rect) override;
    void layoutSubviews() override;

    // Where the text (or the placeholder) goes in the bounds, inside the
    // border, the clear button and the right view; a subclass moves it.
    virtual Rect textRectForBounds(const Rect& bounds) const;
    // The same while editing (the text rectangle unless a subclass differs).
    virtual Rect editingRectForBounds(const Rect& bounds) const;
    // Where the right view goes: its size, at the right end, centred vertically.
    virtual Rect rightViewRectForBounds(const Rect& bounds) const;
    // Draws the placeholder in the given line (light grey, truncated at its tail).
    virtual void drawPlaceholderInRect(const Rect& rect);

    // Where the text goes now (the editing rectangle while editing).
    Rect textRect() const;

protected:
    const std::string& editedText() const override { return text_; }
    bool isEditingText() const override { return editing_ && isFirstResponder(); }
    bool replaceSelection(const std::string& replacement) override { return edit(selection_, replacement); }
    std::string pastable(const std::string& text) const override;
    bool allowsCopying() const override { return !traits_.secureTextEntry; }
    std::weak_ptr<TextEditing> weakEditing() override { return weakSelf<TextEditing>(); }

private:
    // Replaces the range when the delegate agrees; true when the text changed.
    bool edit(TextRange range, const std::string& replacement);
    void changed();
    void refreshClearButton();
    bool isRightViewShown() const;
    void replaceInputView(std::shared_ptr<View>& slot, std::shared_ptr<View> view);
    void showInputViews();
    void placeAccessoryView(Float keyboardTop, Float drawnTop);
    void hideInputViews();
    // The form the field belongs to: its outermost superview that does not
    // cover the whole window (a card, a sheet, a panel), else the window.
    View* formView() const;
    std::string shownText() const;
    // The line the text is drawn in, and where shown text starts in it.
    Rect textLine() const;
    Float textStartX(const Rect& line, const std::string& shown) const;
    // Whether the text is laid out from its start and scrolled: text longer
    // than its line, while it is edited.
    bool isScrollable(const Rect& line, const std::string& shown) const;
    // Scrolls scrollable text just enough that the caret is in view.
    void keepCaretInView(const Rect& line, const std::string& shown) const;
    // The caret position nearest to x (in the field's coordinates).
    size_t positionAtX(Float x) const;

    std::weak_ptr<TextFieldDelegate> delegate_;
    std::string text_;
    std::string placeholder_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    bool clearsOnBeginEditing_ = false;
    TextInputTraits traits_;
    bool editing_ = false;
    TextRange selection_;
    // How far text longer than its line is scrolled left (see keepCaretInView).
    mutable Float scrollX_ = 0;
    std::shared_ptr<Button> clearButton_;
    std::shared_ptr<View> rightView_;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    gfx::ImageRef background_;
    std::shared_ptr<View> inputView_;
    std::shared_ptr<View> inputAccessoryView_;
};

}  // namespace ui
