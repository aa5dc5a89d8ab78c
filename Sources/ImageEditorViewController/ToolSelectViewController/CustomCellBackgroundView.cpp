#include "ImageEditorViewController/ToolSelectViewController/CustomCellBackgroundView.h"

#include "graphics/ImageContext.h"

namespace {

constexpr gfx::Float kCornerRadius = 10;

// Adds the closed outline of a cell at `position` inside `r` (sides one
// point in); false for an unknown position.
bool addOutline(gfx::BitmapContext& c, const gfx::Rect& r, int32_t position)
{
    const gfx::Float left = r.minX() + 1, right = r.maxX() - 1, midX = r.midX(), midY = r.midY();
    switch (position) {
    case CustomCellPositionTop:
        c.moveTo(left, r.maxY());
        c.addArcToPoint(left, r.minY() + 1, midX, r.minY() + 1, kCornerRadius);
        c.addArcToPoint(right, r.minY() + 1, right, r.maxY(), kCornerRadius);
        c.addLineTo(right, r.maxY());
        break;
    case CustomCellPositionMiddle:
        c.moveTo(left, r.minY());
        c.addLineTo(right, r.minY());
        c.addLineTo(right, r.maxY());
        c.addLineTo(left, r.maxY());
        break;
    case CustomCellPositionBottom:
        c.moveTo(left, r.minY());
        c.addArcToPoint(left, r.maxY() - 1, midX, r.maxY() - 1, kCornerRadius);
        c.addArcToPoint(right, r.maxY() - 1, right, r.minY(), kCornerRadius);
        c.addLineTo(right, r.minY());
        break;
    case CustomCellPositionSingle:
        c.moveTo(left, midY);
        c.addArcToPoint(left, r.minY() + 1, midX, r.minY() + 1, kCornerRadius);
        c.addArcToPoint(right, r.minY() + 1, right, midY, kCornerRadius);
        c.addArcToPoint(right, r.maxY() - 1, midX, r.maxY() - 1, kCornerRadius);
        c.addArcToPoint(left, r.maxY() - 1, left, midY, kCornerRadius);
        break;
    default: return false;
    }
    c.closePath();
    return true;
}

}  // namespace

CustomCellBackgroundView::CustomCellBackgroundView(const gfx::Rect& frame) : View(frame)
{
    setOpaque(false);
    setBackgroundColor(gfx::Color::clear());
}

void CustomCellBackgroundView::drawRect(const gfx::Rect& /*rect*/)
{
    gfx::BitmapContext* context = gfx::currentContext();
    if (!context)
        return;
    // The whole outline every time: a part redrawn alone still gets the
    // cell's shape, not one of the dirty rectangle's.
    const gfx::Rect r = bounds();
    context->saveGState();
    context->setLineWidth(2);
    context->setFillColor(fillColor_);
    context->setStrokeColor(borderColor_);
    if (addOutline(*context, r, position_)) {
        context->fillPath();
        addOutline(*context, r, position_);
        context->strokePath();
    }
    context->restoreGState();
}
