// The rotate tool (mode 1): quarter turns and mirrors of the canvas view,
// collected in m_image_at and rendered only when the result is asked for.

#include "ImageEditorViewController/Editor/ImageEditorViewController.h"

void ImageEditorViewController::on_rotate_cw_touched()
{
    rotate_canvas(90);
    geometry_tool_changed();
}

void ImageEditorViewController::on_rotate_ccw_touched()
{
    rotate_canvas(-90);
    geometry_tool_changed();
}

void ImageEditorViewController::on_flip_x_touched() { mirror_canvas(-1, 1); }

void ImageEditorViewController::on_flip_y_touched() { mirror_canvas(1, -1); }

void ImageEditorViewController::mirror_canvas(float sx, float sy)
{
    m_image_at = m_image_at.scaledBy(sx, sy);
    if (const ui::ViewRef& target = controlled_view())
        target->setTransform(target->transform().scaledBy(sx, sy));
    geometry_tool_changed();
}

void ImageEditorViewController::geometry_tool_changed()
{
    setHas_changed(true);
    btn_reset_tool->setEnabled(true);
}

gfx::ImageRef ImageEditorViewController::get_rotate_result_image()
{
    const gfx::ImageRef& shown = img_canvas->image();
    if (!shown)
        return nullptr;
    // Four quarter turns leave float dust in the transform; snapped, the
    // result is the picture's own pixels.
    return imageWithTransform(*shown, snappedToQuarterTurns(m_image_at));
}
