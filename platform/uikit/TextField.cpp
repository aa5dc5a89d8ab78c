#include "uikit/TextField.h"

#include "uikit/Keyboard.h"
#include "uikit/Touch.h"
#include "uikit/Window.h"

#include "foundation/NotificationCenter.h"
#include "foundation/Utf16.h"

#include "graphics/ImageContext.h"
#include "graphics/Path.h"
#include "graphics/Text.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr Float kClearButtonSize = 19;

bool modeShows(TextFieldViewMode mode, bool editing)
{
    switch (mode) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::WhileEditing: return editing;
    case TextFieldViewMode::UnlessEditing: return !editing;
    case TextFieldViewMode::Always: return true;
    }
    return false;
}
}  // namespace

TextField::TextField(const Rect& frame) : Control(frame)
{
    setOpaque(false);
    setBackgroundColor(Color::clear());
    setContentMode(ContentMode::Redraw);
}

TextField::~TextField()
{
    // The window keeps no field: what this one put there goes with it.
    if (editing_)
        hideInputViews();
}

void TextField::changed()
{
    setNeedsDisplay();
    refreshClearButton();
    if (rightView_)
        rightView_->setHidden(!isRightViewShown());
}

void TextField::setText(std::string text)
{
    text_ = fnd::sanitizedUtf8(text);
    selection_ = TextRange{fnd::utf16Length(text_), 0};
    changed();
}

void TextField::setPlaceholder(std::string p)
{
    placeholder_ = std::move(p);
    changed();
}

void TextField::setFont(Font font)
{
    if (font.size > 0 && std::isfinite(font.size))
        font_ = std::move(font);
    changed();
}

void TextField::setTextColor(const Color& c)
{
    textColor_ = c;
    changed();
}

void TextField::setTextAlignment(TextAlignment a)
{
    alignment_ = a;
    changed();
}

void TextField::setBorderStyle(TextBorderStyle s)
{
    borderStyle_ = s;
    changed();
}

void TextField::setClearButtonMode(TextFieldViewMode m)
{
    clearButtonMode_ = m;
    changed();
}

void TextField::setRightView(std::shared_ptr<View> view)
{
    if (rightView_ == view)
        return;
    if (rightView_ && rightView_->superview() == this)
        rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    if (rightView_)
        addSubview(rightView_);
    changed();
    setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode m)
{
    rightViewMode_ = m;
    changed();
    setNeedsLayout();
}

bool TextField::isRightViewShown() const { return rightView_ && modeShows(rightViewMode_, editing_); }

void TextField::setBackground(gfx::ImageRef image)
{
    background_ = std::move(image);
    setNeedsDisplay();
}

void TextField::setInputView(std::shared_ptr<View> view) { replaceInputView(inputView_, std::move(view)); }

void TextField::setInputAccessoryView(std::shared_ptr<View> view)
{
    replaceInputView(inputAccessoryView_, std::move(view));
}

void TextField::replaceInputView(std::shared_ptr<View>& slot, std::shared_ptr<View> view)
{
    if (editing_)
        hideInputViews();
    slot = std::move(view);
    if (editing_)
        showInputViews();
}

View* TextField::formView() const
{
    Window* w = window();
    View* form = w;
    if (!w)
        return form;
    const Rect whole = w->bounds();
    for (View* v = superview(); v && v != w; v = v->superview())
        if (!v->convertRectToView(v->bounds(), nullptr).contains(whole))
            form = v;
    return form;
}

void TextField::showInputViews()
{
    Window* w = window();
    if (!w)
        return;
    const Rect wb = w->bounds();
    Float top = Keyboard::shared().shownFrame().minY();
    Float drawnTop = wb.maxY();  // the top of what is drawn at the window's foot
    if (inputView_) {
        const Float h = inputView_->frame().height();
        inputView_->setFrame(Rect(wb.minX(), wb.maxY() - h, wb.width(), h));
        w->addSubview(inputView_);
        top = drawnTop = wb.maxY() - h;
    }
    if (inputAccessoryView_)
        placeAccessoryView(top, drawnTop);
}

