#include "uikit/ProgressView.h"

#include "graphics/ImageContext.h"
#include "graphics/Path.h"

#include <algorithm>
#include <cmath>

namespace ui {

ProgressView::ProgressView(ProgressViewStyle style) : View(Rect(0, 0, 150, 9)), style_(style)
{
    setOpaque(false);
    setBackgroundColor(Color::clear());
    setContentMode(ContentMode::Redraw);
}

ProgressView::ProgressView(const Rect& frame) : View(frame)
{
    setOpaque(false);
    setBackgroundColor(Color::clear());
    setContentMode(ContentMode::Redraw);
}

void ProgressView::setProgress(float p)
{
    if (std::isnan(p))
        return;
    p = std::clamp(p, 0.0f, 1.0f);
    if (p == progress_)
        return;
    progress_ = p;
    setNeedsDisplay();
}

void ProgressView::setProgressViewStyle(ProgressViewStyle s)
{
    style_ = s;
    setNeedsDisplay();
}

void ProgressView::setProgressTintColor(const Color& c)
{
    tint_ = c;
    setNeedsDisplay();
}

void ProgressView::setTrackTintColor(const Color& c)
{
    track_ = c;
    setNeedsDisplay();
}

void ProgressView::drawRect(const Rect&)
{
    gfx::BitmapContext* ctx = gfx::currentContext();
    if (!ctx)
        return;
    const Rect b = bounds();
    const Float radius = style_ == ProgressViewStyle::Default ? b.height() / 2 : 0;
    ctx->setFillColor(track_);
    ctx->beginPath();
    ctx->addPath(gfx::Path::roundedRect(b, radius));
    ctx->fillPath();
    const Float w = std::round(b.width() * progress_);
    if (w <= 0)
        return;
    ctx->setFillColor(tint_);
    ctx->beginPath();
    ctx->addPath(gfx::Path::roundedRect(Rect(b.origin.x, b.origin.y, w, b.height()), std::min(radius, w / 2)));
    ctx->fillPath();
}

}  // namespace ui
