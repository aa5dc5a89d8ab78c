#include "CropView/CropGeometry.h"

#include "uikit/AlertView.h"

#include "foundation/RunLoop.h"
#include "foundation/StringFormat.h"
#include "foundation/Value.h"

#include "graphics/ImageContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr const char* kDisplayGuidesSelector = "set_display_guides";

// Moves the turned box to the canvas's origin, or its far side onto the
// canvas's far edge when the box sticks out there.
double shift(double low, double high, double extent)
{
    if (high > extent)
        return -(high - extent);
    return low < 0 ? -low : 0;
}

ui::Point centreOf(const ui::Rect& r) { return ui::Point{r.midX(), r.midY()}; }

}  // namespace

// ---- the turned canvas

CropCanvas::CropCanvas(float frameDegrees, ui::Size image)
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

ui::Point CropCanvas::map(ui::Point p) const
{
    const ui::Point turned = turn.apply(p);
    return ui::Point{turned.x + offset.x, turned.y + offset.y};
}

ui::Rect CropCanvas::bitmapBounds() const { return ui::Rect(0, 0, float(width), float(std::ceil(height))); }

ui::Rect CropCanvas::roundedPart(const ui::Rect& onCanvas) const
{
    const ui::Rect rounded(std::round(onCanvas.origin.x), std::round(onCanvas.origin.y),
                           std::round(onCanvas.size.width), std::round(onCanvas.size.height));
    return rounded.intersection(bitmapBounds());
}

ui::Rect cropRectOnCanvas(CropView& frame, ui::View& canvasView, const CropCanvas& canvas)
{
    const ui::Rect viewBounds = canvasView.bounds();
    const ui::AffineTransform frameTurn = frame.transform();
    const ui::Rect rect = frame.crop_rect();

    const ui::Point centre = canvas.map(frame.convertPointToView(centreOf(rect), &canvasView));
    canvasView.setBounds(canvas.bounds());
    frame.setTransform(ui::AffineTransform::identity());
    const ui::Point placed = canvasView.convertPointToView(centre, &frame);
    frame.setCrop_rect(
        ui::Rect(placed.x - rect.size.width / 2, placed.y - rect.size.height / 2, rect.size.width, rect.size.height));
    const ui::Rect onCanvas = frame.convertRectToView(frame.crop_rect(), &canvasView);

    canvasView.setBounds(viewBounds);
    frame.setTransform(frameTurn);
    frame.setCrop_rect(rect);
    return onCanvas;
}

bool cropRectIntersectsCanvas(CropView& frame, ui::View& canvasView, const CropCanvas& canvas)
{
    return cropRectOnCanvas(frame, canvasView, canvas).intersects(canvas.bounds());
}

void showCropMissesImageAlert() { ui::AlertView::create("Can't crop", "No intersection with image", {}, "OK")->show(); }

gfx::ImageRef drawCanvasPart(const gfx::Image& image, const CropCanvas& canvas, const ui::Rect& part)
{
    if (!gfx::beginImageContext(part.size, false, 1))
        return nullptr;
    gfx::BitmapContext& context = *gfx::currentContext();
    context.fillRect(ui::Rect({0, 0}, part.size));
    context.translateCTM(canvas.offset.x - part.origin.x, canvas.offset.y - part.origin.y);
    context.concatCTM(canvas.turn);
    image.drawInRect(ui::Rect({0, 0}, image.size()));
    gfx::ImageRef result = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return result;
}

// ---- quarter turns and mirrors

gfx::ImageRef imageWithTransform(const gfx::Image& image, const ui::AffineTransform& transform)
{
    const ui::Size box = transform.apply(ui::Rect({0, 0}, image.size())).size;
    return imageWithTransform(image, transform, ui::Size{std::round(box.width), std::round(box.height)});
}