void TextField::placeAccessoryView(Float keyboardTop, Float drawnTop)
{
    // The bar belongs to the form it serves and is as wide as it. A form in
    // a card with room below it gets the bar right under its foot, where it
    // covers nothing of the card (no keyboard is drawn there: typing comes
    // from the real one). A form down to the window's foot, which arranges
    // itself above the keyboard's place, gets it there, drawn in the form,
    // no lower than its foot; just above this field (else below it) when
    // that is where the field is.
    View* form = formView();
    const Rect area = form->convertRectToView(form->bounds(), nullptr);
    const Float h = inputAccessoryView_->frame().height();
    const auto barAt = [&](Float y) { return Rect(area.minX(), y, area.width(), h); };
    View* holder = form->superview();
    if (holder && area.maxY() + h <= drawnTop) {
        inputAccessoryView_->setFrame(holder->convertRectFromView(barAt(area.maxY()), nullptr));
        holder->addSubview(inputAccessoryView_);
        return;
    }
    const Rect field = convertRectToView(bounds(), nullptr);
    const auto covers = [&](const Rect& bar) {
        const Rect overlap = bar.intersection(field);
        return !overlap.isNull() && !overlap.isEmpty();
    };
    Rect bar = barAt(std::max(area.minY(), std::min(keyboardTop, area.maxY()) - h));
    if (covers(bar))
        bar = field.minY() - h >= area.minY() ? barAt(field.minY() - h) : barAt(field.maxY());
    inputAccessoryView_->setFrame(form->convertRectFromView(bar, nullptr));
    form->addSubview(inputAccessoryView_);
}

void TextField::hideInputViews()
{
    for (const auto& v : {inputView_, inputAccessoryView_})
        if (v && v->superview())
            v->removeFromSuperview();
}

void TextField::setSecureTextEntry(bool on)
{
    traits_.secureTextEntry = on;
    changed();
}

void TextField::setCaretPosition(size_t position) { setSelectedRange(TextRange{position, 0}); }

void TextField::setSelectedRange(TextRange range)
{
    const size_t length = fnd::utf16Length(text_);
    const size_t start = std::min(range.location, length);
    selection_ = TextRange{start, std::min(range.length, length - start)};
    setNeedsDisplay();
}

// ---- first responder

bool TextField::canBecomeFirstResponder() const { return isEnabled(); }

bool TextField::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    auto keep = weak_from_this().lock();
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this))
        return false;
    Keyboard& keyboard = Keyboard::shared();
    keyboard.beginSwitch();
    const bool ok = Control::becomeFirstResponder();
    keyboard.endSwitch();
    if (!ok)
        return false;
    editing_ = true;
    if (clearsOnBeginEditing_)
        text_.clear();
    selection_ = TextRange{fnd::utf16Length(text_), 0};
    changed();
    showInputViews();
    keyboard.inputBecameFirstResponder();
    if (auto d = delegate())
        d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    fnd::NotificationCenter::defaultCenter().post(std::string(kTextFieldTextDidBeginEditingNotification), this);
    return true;
}

bool TextField::resignFirstResponder()
{
    if (!isFirstResponder())
        return Control::resignFirstResponder();
    auto keep = weak_from_this().lock();
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this))
        return false;
    Control::resignFirstResponder();
    editing_ = false;
    hideInputViews();
    changed();
    Keyboard::shared().inputResigned();
    if (auto d = delegate())
        d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    fnd::NotificationCenter::defaultCenter().post(std::string(kTextFieldTextDidEndEditingNotification), this);
    return true;
}

// ---- typing

bool TextField::edit(TextRange range, const std::string& replacement)
{
    auto keep = weak_from_this().lock();
    if (auto d = delegate(); d && !d->textFieldShouldChangeCharactersInRange(*this, range, replacement))
        return false;
    text_ = text_input::replaced(text_, range, replacement);
    selection_ = TextRange{std::min(range.location + fnd::utf16Length(replacement), fnd::utf16Length(text_)), 0};
    changed();
    sendActionsForControlEvents(ControlEventEditingChanged);
    fnd::NotificationCenter::defaultCenter().post(std::string(kTextFieldTextDidChangeNotification), this);
    return true;
}

