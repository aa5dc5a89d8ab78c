#include "SquareImageMaker/SquareView.h"

#include "graphics/ImageContext.h"

SquareView::SquareView(const ui::Rect& frame, const ui::Rect& squreRect) : ui::View(frame), squareRect_(squreRect)
{
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    setUserInteractionEnabled(false);
}

void SquareView::setSquareRect(const ui::Rect& rect)
{
    squareRect_ = rect;
    setNeedsDisplay();
}

void SquareView::drawRect(const ui::Rect& rect)
{
    gfx::BitmapContext* context = gfx::currentContext();
    if (!context)
        return;
    context->setFillColor(ui::Color::gray(0, 0.4f));
    context->fillRect(rect);
    // The clear blend punches the window out of the veil.
    context->setBlendMode(gfx::BlendMode::Clear);
    context->fillRect(squareRect_);
    context->setBlendMode(gfx::BlendMode::Normal);
    context->setStrokeColor(ui::Color::rgba(1, 1, 1, 1));
    context->setLineWidth(1);
    context->strokeRect(squareRect_);
}
