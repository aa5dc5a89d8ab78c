// The crop tool (mode 2): the main screen's crop frame over the editor's
// canvas, its turns, proportion presets and drags, and the crop itself, which
// cuts the part under the frame out of the picture turned against it.

#include "ImageEditorViewController/Editor/ImageEditorViewController.h"

namespace {

// Larger than the screen, so that a turned frame still darkens all of it.
constexpr gfx::Float kCropOverlaySide = 852;
constexpr gfx::Point kCentreAnchor{0.5f, 0.5f};
constexpr double kProportionsFadeSeconds = 0.5;

gfx::Point centreOf(const gfx::Rect& r) { return gfx::Point{r.midX(), r.midY()}; }

// `size` centred in `bounds`.
gfx::Rect centredIn(const gfx::Size& bounds, const gfx::Size& size)
{
    return gfx::Rect(bounds.width / 2 - size.width / 2, bounds.height / 2 - size.height / 2, size.width, size.height);
}

}  // namespace

// ---- set-up and reset

void ImageEditorViewController::setup_crop_mode()
{
    if (crop_view)
        crop_view->removeFromSuperview();
    crop_view = std::make_shared<CropView>(gfx::Rect(0, 0, kCropOverlaySide, kCropOverlaySide));
    view()->insertSubviewAbove(crop_view, img_canvas.get());
    crop_view->setImage(m_image);
    const gfx::Rect screen = view()->bounds();
    crop_view->setCenter(centreOf(screen));
    crop_view->setCrop_rect(centredIn(crop_view->bounds().size, gfx::Size(screen.width() / 2, screen.height() / 2)));
    crop_view->layer().setAnchorPoint(kCentreAnchor);
    crop_view->setProportions_constrain(crop_view->proportions_constrain());
    crop_view->setScale(scale());
    btn_apply->setEnabled(true);
}

void ImageEditorViewController::reset_crop_mode()
{
    setImage(m_image);
    // The frame turns back upright where it is.
    rotate_crop_view(-m_crop_view_rotation_angle);
}

// ---- the frame's turns

void ImageEditorViewController::on_crop_rotate_left_touched()
{
    rotate_crop_view(-crop_rotate_degree_step);
    btn_reset_tool->setEnabled(true);
}

void ImageEditorViewController::on_crop_rotate_right_touched()
{
    rotate_crop_view(crop_rotate_degree_step);
    btn_reset_tool->setEnabled(true);
}

void ImageEditorViewController::on_crop_rotate_degree_touched()
{
    setCrop_rotate_degree_step(nextCropTurnStep(crop_rotate_degree_step));
}

void ImageEditorViewController::setCrop_rotate_degree_step(float step)
{
    crop_rotate_degree_step = step;
    btn_rotate_degree->setTitle(cropTurnStepTitle(step));
}

void ImageEditorViewController::rotate_crop_view(float degrees)
{
    if (!crop_view)
        return;
    m_crop_view_rotation_angle += degrees;
    ::rotate_crop_view(crop_view, m_crop_view_rotation_angle);
}

void ImageEditorViewController::set_crop_view_needs_display_guides(bool on)
{
    ::set_crop_view_needs_display_guides(crop_view, on);
}

void ImageEditorViewController::update_crop_view_anchor_point()
{
    if (crop_view)
        ::update_crop_view_anchor_point(*crop_view, m_crop_rect_pos_drag_begin, m_crop_rect_pos_drag_end);
}

// ---- the proportion presets

void ImageEditorViewController::on_crop_proportions_touched()
{
    view_crop_proportions->setAlpha(0);
    view()->addSubview(view_crop_proportions);
    ui::View::animate(kProportionsFadeSeconds, [panel = view_crop_proportions] { panel->setAlpha(1); });
}

void ImageEditorViewController::on_crop_proportions_cancel_touched()
{
    run_named_animation(kCropCancelAnimation, kProportionsFadeSeconds, ui::ViewAnimationCurve::EaseInOut,
                        [this] { view_crop_proportions->setAlpha(0); });
}

void ImageEditorViewController::choose_crop_proportions(int preset, const char* image_name)
{
    if (crop_view)
        crop_view->setProportions_constrain(preset);
    btn_crop_proportions->setImage(gfx::Image::named(image_name));
    on_crop_proportions_cancel_touched();
}

void ImageEditorViewController::on_crop_proportions_free_touched() { choose_crop_proportions(0, "FreeResize.png"); }
void ImageEditorViewController::on_crop_proportions_1x1_touched() { choose_crop_proportions(1, "1x1.png"); }
void ImageEditorViewController::on_crop_proportions_2x3_touched() { choose_crop_proportions(2, "2x3.png"); }
void ImageEditorViewController::on_crop_proportions_3x2_touched() { choose_crop_proportions(3, "3x2.png"); }
void ImageEditorViewController::on_crop_proportions_3x4_touched() { choose_crop_proportions(4, "3x4.png"); }
void ImageEditorViewController::on_crop_proportions_4x3_touched() { choose_crop_proportions(5, "4x3.png"); }
void ImageEditorViewController::on_crop_proportions_9x16_touched() { choose_crop_proportions(6, "9x16.png"); }
void ImageEditorViewController::on_crop_proportions_16x9_touched() { choose_crop_proportions(7, "16x9.png"); }
void ImageEditorViewController::on_crop_proportions_image_size_touched()
{
    choose_crop_proportions(CropView::kImageSizePreset, "ImageProportions.png");
}

