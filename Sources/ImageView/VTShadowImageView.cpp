#include "ImageView/VTShadowImageView.h"

#include "graphics/ImageContext.h"

#include <algorithm>

namespace {

ui::Size sizeOf(const gfx::ImageRef& image) { return image ? image->size() : ui::Size{}; }

// How dark the shadow behind the picture is.
constexpr float kShadowAlpha = 0.5f;

}  // namespace

VTShadowImageView::VTShadowImageView(const ui::Rect& frame) : View(frame)
{
    setOpaque(false);
    setBackgroundColor(ui::Color::clear());
    // One point per image pixel whatever the screen: the transform enlarges it.
    setContentScaleFactor(1.0f);
}

void VTShadowImageView::setImage(const gfx::ImageRef& image)
{
    if (image == m_image)
        return;
    m_image = image;
    update_image_size(image, false);
}

void VTShadowImageView::setPreviewImage(const gfx::ImageRef& image)
{
    if (image == m_image)
        return;
    m_image = image;
    m_need_draw_shadow = false;
    setNeedsDisplayInRect(ui::Rect({0, 0}, m_image_size));
}

void VTShadowImageView::setShadow_offset(ui::Size offset)
{
    m_shadow_offset = offset;
    update_image_size(m_image, true);
}

void VTShadowImageView::setDisplay_shadow(bool on)
{
    m_display_shadow = on;
    update_image_size(m_image, true);
}

ui::Size VTShadowImageView::shadow_offset_to_pixels() const
{
    if (!m_display_shadow)
        return {};
    const gfx::Float side = std::min(m_image_size.width, m_image_size.height);
    return {m_shadow_offset.width / 100 * side, m_shadow_offset.height / 100 * side};
}

void VTShadowImageView::update_image_size(const gfx::ImageRef& image, bool force)
{
    const ui::Size size = sizeOf(image);
    if (!force && size == m_prev_image_size) {
        m_need_draw_shadow = false;
        setNeedsDisplayInRect(ui::Rect({0, 0}, m_image_size));
    } else {
        m_image_size = size;
        const ui::Size margin = shadow_offset_to_pixels();
        setBounds(
            ui::Rect(-margin.width, -margin.height, size.width + 2 * margin.width, size.height + 2 * margin.height));
        m_need_draw_shadow = true;
        setNeedsDisplay();
    }
    m_prev_image_size = size;
}

void VTShadowImageView::drawRect(const ui::Rect& /*rect*/)
{
    gfx::BitmapContext* context = gfx::currentContext();
    if (!context)
        return;
    const ui::Rect picture({0, 0}, m_image_size);
    const ui::Size margin = shadow_offset_to_pixels();
    if (m_need_draw_shadow && (margin.width > 0 || margin.height > 0)) {
        // The picture's silhouette, moved down and right by the margin.
        context->saveGState();
        context->setFillColor(ui::Color::black());
        context->setAlpha(kShadowAlpha);
        context->fillRect(picture.offsetBy(margin.width, margin.height));
        context->restoreGState();
    }
    if (m_image)
        m_image->drawInRect(picture);
}
