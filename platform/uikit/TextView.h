#pragma once

#include "uikit/DrawnView.h"
#include "uikit/ScrollView.h"
#include "uikit/TextEditing.h"
#include "uikit/TextInput.h"

#include <memory>
#include <string>

namespace ui {

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView& /*textView*/) { return true; }
    virtual void textViewDidBeginEditing(TextView& /*textView*/) {}
    virtual bool textViewShouldEndEditing(TextView& /*textView*/) { return true; }
    virtual void textViewDidEndEditing(TextView& /*textView*/) {}
    // The text is about to replace `range` (UTF-16 units); false refuses it.
    virtual bool textViewShouldChangeTextInRange(TextView& /*textView*/, TextRange /*range*/,
                                                 const std::string& /*text*/)
    {
        return true;
    }
    virtual void textViewDidChange(TextView& /*textView*/) {}
};

// Several lines of text, word-wrapped and scrolled; editable unless turned
// off. A tap makes it the first responder; the return key starts a new line.
// Typing replaces a selection; the desktop's selection and clipboard keys
// and the triple click work while editing (TextEditing).
class TextView : public ScrollView, public TextEditing {
public:
    explicit TextView(const Rect& frame = Rect());

    void setDelegate(std::weak_ptr<TextViewDelegate> d);
    std::shared_ptr<TextViewDelegate> delegate() const { return textDelegate_.lock(); }

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& c);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a);
    bool isEditable() const { return editable_; }
    void setEditable(bool on);
    TextInputTraits& traits() { return traits_; }
    bool isEditing() const { return editing_; }
    // The caret: the selection's end.
    size_t caretPosition() const { return selection_.location + selection_.length; }
    TextRange selectedRange() const override { return selection_; }
    void setSelectedRange(TextRange range) override;

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool keyDown(const KeyPress& key) override;
    void insertText(const std::string& text) override;
    void layoutSubviews() override;

    static constexpr Float kInset = 8;

protected:
    void tapped(Point p, const Touch& touch, const Event& event) override;
    const std::string& editedText() const override { return text_; }
    bool isEditingText() const override { return editing_ && isFirstResponder(); }
    bool replaceSelection(const std::string& replacement) override { return edit(selection_, replacement); }
    std::string pastable(const std::string& text) const override;
    std::weak_ptr<TextEditing> weakEditing() override { return weakSelf<TextEditing>(); }

private:
    bool edit(TextRange range, const std::string& replacement);
    void refresh();
    void draw(gfx::BitmapContext& ctx, const Rect& bounds);
    // Where the caret stands before the character at `position`: the top
    // left of its line's slot in the text area.
    Point caretPoint(const Rect& area, size_t position) const;

    std::weak_ptr<TextViewDelegate> textDelegate_;
    std::shared_ptr<DrawnView> content_;
    std::string text_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    bool editable_ = true;
    bool editing_ = false;
    TextRange selection_;
    TextInputTraits traits_;
};

}  // namespace ui
