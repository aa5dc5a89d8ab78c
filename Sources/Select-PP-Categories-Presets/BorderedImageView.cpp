#include "Select-PP-Categories-Presets/BorderedImageView.h"

#include "graphics/BitmapContext.h"
#include "graphics/ImageContext.h"

#include <numbers>

namespace {

// The image's aspect fitted into `bounds`, centred.
ui::Rect fittedRect(ui::Size image, const ui::Rect& bounds)
{
    const ui::Float a = image.width / image.height;
    const ui::Float b = bounds.width() / bounds.height();
    ui::Size fitted = bounds.size;
    if (a > b)
        fitted = {bounds.width(), bounds.width() / a};
    else if (a < b)
        fitted = {bounds.height() * a, bounds.height()};
    return ui::Rect(bounds.minX() + (bounds.width() - fitted.width) / 2,
                    bounds.minY() + (bounds.height() - fitted.height) / 2, fitted.width, fitted.height);
}

void addRoundedRect(gfx::BitmapContext& context, const ui::Rect& r, ui::Float radius)
{
    constexpr ui::Float pi = std::numbers::pi_v<ui::Float>;
    context.beginPath();
    context.moveTo(r.minX() + radius, r.minY());
    context.addArc(r.maxX() - radius, r.minY() + radius, radius, -pi / 2, 0, false);
    context.addArc(r.maxX() - radius, r.maxY() - radius, radius, 0, pi / 2, false);
    context.addArc(r.minX() + radius, r.maxY() - radius, radius, pi / 2, pi, false);
    context.addArc(r.minX() + radius, r.minY() + radius, radius, pi, 3 * pi / 2, false);
    context.closePath();
}

}  // namespace

void BorderedImageView::setImage(gfx::ImageRef image)
{
    m_image = std::move(image);
    setNeedsDisplay();
}

void BorderedImageView::setColorR(float r, float g, float b, float a)
{
    m_c_r = r;
    m_c_g = g;
    m_c_b = b;
    m_c_a = a;
    setNeedsDisplay();
}

void BorderedImageView::drawRect(const ui::Rect& rect)
{
    gfx::BitmapContext* context = gfx::currentContext();
    if (!context || !m_image || m_image->size().width <= 0 || m_image->size().height <= 0 || rect.height() <= 0)
        return;
    const ui::Rect fitted = fittedRect(m_image->size(), rect);
    if (m_no_frame) {
        m_image->drawInRect(fitted);
        return;
    }
    // The border is stroked on the clipped outline, so its outer half is cut
    // away and the picture's corners outside the rounded shape stay clear.
    context->saveGState();
    addRoundedRect(*context, fitted, kCornerRadius);
    context->clip();
    m_image->drawInRect(fitted);
    addRoundedRect(*context, fitted, kCornerRadius);
    context->setStrokeColor(borderColor());
    context->setLineWidth(kBorderWidth);
    context->strokePath();
    context->restoreGState();
}
