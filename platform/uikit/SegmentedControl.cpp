#include "uikit/SegmentedControl.h"

#include "uikit/Touch.h"

#include "graphics/ImageContext.h"
#include "graphics/Path.h"
#include "graphics/Text.h"

#include "foundation/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace ui {

SegmentedControl::SegmentedControl(std::vector<std::string> titles) : Control(Rect(0, 0, 0, 44))
{
    setOpaque(false);
    setBackgroundColor(Color::clear());
    setContentMode(ContentMode::Redraw);
    for (auto& t : titles)
        segments_.push_back(Segment{t, nullptr, true, 0});
    Float w = 0;
    for (auto& s : segments_)
        w += std::max<Float>(60, std::ceil(gfx::sizeWithFont(s.title, Font::boldSystemFont(13)).width) + 20);
    setBounds(Rect(0, 0, w, 44));
}

SegmentedControl::SegmentedControl(const Rect& frame) : Control(frame)
{
    setOpaque(false);
    setBackgroundColor(Color::clear());
    setContentMode(ContentMode::Redraw);
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, int index, bool /*animated*/)
{
    index = std::clamp(index, 0, int(segments_.size()));
    segments_.insert(segments_.begin() + index, Segment{title, nullptr, true, 0});
    if (selected_ >= index)
        ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::insertSegmentWithImage(gfx::ImageRef image, int index, bool /*animated*/)
{
    index = std::clamp(index, 0, int(segments_.size()));
    segments_.insert(segments_.begin() + index, Segment{{}, std::move(image), true, 0});
    if (selected_ >= index)
        ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeSegmentAtIndex(int index, bool /*animated*/)
{
    if (!valid(index))
        return;
    segments_.erase(segments_.begin() + index);
    if (selected_ == index)
        selected_ = kNoSegment;
    else if (selected_ > index)
        --selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments()
{
    segments_.clear();
    selected_ = kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setTitle(const std::string& title, int segment)
{
    if (!valid(segment))
        return;
    segments_[size_t(segment)].title = title;
    segments_[size_t(segment)].image.reset();
    setNeedsDisplay();
}

std::string SegmentedControl::titleForSegmentAtIndex(int segment) const
{
    return valid(segment) ? segments_[size_t(segment)].title : std::string();
}

void SegmentedControl::setImage(gfx::ImageRef image, int segment)
{
    if (!valid(segment))
        return;
    segments_[size_t(segment)].image = std::move(image);
    segments_[size_t(segment)].title.clear();
    setNeedsDisplay();
}

gfx::ImageRef SegmentedControl::imageForSegmentAtIndex(int segment) const
{
    return valid(segment) ? segments_[size_t(segment)].image : nullptr;
}

void SegmentedControl::setEnabled(bool enabled, int segment)
{
    if (!valid(segment))
        return;
    segments_[size_t(segment)].enabled = enabled;
    setNeedsDisplay();
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int segment) const
{
    return valid(segment) && segments_[size_t(segment)].enabled;
}

void SegmentedControl::setWidth(Float width, int segment)
{
    if (!valid(segment) || !(width >= 0) || !std::isfinite(width))
        return;
    segments_[size_t(segment)].width = width;
    setNeedsDisplay();
}

Float SegmentedControl::widthForSegmentAtIndex(int segment) const
{
    return valid(segment) ? segments_[size_t(segment)].width : 0;
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    selected_ = valid(index) ? index : kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setSegmentedControlStyle(SegmentedControlStyle s)
{
    style_ = s;
    setNeedsDisplay();
}

void SegmentedControl::setTintColor(const Color& c)
{
    tint_ = c;
    setNeedsDisplay();
}

Rect SegmentedControl::rectForSegment(int segment) const
{
    if (!valid(segment))
        return Rect::zero();
    const Rect b = bounds();
    Float fixed = 0;
    int shared = 0;
    for (auto& s : segments_) {
        if (s.width > 0)
            fixed += s.width;
        else
            ++shared;
    }
    const Float each = shared > 0 ? std::max<Float>(0, b.width() - fixed) / Float(shared) : 0;
    Float x = b.minX();
    for (int i = 0; i < segment; ++i)
        x += segments_[size_t(i)].width > 0 ? segments_[size_t(i)].width : each;
    const Float w = segments_[size_t(segment)].width > 0 ? segments_[size_t(segment)].width : each;
    return Rect(x, b.minY(), w, b.height());
}

int SegmentedControl::segmentAtPoint(Point p) const
{
    for (int i = 0; i < int(segments_.size()); ++i)
        if (rectForSegment(i).contains(p))
            return i;
    return kNoSegment;
}

void SegmentedControl::endTrackingWithTouch(Touch* touch, const Event* event)
{
    if (!touch || !pointInside(touch->locationInView(this), event))
        return;
    const int i = segmentAtPoint(touch->locationInView(this));
    if (!valid(i) || !segments_[size_t(i)].enabled)
        return;
    auto keep = weak_from_this().lock();
    if (momentary_) {
        // Lit only while the event is handled, then nothing stays selected.
        selected_ = i;
        sendActionsForControlEvents(ControlEventValueChanged, event);
        selected_ = kNoSegment;
        setNeedsDisplay();
        return;
    }
    if (i == selected_)
        return;
    selected_ = i;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventValueChanged, event);
}

void SegmentedControl::drawRect(const Rect& /*rect*/)
{
    gfx::BitmapContext* ctx = gfx::currentContext();
    if (!ctx)
        return;
    const Rect b = bounds().insetBy(0.5f, 0.5f);
    const Float radius = style_ == SegmentedControlStyle::Bar ? 4 : 8;
    ctx->saveGState();
    ctx->beginPath();
    ctx->addPath(gfx::Path::roundedRect(b, radius));
    ctx->clip();
    ctx->setFillColor(style_ == SegmentedControlStyle::Bar ? tint_ : Color::white());
    ctx->fillRect(b);
    const Font font = Font::boldSystemFont(13);
    for (int i = 0; i < int(segments_.size()); ++i) {
        const Rect r = rectForSegment(i);
        const Segment& s = segments_[size_t(i)];
        const bool on = i == selected_;
        if (on) {
            ctx->setFillColor(style_ == SegmentedControlStyle::Bar
                                  ? Color::rgba(tint_.r * 0.7f, tint_.g * 0.7f, tint_.b * 0.7f, 1)
                                  : tint_);
            ctx->fillRect(r);
        }
        if (i > 0) {
            ctx->setFillColor(Color::gray(0.55f));
            ctx->fillRect(Rect(r.minX(), r.minY(), 1, r.height()));
        }
        if (s.image) {
            const Rect ir = contentRect(ContentMode::Center, r, s.image->size());
            s.image->drawInContext(*ctx, ir);
        } else {
            Color c = on || style_ == SegmentedControlStyle::Bar ? Color::white() : Color::gray(0.3f);
            if (!s.enabled || !isEnabled())
                c = c.withAlpha(0.4f);
            ctx->setFillColor(c);
            gfx::drawText(
                *ctx, s.title,
                Rect(r.minX() + 4, std::round(r.midY() - font.lineHeight() / 2), r.width() - 8, font.lineHeight()),
                font, gfx::LineBreakMode::TailTruncation, gfx::TextAlignment::Center);
        }
    }
    ctx->restoreGState();
    ctx->setStrokeColor(Color::gray(0.55f));
    ctx->setLineWidth(1);
    ctx->beginPath();
    ctx->addPath(gfx::Path::roundedRect(b, radius));
    ctx->strokePath();
}

}  // namespace ui
