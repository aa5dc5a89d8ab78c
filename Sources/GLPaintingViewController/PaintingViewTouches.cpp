// Touch handling of the painting view: one finger paints, a finger held
// still paints a dot, two fingers (or the pan-and-zoom mode) pan and zoom,
// and a double tap refits the picture.

#include "GLPaintingViewController/PaintingView.h"

#include "uikit/Touch.h"

#include "foundation/RunLoop.h"

namespace {

// A pan or zoom happened in the current touch sequence: the remaining finger
// goes on panning until a new touch begins. Process-wide, as the painter is.
bool locked = false;

constexpr double kHoldForDot = 0.2;
constexpr std::string_view kOneTouchClick = "oneTouchClick:";

}  // namespace

gfx::Point PaintingView::flipped(gfx::Point p) const { return gfx::Point{p.x, bounds().size.height - p.y}; }

void PaintingView::strokeSegment(gfx::Point from, gfx::Point to)
{
    BeginLinesRender();
    renderLineFromPoint(from, to);
    EndLinesRender();
    somethingChanged_ = true;
}

void PaintingView::followWithDrawingAids(const ui::Touch& touch)
{
    const ui::Point inScreen = touch.locationInView(superview());
    if (inScreen.x > 0 && inScreen.x < kDrawingAreaWidth && inScreen.y > 0 && inScreen.y < kDrawingAreaHeight) {
        updateBrushOutletWithPoint(inScreen);
        checkDrawingPreviewPositionAfterTouchAtPoint(inScreen);
        updateDrawingPreviewFromPoint(touch.locationInView(this));
    } else {
        hideDrawingAids();
    }
}

void PaintingView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)
{
    const ui::TouchSet mine = event.touchesForView(this);
    const ui::Touch* touch = mine.empty() ? event.touchesForView(superview()).anyObject() : mine.anyObject();
    somethingChanged_ = false;
    firstTouch_ = true;
    if (touch)
        location_ = flipped(touch->locationInView(this));
    locked = false;
    if (touches.count() == 1) {
        auto& loop = fnd::RunLoop::main();
        loop.cancelPreviousPerformRequests(this, kOneTouchClick);
        loop.performAfterDelay<PaintingView>(
            kHoldForDot, weakSelf<PaintingView>(), [](PaintingView& view) { view.oneTouchClick(); },
            std::string(kOneTouchClick));
        followWithDrawingAids(*touches.anyObject());
    } else {
        hideDrawingAids();
    }
}

void PaintingView::touchesMoved(const ui::TouchSet& touches, const ui::Event& event)
{
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, kOneTouchClick);
    if (moveEnabled() || touches.count() == 2 || locked) {
        firstTouch_ = false;
        VTPanZoomView::touchesMoved(touches, event);
        locked = true;
        recalculateGLPoint();
        hideDrawingAids();
        return;
    }
    if (touches.count() != 1)
        return;
    const ui::Touch& touch = *touches.anyObject();
    if (firstTouch_) {
        // The first move stamps from where the finger came down.
        previousLocation_ = flipped(touch.previousLocationInView(this));
        firstTouch_ = false;
    } else {
        previousLocation_ = flipped(touch.previousLocationInView(this));
        location_ = flipped(touch.locationInView(this));
    }
    if (point(location_, bounds().size) || point(previousLocation_, bounds().size))
        strokeSegment(previousLocation_, location_);
    followWithDrawingAids(*touches.all().back());
}

void PaintingView::oneTouchClick()
{
    if (moveEnabled())
        return;
    if (point(location_, bounds().size) || point(previousLocation_, bounds().size)) {
        firstTouch_ = false;
        strokeSegment(location_, location_);
    }
}

void PaintingView::touchesEnded(const ui::TouchSet& touches, const ui::Event& /*event*/)
{
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, kOneTouchClick);
    for (const auto& touch : touches)
        if (touch->tapCount() == 2)
            fitGLViewToContainer();
    const bool panning = moveEnabled() || touches.count() == 2 || locked;
    // A tap shorter than the hold paints nothing.
    if (!panning && !firstTouch_ && somethingChanged_) {
        saveMaskToUndoWithAction("mask:");
        if (auto controller = controller_.lock()) {
            controller->validateUndoButton();
            controller->setRedoButtonEnabled(false);
        }
    }
    hideDrawingAids();
}

void PaintingView::touchesCancelled(const ui::TouchSet& /*touches*/, const ui::Event& /*event*/)
{
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, kOneTouchClick);
}

void PaintingView::placeAtFit()
{
    setTransform(gfx::AffineTransform::makeScale(zoomScale_, zoomScale_));
    setFrame(genFrame_);
}

void PaintingView::fitGLViewToContainerAnimated()
{
    ui::View::animate(0.3, [this] { placeAtFit(); });
}

void PaintingView::fitGLViewToContainer()
{
    placeAtFit();
    m_scale = zoomScale_;
    recalculateGLPoint();
    auto& loop = fnd::RunLoop::main();
    loop.performAfterDelay<PaintingView>(0, weakSelf<PaintingView>(), [](PaintingView& view) { view.refresh(); });
    loop.performAfterDelay<PaintingView>(kHoldForDot, weakSelf<PaintingView>(),
                                         [](PaintingView& view) { view._restoreMask(); });
}
