// Applying the crop: the picture is turned back by the frame's angle onto a
// canvas of the turned picture's size, and the upright part under the frame
// becomes the working image. Also the start and the end every geometry
// operation (crop, quarter turn, mirror, resize) shares.

#include "KestrovaViewController/KestrovaViewController.h"

#include "CropView/CropView.h"

#include "PostProcess/PostProcess.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"

#include "graphics/ImageContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr ui::Point kFrameCentreAnchor{0.5f, 0.5f};

void showCantCrop() { ui::AlertView::create("Can't crop", "No intersection with image", {}, "OK")->show(); }

ui::Rect roundedRect(const ui::Rect& r)
{
    return ui::Rect(std::round(r.origin.x), std::round(r.origin.y), std::round(r.size.width),
                    std::round(r.size.height));
}

}  // namespace

// The working image turned back by the frame's angle: the turn T, and the
// canvas that holds the turned picture. The width is rounded and the height
// is not, as the frame's mapping expects; a bitmap of the canvas has
// ceil(height) rows.
struct KestrovaViewController::CropCanvas {
    ui::AffineTransform turn;
    ui::Point offset;
    double width = 0;
    double height = 0;

    CropCanvas(float frameDegrees, ui::Size image)
    {
        const double radians = -double(frameDegrees) * std::numbers::pi / 180;
        const double c = std::cos(radians), s = std::sin(radians);
        turn = ui::AffineTransform{float(c), float(s), float(-s), float(c), 0, 0};
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
        for (const auto& [x, y] :
             {std::pair<double, double>{image.width, 0}, {image.width, image.height}, {0, image.height}}) {
            const double tx = c * x - s * y, ty = s * x + c * y;
            minX = std::min(minX, tx);
            maxX = std::max(maxX, tx);
            minY = std::min(minY, ty);
            maxY = std::max(maxY, ty);
        }
        width = std::round(maxX - minX);
        height = maxY - minY;
        offset = ui::Point{float(shift(minX, maxX, width)), float(shift(minY, maxY, height))};
    }
    // Moves the turned box to the canvas's origin, or its far side onto the
    // canvas's far edge when the box sticks out there.
    static double shift(double low, double high, double extent)
    {
        if (high > extent)
            return -(high - extent);
        return low < 0 ? -low : 0;
    }
    ui::Point map(ui::Point p) const
    {
        const ui::Point turned = turn.apply(p);
        return ui::Point{turned.x + offset.x, turned.y + offset.y};
    }
    ui::Rect bitmapBounds() const { return ui::Rect(0, 0, float(width), float(std::ceil(height))); }
};

ui::Rect KestrovaViewController::cropRectOnCanvas(const CropCanvas& canvas)
{
    VTShadowImageView* inner = m_iv->image_view().get();
    const ui::Rect innerBounds = inner->bounds();
    const ui::AffineTransform frameTurn = m_crop_view->transform();
    const ui::Rect frame = m_crop_view->crop_rect();

    const ui::Point centre = canvas.map(m_crop_view->convertPointToView(ui::Point{frame.midX(), frame.midY()}, inner));
    inner->setBounds(ui::Rect(0, 0, float(canvas.width), float(canvas.height)));
    m_crop_view->setTransform(ui::AffineTransform::identity());
    const ui::Point placed = inner->convertPointToView(centre, m_crop_view.get());
    m_crop_view->setCrop_rect(ui::Rect(placed.x - frame.size.width / 2, placed.y - frame.size.height / 2,
                                       frame.size.width, frame.size.height));
    const ui::Rect onCanvas = m_crop_view->convertRectToView(m_crop_view->crop_rect(), inner);

    inner->setBounds(innerBounds);
    m_crop_view->setTransform(frameTurn);
    m_crop_view->setCrop_rect(frame);
    return onCanvas;
}

bool KestrovaViewController::is_crop_rect_intersects_image()
{
    if (!m_crop_view || !m_selected_image)
        return false;
    const CropCanvas canvas(m_crop_view_rotation_angle_, m_selected_image->size());
    return cropRectOnCanvas(canvas).intersects(ui::Rect(0, 0, float(canvas.width), float(canvas.height)));
}

void KestrovaViewController::on_crop_touched() { startGeometryOperation(&KestrovaViewController::continueCrop); }

void KestrovaViewController::continueCrop()
{
    if (!m_crop_view || !m_selected_image) {
        hideWaiting();
        return;
    }
    const CropCanvas canvas(m_crop_view_rotation_angle_, m_selected_image->size());
    const ui::Rect onCanvas = cropRectOnCanvas(canvas);
    // A frame that only grazes the canvas passes the test but rounds to
    // nothing: nothing to crop either.
    const ui::Rect part = roundedRect(onCanvas).intersection(canvas.bitmapBounds());
    if (!onCanvas.intersects(ui::Rect(0, 0, float(canvas.width), float(canvas.height))) || part.isNull() ||
        part.isEmpty()) {
        showCantCrop();
        hideWaiting();
        return;
    }
    PostProcess::global_clean();

    // Only the part under the frame is drawn: the same pixels the whole
    // canvas would have there, in a bitmap of the result's size.
    gfx::ImageRef result;
    if (gfx::beginImageContext(part.size, false, 1)) {
        gfx::BitmapContext& context = *gfx::currentContext();
        context.fillRect(ui::Rect({0, 0}, part.size));
        context.translateCTM(canvas.offset.x - part.origin.x, canvas.offset.y - part.origin.y);
        context.concatCTM(canvas.turn);
        m_selected_image->drawInRect(ui::Rect({0, 0}, m_selected_image->size()));
        result = gfx::imageFromCurrentImageContext();
        gfx::endImageContext();
    }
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
