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
    selection_ = TextRange{fnd::utf16Length(text_), 0};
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
    const size_t length = fnd::utf16Length(text_);
    const size_t start = std::min(range.location, length);
    selection_ = TextRange{start, std::min(range.length, length - start)};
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

Point TextView::caretPoint(const Rect& area, size_t position) const
{
    const std::string before = text_.substr(0, fnd::utf8OffsetForUtf16Offset(text_, position));
    const size_t lineStart = before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1;
    const Size upTo = gfx::sizeWithFont(before + "x", font_, Size{area.width(), 1e6f}, gfx::LineBreakMode::WordWrap);
    const Float lineTop = area.minY() + std::max<Float>(0, upTo.height - font_.lineHeight());
    return Point{area.minX() + std::min(area.width() - 2, gfx::sizeWithFont(before.substr(lineStart), font_).width),
                 lineTop};
}

void TextView::draw(gfx::BitmapContext& ctx, const Rect& b)
{
    const Rect area = b.insetBy(kInset, kInset);
    const Float lineHeight = font_.lineHeight();
    if (editing_ && selection_.length > 0) {
        // The selected lines: from the start to the right edge, whole lines
        // between, and the last line up to the end.
        const Point from = caretPoint(area, selection_.location), to = caretPoint(area, caretPosition());
        ctx.setFillColor(Color::rgba(0.7f, 0.8f, 1, 1));
        if (from.y == to.y) {
            ctx.fillRect(Rect(from.x, from.y, to.x - from.x, lineHeight));
        } else {
            ctx.fillRect(Rect(from.x, from.y, area.maxX() - from.x, lineHeight));
            ctx.fillRect(Rect(area.minX(), from.y + lineHeight, area.width(), to.y - from.y - lineHeight));
            ctx.fillRect(Rect(area.minX(), to.y, to.x - area.minX(), lineHeight));
        }
    }
    ctx.setFillColor(textColor_);
    gfx::drawText(ctx, text_, area, font_, gfx::LineBreakMode::WordWrap, gfx::TextAlignment(int(alignment_)));
    if (editing_ && selection_.length == 0) {
        const Point caret = caretPoint(area, selection_.location);
        ctx.setFillColor(Color::rgba(0.26f, 0.42f, 0.95f, 1));
        ctx.fillRect(Rect(caret.x, caret.y, 2, lineHeight));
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
    selection_ = TextRange{std::min(range.location + fnd::utf16Length(replacement), fnd::utf16Length(text_)), 0};
    refresh();
    if (auto d = delegate())
        d->textViewDidChange(*this);
    return true;
}

void TextView::insertText(const std::string& typed)
{
    if (!editing_ || !isFirstResponder())
        return;
    const std::string clean = pastable(typed);
    if (!clean.empty())
        edit(selection_, clean);
}

std::string TextView::pastable(const std::string& text) const
{
    std::string clean = text_input::filterForKeyboard(fnd::sanitizedUtf8(text), traits_.keyboardType);
    std::replace(clean.begin(), clean.end(), '\r', '\n');
    return clean;
}

bool TextView::keyDown(const KeyPress& key)
{
    if (!editing_ || !isFirstResponder())
        return ScrollView::keyDown(key);
    if (performEditingShortcut(key))
        return true;
    const size_t caret = selection_.location;
    if (key.key == "Return") {
        edit(selection_, "\n");
        return true;
    }
    if (key.key == "Backspace" || key.key == "Delete") {
        // A selection goes whole; else the character before or after the caret.
        const TextRange r = selection_.length > 0 ? selection_
            : key.key == "Backspace"              ? text_input::characterBefore(text_, caret)
                                                  : text_input::characterAfter(text_, caret);
        if (r.length > 0)
            edit(r, std::string());
        return true;
    }
    // With a selection, Left and Right go to its ends.
    if (key.key == "Left") {
        setSelectedRange(
            TextRange{selection_.length > 0 ? caret : text_input::characterBefore(text_, caret).location, 0});
        return true;
    }
    if (key.key == "Right") {
        const TextRange r = text_input::characterAfter(text_, caret);
        setSelectedRange(TextRange{selection_.length > 0 ? caretPosition() : r.location + r.length, 0});
        return true;
    }
    return ScrollView::keyDown(key);
}

void TextView::tapped(Point /*p*/, const Touch& touch, const Event& /*event*/)
{
    if (editable_ && (isFirstResponder() || becomeFirstResponder()))
        selectForClicks(touch.tapCount(), std::nullopt);
}

}  // namespace ui
