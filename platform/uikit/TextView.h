#pragma once

#include "uikit/DrawnView.h"
#include "uikit/ScrollView.h"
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
class TextView : public ScrollView {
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
    size_t caretPosition() const { return caret_; }
    TextRange selectedRange() const { return TextRange{caret_, 0}; }
    void setSelectedRange(TextRange range);

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool keyDown(const KeyPress& key) override;
    void insertText(const std::string& text) override;
    void layoutSubviews() override;

    static constexpr Float kInset = 8;

protected:
    void tapped(Point p, const Touch& touch, const Event& event) override;

private:
    bool edit(TextRange range, const std::string& replacement);
    void refresh();
    void draw(gfx::BitmapContext& ctx, const Rect& bounds);

    std::weak_ptr<TextViewDelegate> textDelegate_;
    std::shared_ptr<DrawnView> content_;
    std::string text_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    bool editable_ = true;
    bool editing_ = false;
    size_t caret_ = 0;
    TextInputTraits traits_;
};

}  // namespace ui
