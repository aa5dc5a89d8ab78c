// The crop frame under the fingers: one finger drags the frame or one of its
// corners (or pans the picture under it), two pinch the picture; the frame
// never covers more than the working maximum of image pixels and its centre
// never leaves the screen.

#include "KestrovaViewController/KestrovaViewController.h"

#include "CropView/CropGeometry.h"
#include "CropView/CropView.h"

namespace {

ui::Point centreOf(const ui::Rect& r) { return ui::Point{r.midX(), r.midY()}; }

// Holds one side of a dragged rectangle at `limit` when it grew beyond it,
// with the edge opposite the dragged corner where it was before the move
// (`draggedAtFarEnd`: the corner is at the side's far end). False when the
// side is within the limit.
bool holdSideAtLimit(ui::Float& origin, ui::Float& length, ui::Float originBefore, ui::Float lengthBefore,
                     ui::Float limit, bool draggedAtFarEnd)
{
    if (length <= limit)
        return false;
    length = limit;
    if (limit >= lengthBefore)
        origin = draggedAtFarEnd ? originBefore : originBefore - (limit - lengthBefore);
    return true;
}

}  // namespace

bool KestrovaViewController::cropTouchesBegan(const ui::TouchSet& touches)
{
    if (m_tool != kToolCrop || !m_crop_view)
        return false;
    if (touches.count() != 1)
        return true;
    const ui::Rect rect = m_crop_view->crop_rect();
    m_crop_rect_pos_drag_begin = m_crop_view->convertPointToView(centreOf(rect), view().get());
    const ui::Point p = touches.anyObject()->locationInView(m_crop_view.get());
    crop_drag_corner_idx = cropCornerAt(*m_crop_view, p);
    if (crop_drag_corner_idx == -1 && !rect.contains(p))
        return true;
    m_is_crop_drag_began = true;
    set_crop_view_needs_display_guides(true);
    return true;
}

bool KestrovaViewController::cropTouchesMoved(const ui::TouchSet& touches)
{
    if (m_tool != kToolCrop || !m_crop_view)
        return false;
    if (touches.count() == 2) {
        m_iv->touchesMoved(touches);
        limitCropZoom();
        return true;
    }
    if (touches.count() != 1 || !m_is_crop_drag_began) {
        m_iv->touchesMoved(touches);
        return true;
    }
    const ui::Touch& touch = *touches.anyObject();
    const ui::Point p = touch.locationInView(m_crop_view.get());
    const ui::Point q = touch.previousLocationInView(m_crop_view.get());
    const ui::Rect before = m_crop_view->crop_rect();
    if (crop_drag_corner_idx != -1)
        moveCropCorner(*m_crop_view, crop_drag_corner_idx, p);
    else if (before.contains(q))
        m_crop_view->setCrop_rect(before.offsetBy(p.x - q.x, p.y - q.y));
    else
        m_iv->touchesMoved(touches);
    if (crop_drag_corner_idx != -1) {
        clampCropCornerDrag(before);
        retitleCropSize();
    }
    undoCropMoveLeavingView(*m_crop_view, before, *view());
    return true;
}

void KestrovaViewController::limitCropZoom()
{
    const ui::Size frame = m_crop_view->crop_rect().size;
    const float s = m_crop_view->scale(), maximum = float(get_max_resolution());
    if (frame.height / s > maximum)
        m_iv->setScale(frame.height / maximum);
    else if (frame.width / s > maximum)
        m_iv->setScale(frame.width / maximum);
}

void KestrovaViewController::clampCropCornerDrag(const ui::Rect& before)
{
    const float limit = float(get_max_resolution()) * m_crop_view->scale();
    const int corner = crop_drag_corner_idx;
    ui::Rect rect = m_crop_view->crop_rect();
    const bool bottomCorner = corner == CropView::RightBottom || corner == CropView::LeftBottom;
    const bool rightCorner = corner == CropView::RightTop || corner == CropView::RightBottom;
    const bool tall =
        holdSideAtLimit(rect.origin.y, rect.size.height, before.origin.y, before.size.height, limit, bottomCorner);
    const bool wide =
        holdSideAtLimit(rect.origin.x, rect.size.width, before.origin.x, before.size.width, limit, rightCorner);
    if (tall || wide)
        m_crop_view->setCrop_rect(rect);
}

bool KestrovaViewController::cropTouchesEnded(const ui::TouchSet& touches)
{
    if (m_tool != kToolCrop || !m_crop_view)
        return false;
    if (m_is_crop_drag_began) {
        m_crop_rect_pos_drag_end = m_crop_view->convertPointToView(centreOf(m_crop_view->crop_rect()), view().get());
        update_crop_view_anchor_point();
        set_crop_view_needs_display_guides(false);
    }
    m_is_crop_drag_began = false;
    crop_drag_corner_idx = -1;
    m_iv->touchesEnded(touches);
    const ui::Touch* touch = touches.anyObject();
    if (touch && touch->tapCount() == 2)
        placeCropFrameInitially();
    return true;
}
