#include "uikit/TextView.h"

#include "uikit/Keyboard.h"

#include "foundation/NotificationCenter.h"
#include "foundation/Utf16.h"

#include "graphics/Text.h"

#include <algorithm>
#include <cmath>

namespace ui {

TextView::TextView(const Rect& frame) : ScrollView(frame)
{
    setBackgroundColor(Color::white());
    setAlwaysBounceVertical(true);
    content_ = std::make_shared<DrawnView>(Rect(0, 0, frame.size.width, frame.size.height), nullptr);
    content_->setUserInteractionEnabled(false);
    TextView* self = this;  // the content view is owned by this view and goes with it
    content_->setDraw([self](gfx::BitmapContext& ctx, const Rect& b) { self->draw(ctx, b); });
    addSubview(content_);
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> d)
{
    std::weak_ptr<ScrollViewDelegate> base;
    if (auto s = d.lock())
        base = std::static_pointer_cast<ScrollViewDelegate>(s);
    ScrollView::setDelegate(base);
    textDelegate_ = std::move(d);
}

void TextView::setText(std::string text)
{
    text_ = fnd::sanitizedUtf8(text);
    caret_ = fnd::utf16Length(text_);
    refresh();
}

void TextView::setFont(Font font)
{
    if (font.size > 0 && std::isfinite(font.size))
        font_ = std::move(font);
    refresh();
}

void TextView::setTextColor(const Color& c)
{
    textColor_ = c;
    refresh();
}

void TextView::setTextAlignment(TextAlignment a)
{
    alignment_ = a;
    refresh();
}

void TextView::setEditable(bool on)
{
    editable_ = on;
    if (!on && isFirstResponder())
        resignFirstResponder();
}

void TextView::setSelectedRange(TextRange range)
{
    caret_ = std::min(range.location, fnd::utf16Length(text_));
    refresh();
}

void TextView::refresh()
{
    setNeedsLayout();
    content_->setNeedsDisplay();
}

void TextView::layoutSubviews()
{
    const Rect b = bounds();
    const Float width = std::max<Float>(1, b.width() - 2 * kInset);
    const std::string measured = text_.empty() || text_.back() == '\n' ? text_ + " " : text_;
    const Size s = gfx::sizeWithFont(measured, font_, Size{width, 1e6f}, gfx::LineBreakMode::WordWrap);
    const Float h = std::max(b.height(), std::ceil(s.height) + 2 * kInset);
    content_->setFrame(Rect(0, 0, b.width(), h));
    setContentSize(Size{b.width(), h});
}

void TextView::draw(gfx::BitmapContext& ctx, const Rect& b)
{
    const Rect area = b.insetBy(kInset, kInset);
    ctx.setFillColor(textColor_);
    gfx::drawText(ctx, text_, area, font_, gfx::LineBreakMode::WordWrap, gfx::TextAlignment(int(alignment_)));
    if (editing_) {
        // The caret at the end of the text before it.
        const std::string before = text_.substr(0, fnd::utf8OffsetForUtf16Offset(text_, caret_));
        const size_t lineStart = before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1;
        const Size upTo =
            gfx::sizeWithFont(before + "x", font_, Size{area.width(), 1e6f}, gfx::LineBreakMode::WordWrap);
        const Float lineTop = area.minY() + std::max<Float>(0, upTo.height - font_.lineHeight());
        const Float x =
            area.minX() + std::min(area.width() - 2, gfx::sizeWithFont(before.substr(lineStart), font_).width);
        ctx.setFillColor(Color::rgba(0.26f, 0.42f, 0.95f, 1));
        ctx.fillRect(Rect(x, lineTop, 2, font_.lineHeight()));
    }
}

bool TextView::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    auto keep = weak_from_this().lock();
    if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this))
        return false;
    Keyboard& keyboard = Keyboard::shared();
    keyboard.beginSwitch();
    const bool ok = ScrollView::becomeFirstResponder();
    keyboard.endSwitch();
    if (!ok)
        return false;
    editing_ = true;
    refresh();
    keyboard.inputBecameFirstResponder();
    if (auto d = delegate())
        d->textViewDidBeginEditing(*this);
    return true;
}

bool TextView::resignFirstResponder()
{
    if (!isFirstResponder())
        return ScrollView::resignFirstResponder();
    auto keep = weak_from_this().lock();
    if (auto d = delegate(); d && !d->textViewShouldEndEditing(*this))
        return false;
    ScrollView::resignFirstResponder();
    editing_ = false;
    refresh();
    Keyboard::shared().inputResigned();
    if (auto d = delegate())
        d->textViewDidEndEditing(*this);
    return true;
}

bool TextView::edit(TextRange range, const std::string& replacement)
{
    auto keep = weak_from_this().lock();
    if (auto d = delegate(); d && !d->textViewShouldChangeTextInRange(*this, range, replacement))
        return false;
    text_ = text_input::replaced(text_, range, replacement);
    caret_ = std::min(range.location + fnd::utf16Length(replacement), fnd::utf16Length(text_));
    refresh();
    if (auto d = delegate())
        d->textViewDidChange(*this);
    return true;
}

void TextView::insertText(const std::string& typed)
{
    if (!editing_ || !isFirstResponder())
        return;
    std::string clean = text_input::filterForKeyboard(fnd::sanitizedUtf8(typed), traits_.keyboardType);
    std::replace(clean.begin(), clean.end(), '\r', '\n');
    if (!clean.empty())
        edit(TextRange{caret_, 0}, clean);
}

bool TextView::keyDown(const KeyPress& key)
{
    if (!editing_ || !isFirstResponder())
        return ScrollView::keyDown(key);
    if (key.key == "Return") {
        edit(TextRange{caret_, 0}, "\n");
        return true;
    }
    if (key.key == "Backspace") {
        const TextRange r = text_input::characterBefore(text_, caret_);
        if (r.length > 0)
            edit(r, std::string());
        return true;
    }
    if (key.key == "Delete") {
        const TextRange r = text_input::characterAfter(text_, caret_);
        if (r.length > 0)
            edit(r, std::string());
        return true;
    }
    if (key.key == "Left") {
        setSelectedRange(TextRange{text_input::characterBefore(text_, caret_).location, 0});
        return true;
    }
    if (key.key == "Right") {
        const TextRange r = text_input::characterAfter(text_, caret_);
        setSelectedRange(TextRange{r.location + r.length, 0});
        return true;
    }
    return ScrollView::keyDown(key);
}

void TextView::tapped(Point /*p*/, const Touch& /*touch*/, const Event& /*event*/)
{
    if (editable_ && !isFirstResponder())
        becomeFirstResponder();
}

}  // namespace ui
