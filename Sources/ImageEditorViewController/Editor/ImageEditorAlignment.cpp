// The alignment tool (mode 3): a slider turns the picture against its value
// while the preview shades all but the largest upright rectangle that stays
// inside the turned picture; releasing the slider renders that rectangle.

#include "ImageEditorViewController/Editor/ImageEditorViewController.h"

#include "foundation/StringFormat.h"

#include <array>
#include <cmath>

namespace {

const gfx::Rect kAlignmentSliderFrame(0, 30, 320, 23);
constexpr float kAlignmentMaximumDegrees = 35;
// Each candidate rectangle is this many points narrower than the last, in proportion.
constexpr gfx::Float kAlignmentShrinkPoints = 10;

}  // namespace

void ImageEditorViewController::setup_alignment_mode(bool reset)
{
    if (reset) {
        // The canvas stands upright again, whatever the slider turned.
        remove_image_turns_from_canvas();
        m_canvas_rotation_angle = 0;
    }
    if (sld_alignment_angle)
        sld_alignment_angle->removeFromSuperview();
    // Zero first: the set-up's own value changes then turn nothing.
    m_alignment_prev_on_value_changed_value = 0;
    sld_alignment_angle = VTSlider::create(kAlignmentSliderFrame);
    tbr_alignment->addSubview(sld_alignment_angle);
    sld_alignment_angle->addTarget(this, &ImageEditorViewController::on_alignment_value_changed,
                                   ui::ControlEventValueChanged);
    sld_alignment_angle->addTarget(this, &ImageEditorViewController::on_alignment_touch_up_inside,
                                   ui::ControlEventTouchUpInside);
    sld_alignment_angle->setMinimumValue(-kAlignmentMaximumDegrees);
    sld_alignment_angle->setMaximumValue(kAlignmentMaximumDegrees);
    sld_alignment_angle->setValue(0);
    // No coloured fill: the slider's middle is the upright picture.
    sld_alignment_angle->setFilled_track_image(sld_alignment_angle->empty_track_image());
    sld_alignment_angle->setValue(0);
    lbl_alignment_angle->setText("0");

    if (alignment_crop_preview)
        alignment_crop_preview->removeFromSuperview();
    alignment_crop_preview = std::make_shared<AlignmentCropPreview>(view()->bounds());
    view()->insertSubviewAbove(alignment_crop_preview, img_canvas.get());
    alignment_crop_preview->setHidden(true);
}

void ImageEditorViewController::remove_image_turns_from_canvas()
{
    if (const ui::ViewRef& target = controlled_view())
        target->setTransform(target->transform().concat(m_image_at.inverted()));
    m_image_at = gfx::AffineTransform::identity();
}

void ImageEditorViewController::on_alignment_value_changed(ui::Control* /*sender*/)
{
    const float value = sld_alignment_angle->value();
    const float turn = -value - m_alignment_prev_on_value_changed_value;
    if (turn == 0)
        return;
    m_alignment_prev_on_value_changed_value = -value;
    lbl_alignment_angle->setText(fnd::format("%d", int(std::lround(value))));
    // A rendered straightening stands upright: the unstraightened picture
    // comes back turned by the whole angle, and every preview starts from it.
    if (img_canvas->image() != m_image) {
        const float angle = m_canvas_rotation_angle;
        rotate_canvas(angle / kPi * 180);
        m_canvas_rotation_angle = angle;
    }
    set_image(m_image, img_canvas, true);
    if (m_canvas_rotation_angle == 0)
        m_canvas_frame = img_canvas->frame();
    rotate_canvas(turn);
    alignment_crop_preview->setCrop_rect(
        find_max_inscribed_insetted_rect_of_rect(m_canvas_frame, m_canvas_rotation_angle));
    alignment_crop_preview->setHidden(false);
    btn_reset_tool->setEnabled(true);
    setHas_changed(true);
}

gfx::Rect ImageEditorViewController::find_max_inscribed_insetted_rect_of_rect(const gfx::Rect& rect, float angle)
{
    if (rect.isNull() || rect.width() <= kAlignmentShrinkPoints)
        return gfx::Rect::null();
    const gfx::Point centre(rect.midX(), rect.midY());
    const gfx::Float shrink = (rect.width() - kAlignmentShrinkPoints) / rect.width();
    const gfx::AffineTransform turn = gfx::AffineTransform::makeRotation(-angle);
    // The right and bottom edges count as outside.
    const auto inside = [&rect](gfx::Point p) {
        return p.x >= rect.minX() && p.x < rect.maxX() && p.y >= rect.minY() && p.y < rect.maxY();
    };
    gfx::Rect candidate = rect;
    while (candidate.width() > 1 && candidate.height() > 1) {
        const std::array<gfx::Point, 4> corners{
            gfx::Point(candidate.minX(), candidate.minY()), gfx::Point(candidate.maxX(), candidate.minY()),
            gfx::Point(candidate.maxX(), candidate.maxY()), gfx::Point(candidate.minX(), candidate.maxY())};
        bool fits = true;
        for (const gfx::Point& corner : corners) {
            const gfx::Point turned = turn.apply(gfx::Point(corner.x - centre.x, corner.y - centre.y));
            fits = fits && inside(gfx::Point(turned.x + centre.x, turned.y + centre.y));
        }
        if (fits)
            return candidate;
        const gfx::Size size(candidate.width() * shrink, candidate.height() * shrink);
        candidate = gfx::Rect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
    }
    return gfx::Rect::null();
}

void ImageEditorViewController::on_alignment_touch_up_inside(ui::Control* /*sender*/)
{
    if (!alignment_crop_preview || alignment_crop_preview->isHidden())
        return;
    const gfx::ImageRef& picture = img_canvas->image();
    const gfx::Rect kept = alignment_crop_preview->crop_rect();
    if (!picture || kept.isNull() || scale() <= 0)
        return;
    const gfx::Size size(std::round(kept.width() / scale()), std::round(kept.height() / scale()));
    // The middle of the picture as the screen shows it turned, at full resolution.
    const gfx::ImageRef straightened =
        imageWithTransform(*picture, gfx::AffineTransform::makeRotation(m_canvas_rotation_angle), size);
    if (!straightened)
        return;
    set_image(straightened, img_canvas, true);
    remove_image_turns_from_canvas();
    alignment_crop_preview->setHidden(true);
}