void TextField::insertText(const std::string& typed)
{
    if (!editing_ || !isFirstResponder())
        return;
    // One line: a line break is the return key.
    std::string clean = fnd::sanitizedUtf8(typed);
    const size_t newline = clean.find_first_of("\r\n");
    std::string line = text_input::filterForKeyboard(clean.substr(0, newline), traits_.keyboardType);
    if (!line.empty())
        edit(selection_, line);
    if (newline != std::string::npos)
        keyDown(KeyPress{"Return"});
}

std::string TextField::pastable(const std::string& text) const
{
    // One line: the line breaks of pasted text become spaces.
    std::string line = fnd::sanitizedUtf8(text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text_input::filterForKeyboard(line, traits_.keyboardType);
}

bool TextField::keyDown(const KeyPress& key)
{
    if (!editing_ || !isFirstResponder())
        return Control::keyDown(key);
    if (performEditingShortcut(key))
        return true;
    const size_t length = fnd::utf16Length(text_);
    const size_t caret = selection_.location;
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
        setCaretPosition(selection_.length > 0 ? caret : text_input::characterBefore(text_, caret).location);
        return true;
    }
    if (key.key == "Right") {
        const TextRange r = text_input::characterAfter(text_, caret);
        setCaretPosition(selection_.length > 0 ? caretPosition() : r.location + r.length);
        return true;
    }
    if (key.key == "Home" || key.key == "Up") {
        setCaretPosition(0);
        return true;
    }
    if (key.key == "End" || key.key == "Down") {
        setCaretPosition(length);
        return true;
    }
    if (key.key == "Return") {
        auto keep = weak_from_this().lock();
        const auto owner = delegate();
        const bool asked = owner && owner->respondsToTextFieldShouldReturn();
        const bool answer = asked ? owner->textFieldShouldReturn(*this) : true;
        if (answer && actionCount(ControlEventEditingDidEndOnExit) > 0) {
            sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
            resignFirstResponder();
            return true;
        }
        return asked;
    }
    return Control::keyDown(key);
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event)
{
    Touch* touch = touches.anyObject();
    const bool inside = touch && pointInside(touch->locationInView(this), &event);
    Control::touchesEnded(touches, event);
    if (!inside || !isEnabled())
        return;
    // The click that starts the editing leaves the caret at the end; later
    // ones place it, or select.
    if (!isFirstResponder())
        becomeFirstResponder();
    else
        selectForClicks(touch->tapCount(), positionAtX(touch->locationInView(this).x));
}

// ---- clear button

Button* TextField::clearButton() const
{
    return clearButton_ && !clearButton_->isHidden() ? clearButton_.get() : nullptr;
}

void TextField::refreshClearButton()
{
    const bool show = modeShows(clearButtonMode_, editing_) && !text_.empty();
    if (show && !clearButton_) {
        clearButton_ = std::make_shared<Button>(Rect(0, 0, kClearButtonSize, kClearButtonSize));
        clearButton_->setBackgroundColor(Color::gray(0.7f));
        clearButton_->layer().setCornerRadius(kClearButtonSize / 2);
        clearButton_->setTitle("×");
        clearButton_->setTitleColor(Color::white());
        clearButton_->setAccessibilityLabel("Clear text");
        auto weak = weakSelf<TextField>();
        clearButton_->addAction(
            [weak](Control*, const Event*) {
                auto self = weak.lock();
                if (!self)
                    return;
                if (auto d = self->delegate(); d && !d->textFieldShouldClear(*self))
                    return;
                self->text_.clear();
                self->selection_ = TextRange{};
                self->changed();
                self->sendActionsForControlEvents(ControlEventEditingChanged);
            },
            ControlEventTouchUpInside);
        addSubview(clearButton_);
    }
    if (clearButton_)
        clearButton_->setHidden(!show);
    setNeedsLayout();
}