gfx::ImageRef imageWithTransform(const gfx::Image& image, const ui::AffineTransform& transform, ui::Size canvas)
{
    if (!gfx::beginImageContext(canvas, false, 1))
        return nullptr;
    gfx::BitmapContext& context = *gfx::currentContext();
    context.translateCTM(canvas.width / 2, canvas.height / 2);
    context.concatCTM(transform);
    // The picture's own place, about the canvas's centre, black under it.
    const ui::Size size = image.size();
    const ui::Rect place(-size.width / 2, -size.height / 2, size.width, size.height);
    context.fillRect(place);
    image.drawInRect(place);
    gfx::ImageRef result = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return result;
}

ui::AffineTransform snappedToQuarterTurns(const ui::AffineTransform& transform)
{
    // Float turns by 90 degrees leave entries like 1e-7 or 0.9999999.
    constexpr float kTolerance = 1e-4f;
    const auto snap = [](float v) {
        const float whole = std::round(v);
        return std::fabs(v - whole) < kTolerance ? whole : v;
    };
    ui::AffineTransform snapped = transform;
    snapped.a = snap(snapped.a);
    snapped.b = snap(snapped.b);
    snapped.c = snap(snapped.c);
    snapped.d = snap(snapped.d);
    snapped.tx = snap(snapped.tx);
    snapped.ty = snap(snapped.ty);
    return snapped;
}

// ---- the frame's steps

float nextCropTurnStep(float step) { return step == kCropCoarseTurnStep ? kCropFineTurnStep : kCropCoarseTurnStep; }

std::string cropTurnStepTitle(float step) { return fnd::format("%d°", int(std::lround(step))); }

int cropCornerAt(const CropView& frame, ui::Point point)
{
    const std::array<ui::Rect, 4> handles{frame.lt_corner_rect(), frame.rt_corner_rect(), frame.rb_corner_rect(),
                                          frame.lb_corner_rect()};
    for (int corner = 0; corner < 4; ++corner)
        if (handles[size_t(corner)].contains(point))
            return corner;
    return -1;
}

void moveCropCorner(CropView& frame, int corner, ui::Point point)
{
    switch (corner) {
    case CropView::LeftTop: frame.setLt_corner_pos(point); break;
    case CropView::RightTop: frame.setRt_corner_pos(point); break;
    case CropView::RightBottom: frame.setRb_corner_pos(point); break;
    case CropView::LeftBottom: frame.setLb_corner_pos(point); break;
    default: break;
    }
}

bool undoCropMoveLeavingView(CropView& frame, const ui::Rect& before, ui::View& screen)
{
    const ui::Point centre = frame.convertPointToView(centreOf(frame.crop_rect()), &screen);
    if (screen.bounds().contains(centre))
        return false;
    frame.setCrop_rect(before);
    return true;
}

void rotate_crop_view(const std::shared_ptr<CropView>& frame, float angleDegrees)
{
    if (!frame)
        return;
    const float radians = angleDegrees * std::numbers::pi_v<float> / 180;
    ui::View::animate(kCropFrameTurnSeconds,
                      [frame, radians] { frame->setTransform(ui::AffineTransform::makeRotation(radians)); });
    set_crop_view_needs_display_guides(frame, true);
    set_crop_view_needs_display_guides(frame, false);
}

void set_crop_view_needs_display_guides(const std::shared_ptr<CropView>& frame, bool on)
{
    if (!frame)
        return;
    fnd::RunLoop& loop = fnd::RunLoop::main();
    if (on) {
        loop.cancelPreviousPerformRequests(frame.get());
        frame->setDisplay_guides(true);
        return;
    }
    loop.performAfterDelay(
        kCropGuidesLingerSeconds, std::weak_ptr<CropView>(frame),
        [](CropView& view) { view.set_display_guides(fnd::Value(false)); }, kDisplayGuidesSelector);
}

void update_crop_view_anchor_point(CropView& frame, ui::Point dragBegin, ui::Point dragEnd)
{
    const ui::Rect rect = frame.crop_rect();
    const ui::Size size = frame.bounds().size;
    frame.layer().setAnchorPoint(ui::Point{rect.midX() / size.width, rect.midY() / size.height});
    const ui::Point centre = frame.center();
    frame.setCenter(ui::Point{centre.x + dragEnd.x - dragBegin.x, centre.y + dragEnd.y - dragBegin.y});
}
