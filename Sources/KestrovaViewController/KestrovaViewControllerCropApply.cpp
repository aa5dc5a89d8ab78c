// Applying the crop: the picture is turned back by the frame's angle onto a
// canvas of the turned picture's size, and the upright part under the frame
// becomes the working image. Also the start and the end every geometry
// operation (crop, quarter turn, mirror, resize) shares.

#include "KestrovaViewController/KestrovaViewController.h"

#include "CropView/CropGeometry.h"
#include "CropView/CropView.h"

#include "PostProcess/PostProcess.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"

namespace {

constexpr ui::Point kFrameCentreAnchor{0.5f, 0.5f};

}  // namespace

bool KestrovaViewController::is_crop_rect_intersects_image()
{
    if (!m_crop_view || !m_selected_image)
        return false;
    const CropCanvas canvas(m_crop_view_rotation_angle_, m_selected_image->size());
    return cropRectIntersectsCanvas(*m_crop_view, *m_iv->image_view(), canvas);
}

void KestrovaViewController::on_crop_touched() { startGeometryOperation(&KestrovaViewController::continueCrop); }

void KestrovaViewController::continueCrop()
{
    if (!m_crop_view || !m_selected_image) {
        hideWaiting();
        return;
    }
    const CropCanvas canvas(m_crop_view_rotation_angle_, m_selected_image->size());
    const ui::Rect onCanvas = cropRectOnCanvas(*m_crop_view, *m_iv->image_view(), canvas);
    // A frame that only grazes the canvas passes the test but rounds to
    // nothing: nothing to crop either.
    const ui::Rect part = canvas.roundedPart(onCanvas);
    if (!onCanvas.intersects(canvas.bounds()) || part.isNull() || part.isEmpty()) {
        showCropMissesImageAlert();
        hideWaiting();
        return;
    }
    PostProcess::global_clean();

    // Only the part under the frame is drawn: the same pixels the whole
    // canvas would have there, in a bitmap of the result's size.
    const gfx::ImageRef result = drawCanvasPart(*m_selected_image, canvas, part);
    if (!result) {
        showGeometryFailure();
        hideWaiting();
        return;
    }

    const float zoom = m_iv->scale();
    m_iv->setImage(result);
    installGeometryResult(result);
    m_iv->setScale(zoom);

    // The next frame lies exactly over the new picture, upright.
    m_crop_view_rotation_angle_ = 0;
    m_crop_view->setTransform(ui::AffineTransform::identity());
    m_crop_view->layer().setAnchorPoint(kFrameCentreAnchor);
    centreCropViewOnFitRect();
    const ui::Size bounds = m_crop_view->bounds().size;
    const ui::Size size = m_crop_view->crop_rect().size;
    m_crop_view->setCrop_rect(
        ui::Rect((bounds.width - size.width) / 2, (bounds.height - size.height) / 2, size.width, size.height));
    m_crop_view->setImage(result);
    retitleCropSize();
    hideWaiting();
}

// ---- what every geometry operation shares

void KestrovaViewController::startGeometryOperation(void (KestrovaViewController::*work)())
{
    _removeDrawingMask();
    // The operation empties the engine's buffers: no worker may still be in them.
    cancelGeneratingPreview();
    showWaitingWithBlockControls(true);
    // A turn later, so that the waiting view is drawn before the work holds
    // the main thread.
    fnd::RunLoop::main().performAfterDelay(
        0, weakSelf<KestrovaViewController>(), [work](KestrovaViewController& c) { (c.*work)(); },
        "geometry operation");
}

void KestrovaViewController::installGeometryResult(const gfx::ImageRef& result)
{
    setSelected_image(result);
    // The reduced copy was made from the picture that is gone.
    m_small_selected_image = nullptr;
    undo_save_image(result);
}

void KestrovaViewController::showGeometryFailure()
{
    ui::AlertView::create("", "Can't change this image.", {}, "OK")->show();
}