void TextField::layoutSubviews()
{
    const Rect b = bounds();
    Float right = b.maxX();
    if (rightView_) {
        const Rect r = rightViewRectForBounds(b);
        rightView_->setFrame(r);
        if (isRightViewShown())
            right = r.minX();
    }
    if (clearButton_)
        clearButton_->setFrame(Rect(right - kClearButtonSize - 6, std::round(b.midY() - kClearButtonSize / 2),
                                    kClearButtonSize, kClearButtonSize));
}

Rect TextField::rightViewRectForBounds(const Rect& b) const
{
    if (!rightView_)
        return Rect(b.maxX(), b.midY(), 0, 0);
    const Size s = rightView_->frame().size;
    return Rect(b.maxX() - s.width, std::round(b.midY() - s.height / 2), s.width, s.height);
}

// ---- drawing

Rect TextField::textRectForBounds(const Rect& b) const
{
    const Float inset = borderStyle_ == TextBorderStyle::None ? 0 : 7;
    Float right = inset;
    const Float rightViewWidth = isRightViewShown() ? b.maxX() - rightViewRectForBounds(b).minX() : 0;
    right = std::max(right, rightViewWidth);
    if (clearButton())
        right = std::max(right, rightViewWidth + kClearButtonSize + 10);
    return Rect(b.minX() + inset, b.minY(), std::max<Float>(0, b.width() - inset - right), b.height());
}

Rect TextField::editingRectForBounds(const Rect& b) const { return textRectForBounds(b); }

Rect TextField::textRect() const { return editing_ ? editingRectForBounds(bounds()) : textRectForBounds(bounds()); }

void TextField::drawPlaceholderInRect(const Rect& rect)
{
    gfx::BitmapContext* ctx = gfx::currentContext();
    if (!ctx)
        return;
    ctx->setFillColor(Color::gray(0.7f));
    gfx::drawText(*ctx, placeholder_, rect, font_, gfx::LineBreakMode::TailTruncation,
                  gfx::TextAlignment(int(alignment_)));
}

std::string TextField::shownText() const
{
    if (!traits_.secureTextEntry)
        return text_;
    std::string dots;
    for (size_t i = 0, n = fnd::utf16Length(text_); i < n; ++i)
        dots += "\u2022";
    return dots;
}

