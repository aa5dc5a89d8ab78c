#include "uikit/Label.h"

#include "graphics/ImageContext.h"
#include "graphics/Text.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
gfx::LineBreakMode toGfx(LineBreakMode m) { return gfx::LineBreakMode(int(m)); }
gfx::TextAlignment toGfx(TextAlignment a) { return gfx::TextAlignment(int(a)); }
bool wraps(LineBreakMode m) { return m == LineBreakMode::WordWrap || m == LineBreakMode::CharacterWrap; }
// A label given more than one line wraps by word whatever its mode, as the
// platform's labels do: a truncating mode says how a single line ends, and
// would otherwise keep a two-line notice on one cut-off line.
LineBreakMode layoutMode(LineBreakMode m, int lines)
{
    const bool truncates = !wraps(m) && m != LineBreakMode::Clip;
    return lines != 1 && truncates ? LineBreakMode::WordWrap : m;
}
}  // namespace

Label::Label(const Rect& frame) : View(frame)
{
    // As the platform's labels made in code: white, not touchable, redrawn when resized.
    setBackgroundColor(Color::white());
    setUserInteractionEnabled(false);
    setContentMode(ContentMode::Redraw);
}

void Label::changed() { setNeedsDisplay(); }

void Label::setText(std::string text)
{
    if (text == text_)
        return;
    text_ = std::move(text);
    changed();
}

void Label::setFont(Font font)
{
    if (!(font.size > 0) || !std::isfinite(font.size))
        font.size = 17;
    font_ = std::move(font);
    changed();
}

void Label::setTextColor(const Color& c)
{
    textColor_ = c;
    changed();
}

void Label::setHighlightedTextColor(const Color& c)
{
    highlightedTextColor_ = c;
    changed();
}

void Label::setHighlighted(bool on)
{
    if (highlighted_ == on)
        return;
    highlighted_ = on;
    changed();
}

void Label::setEnabled(bool on)
{
    if (enabled_ == on)
        return;
    enabled_ = on;
    changed();
}

void Label::setTextAlignment(TextAlignment a)
{
    alignment_ = a;
    changed();
}

void Label::setLineBreakMode(LineBreakMode m)
{
    lineBreakMode_ = m;
    changed();
}

void Label::setNumberOfLines(int n)
{
    numberOfLines_ = std::max(0, n);
    changed();
}

void Label::setAdjustsFontSizeToFitWidth(bool on)
{
    adjustsFontSize_ = on;
    changed();
}

void Label::setMinimumFontSize(Float size)
{
    minimumFontSize_ = std::max<Float>(0, size);
    changed();
}

void Label::setShadowColor(const Color& c)
{
    shadowColor_ = c;
    changed();
}

void Label::setShadowOffset(Size s)
{
    shadowOffset_ = s;
    changed();
}

Font Label::fontToDraw() const
{
    if (!adjustsFontSize_ || numberOfLines_ != 1 || text_.empty())
        return font_;
    const Float width = bounds().width();
    Font f = font_;
    const Float floor = minimumFontSize_ > 0 ? minimumFontSize_ : std::max<Float>(1, font_.size * 0.5f);
    while (f.size > floor && gfx::sizeWithFont(text_, f).width > width)
        f.size = std::max(floor, f.size - 1);
    return f;
}

Rect Label::textRectForBounds(const Rect& b, int lines) const
{
    if (text_.empty())
        return Rect(b.origin, Size{0, 0});
    const Font f = fontToDraw();
    const LineBreakMode mode = layoutMode(lineBreakMode_, lines);
    Size s;
    if (lines == 1 || !wraps(mode)) {
        s = gfx::sizeWithFont(text_, f, b.width(), lines == 1 && wraps(mode) ? gfx::LineBreakMode::Clip : toGfx(mode));
    } else {
        Float maxHeight = b.height();
        if (lines > 0)
            maxHeight = std::min(maxHeight, f.lineHeight() * Float(lines));
        s = gfx::sizeWithFont(text_, f, Size{b.width(), std::max(maxHeight, f.lineHeight())}, toGfx(mode));
    }
    s.height = std::min(s.height, std::max(b.height(), f.lineHeight()));
    return Rect(b.origin, s);
}

void Label::drawTextInRect(const Rect& rect)
{
    gfx::BitmapContext* ctx = gfx::currentContext();
    if (!ctx || text_.empty())
        return;
    const Font f = fontToDraw();
    const Rect textRect = textRectForBounds(rect, numberOfLines_);
    // Vertically centred, across the full width so the alignment applies.
    const Rect at(rect.origin.x, std::round(rect.origin.y + (rect.height() - textRect.height()) / 2), rect.width(),
                  textRect.height());
    gfx::LineBreakMode mode = toGfx(layoutMode(lineBreakMode_, numberOfLines_));
    if (numberOfLines_ == 1 && wraps(lineBreakMode_))
        mode = gfx::LineBreakMode::Clip;
    if (shadowColor_.a > 0) {
        ctx->setFillColor(shadowColor_);
        gfx::drawText(*ctx, text_, at.offsetBy(shadowOffset_.width, shadowOffset_.height), f, mode, toGfx(alignment_));
    }
    Color c = highlighted_ && highlightedTextColor_.a > 0 ? highlightedTextColor_ : textColor_;
    if (!enabled_)
        c = c.withAlpha(c.a * 0.45f);
    ctx->setFillColor(c);
    gfx::drawText(*ctx, text_, at, f, mode, toGfx(alignment_));
}

void Label::drawRect(const Rect& /*rect*/) { drawTextInRect(bounds()); }

Size Label::sizeThatFits(Size size) const
{
    if (text_.empty())
        return Size{0, 0};
    const Font f = font_;
    const LineBreakMode mode = layoutMode(lineBreakMode_, numberOfLines_);
    if (numberOfLines_ == 1 || !wraps(mode)) {
        Size s = gfx::sizeWithFont(text_, f);
        return Size{std::ceil(s.width), std::ceil(s.height)};
    }
    Float width = size.width > 0 ? size.width : 1e6f;
    Float height = numberOfLines_ > 0 ? f.lineHeight() * Float(numberOfLines_) : 1e6f;
    Size s = gfx::sizeWithFont(text_, f, Size{width, height}, toGfx(mode));
    return Size{std::ceil(s.width), std::ceil(s.height)};
}

}  // namespace ui
