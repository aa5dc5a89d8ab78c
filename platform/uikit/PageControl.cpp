#include "uikit/PageControl.h"

#include "uikit/Touch.h"

#include "graphics/ImageContext.h"

#include <algorithm>

namespace ui {

PageControl::PageControl(const Rect& frame) : Control(frame)
{
    setOpaque(false);
    setBackgroundColor(Color::clear());
}

void PageControl::setNumberOfPages(int pages)
{
    numberOfPages_ = std::max(pages, 0);
    currentPage_ = std::clamp(currentPage_, 0, std::max(numberOfPages_ - 1, 0));
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page)
{
    currentPage_ = std::clamp(page, 0, std::max(numberOfPages_ - 1, 0));
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides)
{
    hidesForSinglePage_ = hides;
    setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(int pages) const
{
    const int n = std::max(pages, 0);
    return Size{n * kDotDiameter + std::max(n - 1, 0) * kDotSpacing, kDotDiameter};
}

void PageControl::endTrackingWithTouch(Touch* touch, const Event* event)
{
    if (!touch || !pointInside(touch->locationInView(this), event))
        return;
    const int step = touch->locationInView(this).x < bounds().midX() ? -1 : 1;
    const int page = std::clamp(currentPage_ + step, 0, std::max(numberOfPages_ - 1, 0));
    if (page == currentPage_)
        return;
    currentPage_ = page;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventValueChanged, event);
}

void PageControl::drawRect(const Rect&)
{
    gfx::BitmapContext* ctx = gfx::currentContext();
    if (!ctx || numberOfPages_ == 0 || (hidesForSinglePage_ && numberOfPages_ == 1))
        return;
    const Size row = sizeForNumberOfPages(numberOfPages_);
    Float x = bounds().midX() - row.width / 2;
    const Float y = bounds().midY() - kDotDiameter / 2;
    for (int page = 0; page < numberOfPages_; ++page) {
        ctx->setFillColor(page == currentPage_ ? Color::white() : Color::gray(1, 0.3f));
        ctx->fillEllipseInRect(Rect(x, y, kDotDiameter, kDotDiameter));
        x += kDotDiameter + kDotSpacing;
    }
}

}  // namespace ui