void TextField::drawRect(const Rect& /*rect*/)
{
    gfx::BitmapContext* ctx = gfx::currentContext();
    if (!ctx)
        return;
    const Rect b = bounds();
    // A background picture stands in for any border but the rounded one.
    const bool pictured = background_ && borderStyle_ != TextBorderStyle::RoundedRect;
    if (pictured)
        background_->drawInRect(b);
    switch (pictured ? TextBorderStyle::None : borderStyle_) {
    case TextBorderStyle::None: break;
    case TextBorderStyle::Line:
        ctx->setStrokeColor(Color::black());
        ctx->setLineWidth(1);
        ctx->strokeRect(b.insetBy(0.5f, 0.5f));
        break;
    case TextBorderStyle::Bezel:
        ctx->setFillColor(Color::white());
        ctx->fillRect(b);
        ctx->setStrokeColor(Color::gray(0.45f));
        ctx->setLineWidth(2);
        ctx->strokeRect(b.insetBy(1, 1));
        break;
    case TextBorderStyle::RoundedRect:
        ctx->setFillColor(Color::white());
        ctx->beginPath();
        ctx->addPath(gfx::Path::roundedRect(b.insetBy(0.5f, 0.5f), 7));
        ctx->fillPath();
        ctx->setStrokeColor(Color::gray(0.6f));
        ctx->setLineWidth(1);
        ctx->beginPath();
        ctx->addPath(gfx::Path::roundedRect(b.insetBy(0.5f, 0.5f), 7));
        ctx->strokePath();
        break;
    }
    const Rect line = textLine();
    const std::string shown = shownText();
    const auto align = gfx::TextAlignment(int(alignment_));
    keepCaretInView(line, shown);
    const Float x0 = textStartX(line, shown);
    // Scrolled text is drawn from its start, and only its line shows.
    const bool scrolled = isScrollable(line, shown);
    if (scrolled) {
        ctx->saveGState();
        ctx->clipToRect(line);
    }
    auto xAt = [&](size_t position) {
        const std::string before = shown.substr(0, fnd::utf8OffsetForUtf16Offset(shown, position));
        return std::min(line.maxX() - 1, x0 + gfx::sizeWithFont(before, font_).width);
    };
    if (editing_ && selection_.length > 0) {
        const Float from = xAt(selection_.location);
        ctx->setFillColor(Color::rgba(0.7f, 0.8f, 1, 1));
        ctx->fillRect(Rect(from, line.minY(), xAt(caretPosition()) - from, line.height()));
    }
    if (shown.empty() && !placeholder_.empty()) {
        drawPlaceholderInRect(line);
    } else {
        ctx->setFillColor(isEnabled() ? textColor_ : textColor_.withAlpha(textColor_.a * 0.45f));
        const Rect textArea = scrolled ? Rect(x0, line.minY(), line.maxX() - x0, line.height()) : line;
        gfx::drawText(*ctx, shown, textArea, font_, gfx::LineBreakMode::Clip,
                      scrolled ? gfx::TextAlignment::Left : align);
    }
    if (editing_ && selection_.length == 0) {
        // The caret after the text before it (a steady bar, so pictures are repeatable).
        ctx->setFillColor(Color::rgba(0.26f, 0.42f, 0.95f, 1));
        ctx->fillRect(Rect(xAt(selection_.location), line.minY(), 2, line.height()));
    }
    if (scrolled)
        ctx->restoreGState();
}

Rect TextField::textLine() const
{
    const Rect t = textRect();
    const Float lineHeight = font_.lineHeight();
    return Rect(t.minX(), std::round(t.midY() - lineHeight / 2), t.width(), lineHeight);
}

// The caret's bar takes 2 points of the line.
bool TextField::isScrollable(const Rect& line, const std::string& shown) const
{
    return editing_ && gfx::sizeWithFont(shown, font_).width > line.width() - 2;
}

void TextField::keepCaretInView(const Rect& line, const std::string& shown) const
{
    if (!isScrollable(line, shown)) {
        scrollX_ = 0;
        return;
    }
    const Float full = gfx::sizeWithFont(shown, font_).width;
    const Float room = line.width() - 2;
    const std::string beforeCaret = shown.substr(0, fnd::utf8OffsetForUtf16Offset(shown, caretPosition()));
    const Float caret = gfx::sizeWithFont(beforeCaret, font_).width;
    scrollX_ = std::clamp(scrollX_, caret - room, caret);
    scrollX_ = std::clamp<Float>(scrollX_, 0, full - room);
}

Float TextField::textStartX(const Rect& line, const std::string& shown) const
{
    if (isScrollable(line, shown))
        return line.minX() - scrollX_;
    const Float full = gfx::sizeWithFont(shown, font_).width;
    if (alignment_ == TextAlignment::Center)
        return line.midX() - full / 2;
    if (alignment_ == TextAlignment::Right)
        return line.maxX() - full;
    return line.minX();
}

size_t TextField::positionAtX(Float x) const
{
    const std::string shown = shownText();
    const Rect line = textLine();
    keepCaretInView(line, shown);
    const Float x0 = textStartX(line, shown);
    size_t position = 0;
    Float before = 0;
    for (size_t i = 0; i < shown.size();) {
        const fnd::Utf8Step step = fnd::decodeUtf8At(shown, i);
        if (step.length == 0)
            break;
        i += step.length;
        const Float after = gfx::sizeWithFont(shown.substr(0, i), font_).width;
        // Past the middle of this character: the caret goes after it.
        if (x < x0 + (before + after) / 2)
            break;
        position += step.codePoint >= 0x10000 ? 2 : 1;
        before = after;
    }
    return position;
}

}  // namespace ui
