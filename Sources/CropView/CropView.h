#pragma once

#include "uikit/Label.h"
#include "uikit/View.h"

#include "foundation/Value.h"

#include "graphics/Image.h"

#include <memory>
#include <string>

// The overlay of the crop tool: everything outside the crop rectangle
// darkened, a frame with thirds guides and a centre dot, four corner handles
// and a yellow label giving the rectangle's size in image pixels. It keeps
// the rectangle, its corners and the proportion preset, and holds the minimum
// size and the preset's aspect when a corner moves; the owner does the
// hit-testing and the dragging (the view takes no touches).
class CropView : public ui::View {
public:
    // Corner indices, in drawing order.
    enum Corner { LeftTop = 0, RightTop = 1, RightBottom = 2, LeftBottom = 3 };
    // The proportion presets: 0 is free, 8 the image's own proportions.
    static constexpr int kPresetCount = 9;
    static constexpr int kImageSizePreset = 8;

    explicit CropView(const ui::Rect& frame = ui::Rect());

    ui::Rect crop_rect() const { return m_crop_rect; }
    // Stores the rectangle, recomputes the corners and redraws.
    void setCrop_rect(const ui::Rect& rect);

    int proportions_constrain() const { return m_proportions_constrain; }
    // Chooses a preset (0-8; others are ignored) and, unless it is the free
    // one, gives the rectangle the preset's aspect about its centre with its
    // area kept.
    void setProportions_constrain(int preset);
    const std::string& proportions_constrain_text() const { return m_proportions_constrain_text; }
    // x: aspect width, y: aspect height.
    ui::Point proportions_constrain_aspect() const { return m_proportions_constrain_aspect; }

    // Moving a corner keeps the opposite one fixed; a proposed size under
    // the minimum on either side changes nothing.
    ui::Point lt_corner_pos() const { return m_lt_corner_pos; }
    void setLt_corner_pos(ui::Point p);
    ui::Point rt_corner_pos() const { return m_rt_corner_pos; }
    void setRt_corner_pos(ui::Point p);
    ui::Point rb_corner_pos() const { return m_rb_corner_pos; }
    void setRb_corner_pos(ui::Point p);
    ui::Point lb_corner_pos() const { return m_lb_corner_pos; }
    void setLb_corner_pos(ui::Point p);

    // The handles' hit rectangles: corner_size centred on each corner.
    ui::Size corner_size() const { return m_corner_size; }
    ui::Rect lt_corner_rect() const { return cornerRect(m_lt_corner_pos); }
    ui::Rect rt_corner_rect() const { return cornerRect(m_rt_corner_pos); }
    ui::Rect rb_corner_rect() const { return cornerRect(m_rb_corner_pos); }
    ui::Rect lb_corner_rect() const { return cornerRect(m_lb_corner_pos); }

    bool display_guides() const { return m_display_guides; }
    void setDisplay_guides(bool on);
    // The same for a delayed call, whose argument is a boxed boolean.
    void set_display_guides(const fnd::Value& on);

    int zoomed_corner_idx() const { return m_zoomed_corner_idx; }
    // The handle drawn at full size (-1: none).
    void setZoomed_corner_idx(int index);

    // The image whose pixel size the "Image Size" preset takes.
    const gfx::ImageRef& image() const { return m_image; }
    void setImage(const gfx::ImageRef& image) { m_image = image; }

    // Points per image pixel of the picture under the overlay.
    float scale() const { return m_scale; }
    void setScale(float scale);
    bool need_to_draw_text() const { return m_need_to_draw_text; }
    void setNeed_to_draw_text(bool on);
    // The size label, once made.
    const std::shared_ptr<ui::Label>& size_label() const { return m_size_label; }

    // The rectangle in image pixels, rounded to whole numbers.
    ui::Size cropViewResolutionSize() const;
    // The same as "<width>x<height>".
    std::string cropResolutionText() const;

    // Redraws the whole visible overlay (the view is larger than the screen
    // and may be turned).
    void set_needs_redraw();

    ui::AffineTransform crop_rect_rotation() const { return m_crop_rect_rotation; }
    void setCrop_rect_rotation(const ui::AffineTransform& rotation);
    // The rotation applied about the rectangle's centre.
    ui::AffineTransform crop_rect_transform() const;

    void drawRect(const ui::Rect& rect) override;

private:
    ui::Rect cornerRect(ui::Point corner) const;
    // Sets the rectangle a corner move proposes, with the opposite corner
    // fixed: `grow` gives the sign in which each side grows from it.
    void moveCorner(ui::Point fixed, ui::Point moved, ui::Point grow);
    // The preset's aspect width / height, or 0 when it has none.
    double aspectRatio() const;
    void refreshSizeLabel();

    ui::Rect m_crop_rect;
    ui::AffineTransform m_crop_rect_rotation;
    ui::Size m_corner_size{40, 40};
    ui::Point m_lt_corner_pos, m_rt_corner_pos, m_rb_corner_pos, m_lb_corner_pos;
    int m_proportions_constrain = 0;
    std::string m_proportions_constrain_text;
    ui::Point m_proportions_constrain_aspect;
    bool m_display_guides = false;
    int m_zoomed_corner_idx = -1;
    gfx::ImageRef m_image;
    float m_scale = 1;
    bool m_need_to_draw_text = true;
    std::shared_ptr<ui::Label> m_size_label;
};
