#pragma once

#include "ImageEditorViewController/Canvas/CanvasDelegate.h"
#include "ImageEditorViewController/Canvas/FastSubimageImageHolder.h"
#include "ImageEditorViewController/Canvas/PainterTool.h"

#include "graphics/BitmapContext.h"
#include "graphics/Image.h"
#include "graphics/PreparedBitmap.h"
#include "uikit/View.h"

#include <memory>

// The image editor's painting surface: an offscreen bitmap of the view's own
// size (one pixel a point, whatever scale is asked for). A finger stroke
// stamps a square brush of radius `draw_radius`, shaped by `img_mask`, every
// radius along its path; a stamp copies the matching part of `cur_texture`
// (stretched over the whole canvas) into the bitmap, so that painting
// reveals that texture over `back_texture`. Rectangles are in the canvas's
// own coordinates, origin top left. Main thread only.
class Canvas : public ui::View {
public:
    explicit Canvas(const gfx::Rect& frame = gfx::Rect());

    void awakeFromNib() override;
    void drawRect(const gfx::Rect& rect) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    // The bitmap has one pixel a point, whatever is asked.
    void setContentScaleFactor(float scale);

    // Textures larger than 1600 x 1200 pixels are reduced to fit first.
    const gfx::ImageRef& cur_texture() const { return cur_texture_; }
    void setCur_texture(gfx::ImageRef texture);
    gfx::Size cur_texture_size() const { return cur_texture_size_; }
    void setCur_texture_size(gfx::Size size) { cur_texture_size_ = size; }
    const gfx::ImageRef& back_texture() const { return back_texture_; }
    // Also shows it again from scratch at the next display.
    void setBack_texture(gfx::ImageRef texture);
    const FastSubimageImageHolder& cur_texture_image_holder() const { return cur_texture_image_holder_; }
    void setCur_texture_image_holder(FastSubimageImageHolder holder) { cur_texture_image_holder_ = std::move(holder); }
    const FastSubimageImageHolder& back_texture_image_holder() const { return back_texture_image_holder_; }
    void setBack_texture_image_holder(FastSubimageImageHolder holder)
    {
        back_texture_image_holder_ = std::move(holder);
    }
    const gfx::ImageRef& img_mask() const { return img_mask_; }
    void setImg_mask(gfx::ImageRef mask);
    float draw_radius() const { return draw_radius_; }
    void setDraw_radius(float radius) { draw_radius_ = radius; }
    const std::shared_ptr<PainterTool>& cur_tool() const { return cur_tool_; }
    void setCur_tool(std::shared_ptr<PainterTool> tool) { cur_tool_ = std::move(tool); }
    std::shared_ptr<CanvasDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CanvasDelegate> delegate) { delegate_ = std::move(delegate); }
    bool did_painting_begin() const { return did_painting_begin_; }
    void setDid_painting_begin(bool begun) { did_painting_begin_ = begun; }

    // Paints the back texture over the whole bitmap: the painting is gone.
    void clear();
    // Replaces the picture by `image` stretched over the canvas (counts as
    // the first paint).
    void set_image(const gfx::ImageRef& image);
    // The picture as an image of the canvas's size, upright; null without a bitmap.
    gfx::ImageRef get_image() const;
    // Copies the part of `texture` (stretched over the whole canvas) under
    // `rect` into the bitmap, through the brush mask stretched over `rect`
    // when `use_brush`.
    void draw_with_texture(const gfx::ImageRef& texture, const gfx::Rect& rect, bool use_brush);
    // The tool's stamp over `rect`, through the brush mask.
    void draw_with_tool_in_rect(const gfx::Rect& rect);
    // Frees the bitmap and its memory (made again on the next size change).
    void release_offscreen_context();
    // Makes a new blank bitmap of the bounds' size.
    void reinitialize();

private:
    void stampAt(gfx::Point p);
    // Clips `context` to `rect` through the brush mask shown upright.
    void clipToBrush(gfx::BitmapContext& context, const gfx::Rect& rect) const;

    gfx::BitmapContextRef offscreen_context_;
    gfx::ImageRef cur_texture_;
    // The current texture upright, in the drawing engine's layout: a stamp
    // samples it without converting the whole texture each time.
    gfx::BitmapRef cur_texture_upright_;
    std::unique_ptr<gfx::PreparedBitmap> cur_texture_prepared_;
    FastSubimageImageHolder cur_texture_image_holder_;
    gfx::Size cur_texture_size_;
    gfx::ImageRef back_texture_;
    FastSubimageImageHolder back_texture_image_holder_;
    std::shared_ptr<PainterTool> cur_tool_;
    gfx::ImageRef img_mask_;
    gfx::BitmapRef img_mask_upright_;
    gfx::Point previous_touch_position_;
    bool need_interpolate_ = false;
    bool first_draw_ = true;
    // Canvas coordinates (y down) to the bitmap's y-up space.
    gfx::AffineTransform display_transform_;
    float draw_radius_ = 20;
    std::weak_ptr<CanvasDelegate> delegate_;
    bool did_painting_begin_ = false;
};
