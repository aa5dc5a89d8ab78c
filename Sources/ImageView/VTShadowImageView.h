#pragma once

#include "uikit/View.h"

#include "graphics/Image.h"

// Draws one image at its own pixel size (one point per pixel), optionally with
// a drop shadow around it. Its owner enlarges it only through its transform,
// so the full working image costs one bitmap of its own size whatever the zoom.
class VTShadowImageView : public ui::View {
public:
    explicit VTShadowImageView(const ui::Rect& frame = ui::Rect());

    const gfx::ImageRef& image() const { return m_image; }
    // Shows the image at its size; an image of the previous one's size only
    // redraws, it is not laid out again.
    void setImage(const gfx::ImageRef& image);
    // Draws a picture stretched over the current image's place, keeping the
    // size (a reduced preview covers the full image exactly).
    void setPreviewImage(const gfx::ImageRef& image);

    // Percent of the image's shorter side, per axis.
    ui::Size shadow_offset() const { return m_shadow_offset; }
    void setShadow_offset(ui::Size offset);
    bool display_shadow() const { return m_display_shadow; }
    void setDisplay_shadow(bool on);
    ui::Size image_size() const { return m_image_size; }
    void setImage_size(ui::Size size) { m_image_size = size; }
    // True when the next drawing paints the shadow too.
    bool need_draw_shadow() const { return m_need_draw_shadow; }

    // The shadow margin in points: zero while the shadow is off.
    ui::Size shadow_offset_to_pixels() const;
    // Lays the view out for the image: bounds of its size plus the margin on
    // every side. Without force, an image of the previous size keeps the
    // layout and only its rectangle is redrawn.
    void update_image_size(const gfx::ImageRef& image, bool force);

    void drawRect(const ui::Rect& rect) override;

private:
    gfx::ImageRef m_image;
    ui::Size m_shadow_offset;
    ui::Size m_image_size;
    ui::Size m_prev_image_size;
    bool m_need_draw_shadow = false;
    bool m_display_shadow = false;
};