// ---- dragging the frame

void ImageEditorViewController::setCrop_drag_corner_idx(int32_t index)
{
    crop_drag_corner_idx = index;
    if (crop_view)
        crop_view->setZoomed_corner_idx(index);
}

bool ImageEditorViewController::crop_touches_began(const ui::TouchSet& touches)
{
    if (m_mode != kModeCrop || !crop_view || touches.count() != 1)
        return false;
    const gfx::Rect rect = crop_view->crop_rect();
    m_crop_rect_pos_drag_begin = crop_view->convertPointToView(centreOf(rect), view().get());
    const gfx::Point p = touches.anyObject()->locationInView(crop_view.get());
    setCrop_drag_corner_idx(cropCornerAt(*crop_view, p));
    if (crop_drag_corner_idx == -1 && !rect.contains(p))
        return false;
    m_is_crop_drag_began = true;
    set_crop_view_needs_display_guides(true);
    return true;
}

bool ImageEditorViewController::crop_touches_moved(const ui::TouchSet& touches)
{
    if (m_mode != kModeCrop || !crop_view || !m_is_crop_drag_began || touches.count() != 1)
        return false;
    const ui::Touch& touch = *touches.anyObject();
    const gfx::Point p = touch.locationInView(crop_view.get());
    const gfx::Point q = touch.previousLocationInView(crop_view.get());
    const gfx::Rect before = crop_view->crop_rect();
    if (crop_drag_corner_idx != -1)
        moveCropCorner(*crop_view, crop_drag_corner_idx, p);
    else if (before.contains(q))
        crop_view->setCrop_rect(before.offsetBy(p.x - q.x, p.y - q.y));
    undoCropMoveLeavingView(*crop_view, before, *view());
    return true;
}

void ImageEditorViewController::crop_touches_ended()
{
    if (crop_view && m_is_crop_drag_began) {
        m_crop_rect_pos_drag_end = crop_view->convertPointToView(centreOf(crop_view->crop_rect()), view().get());
        update_crop_view_anchor_point();
        set_crop_view_needs_display_guides(false);
    }
    m_is_crop_drag_began = false;
    setCrop_drag_corner_idx(-1);
}

// ---- the crop

std::optional<CropCanvas> ImageEditorViewController::crop_canvas() const
{
    const gfx::ImageRef& picture = img_canvas->image();
    if (!crop_view || !picture)
        return std::nullopt;
    return CropCanvas(m_crop_view_rotation_angle,
                      gfx::Size(gfx::Float(picture->pixelWidth()), gfx::Float(picture->pixelHeight())));
}

bool ImageEditorViewController::is_crop_rect_intersects_image()
{
    const std::optional<CropCanvas> turned = crop_canvas();
    return turned && cropRectIntersectsCanvas(*crop_view, *img_canvas, *turned);
}

void ImageEditorViewController::on_crop_touched()
{
    const std::optional<CropCanvas> turned = crop_canvas();
    const gfx::Rect onCanvas = turned ? cropRectOnCanvas(*crop_view, *img_canvas, *turned) : gfx::Rect::null();
    // A frame that only grazes the picture rounds to nothing: nothing to cut either.
    const gfx::Rect part = turned ? turned->roundedPart(onCanvas) : gfx::Rect::null();
    if (!turned || !onCanvas.intersects(turned->bounds()) || part.isNull() || part.isEmpty()) {
        showCropMissesImageAlert();
        return;
    }
    const gfx::ImageRef cut = drawCanvasPart(*img_canvas->image(), *turned, part);
    if (!cut) {
        ui::AlertView::create("", "Can't change this image.", {}, "OK")->show();
        return;
    }
    const float zoom = scale();
    set_image(cut, img_canvas, false);
    setScale(zoom);

    // The frame back at rest: upright, its rectangle centred in it, over
    // the middle of the screen.
    crop_view->setTransform(gfx::AffineTransform::identity());
    crop_view->setCrop_rect(centredIn(crop_view->bounds().size, crop_view->crop_rect().size));
    crop_view->layer().setAnchorPoint(kCentreAnchor);
    crop_view->setCenter(centreOf(view()->bounds()));

    btn_reset_tool->setEnabled(true);
    m_crop_view_rotation_angle = 0;
    m_last_crop_rect = crop_view->crop_rect();
    setHas_changed(true);
}

bool ImageEditorViewController::ask_perform_crop()
{
    if (m_mode != kModeCrop || !crop_view || crop_view->crop_rect() == m_last_crop_rect ||
        !is_crop_rect_intersects_image())
        return false;
    alert_perform_crop = ui::AlertView::create("", "Perform crop?", weakSelf<ui::AlertViewDelegate>(), "No", {"Yes"});
    alert_perform_crop->show();
    return true;
}
