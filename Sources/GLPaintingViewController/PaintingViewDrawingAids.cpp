// The brush outline and the drawing preview of the painting view: the finger
// hides the spot it paints, so a ring follows it and a corner panel shows the
// picture around it.

#include "GLPaintingViewController/PaintingView.h"

#include "GLPaintingViewController/Shared/DrawingPreviewWindow.h"
#include "OptionsViewController/OptionsKeys.h"

#include "gles/FramebufferFunctions.h"

#include "graphics/BitmapContext.h"

#include "foundation/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace {

// The width of the drawing area, the part of the screen left of the tools.
constexpr float kDrawingAreaWidth = 816;

bool option(std::string_view key) { return fnd::UserDefaults::standard().boolForKey(key); }

}  // namespace

void PaintingView::hideDrawingAids()
{
    auto delegate = delegate_.lock();
    if (!delegate)
        return;
    for (const ui::ViewRef& view : {ui::ViewRef(delegate->brushOutletView()), delegate->drawPreviewBaseView(),
                                    ui::ViewRef(delegate->drawPreviewBrush())})
        if (view)
            view->setHidden(true);
}

// Shows a ring (the outline, or the preview's marker) centred on p: only
// with the outline option, and not while panning and zooming.
static void showRing(const std::shared_ptr<ui::ImageView>& ring, gfx::Point p, bool panning)
{
    if (!ring || !option(OptionsViewControllerShowBrushOutlineKey) || panning)
        return;
    ring->setHidden(false);
    ring->setCenter(p);
}

void PaintingView::updateBrushOutletWithPoint(gfx::Point p)
{
    if (auto delegate = delegate_.lock())
        showRing(delegate->brushOutletView(), p, moveEnabled());
}

void PaintingView::checkDrawingPreviewPositionAfterTouchAtPoint(gfx::Point p)
{
    auto delegate = delegate_.lock();
    auto panel = delegate ? delegate->drawPreviewBaseView() : nullptr;
    if (!panel)
        return;
    ui::Rect frame = panel->frame();
    if (p.x < frame.size.width && p.y < frame.size.height && !isPreviewMovedRight_) {
        frame.origin.x = kDrawingAreaWidth - frame.size.width;
        isPreviewMovedRight_ = true;
    } else if (p.x > kDrawingAreaWidth - frame.size.width && p.y < frame.size.height && isPreviewMovedRight_) {
        frame.origin.x = 0;
        isPreviewMovedRight_ = false;
    } else {
        return;
    }
    panel->setFrame(frame);
}

void PaintingView::updateDrawingPreviewFromPoint(gfx::Point q)
{
    auto delegate = delegate_.lock();
    if (!delegate || !option(OptionsViewControllerShowDrawingPreviewKey) || moveEnabled())
        return;
    auto panel = delegate->drawPreviewBaseView();
    auto preview = delegate->drawPreview();
    if (!panel || !preview)
        return;
    panel->setHidden(false);
    const float z = scale(), s = float(_deviceScaleFactor);
    const gfx::Size previewSize = preview->frame().size;
    const gfx::Size picture = bounds().size;
    const auto window = drawingPreviewWindow(float(q.x), float(q.y), z, float(previewSize.width),
                                             float(previewSize.height), float(picture.width), float(picture.height));
    gfx::Point marker{window.markerX, window.markerY};
    if (!(window.width > picture.width && window.height > picture.height)) {
        const gfx::Size zoomed = frame().size;
        gfx::Point at{0, 0};
        if (previewSize.width > zoomed.width) {
            at.x = (previewSize.width - zoomed.width) / 2;
            marker.x =
                std::clamp(q.x + at.x, (previewSize.width - zoomed.width) / 2, (previewSize.width + zoomed.width) / 2);
        }
        if (zoomed.height < previewSize.height) {
            at.y = (zoomed.height - previewSize.height) / 2;
            marker.y += at.y;
        }
        const PixelBox box{int(std::lround(window.x * s)), int(std::lround(window.y * s)),
                           int(std::lround(window.width * s)), int(std::lround(window.height * s))};
        if (makeCurrent()) {
            gles::fbo().bindFramebuffer(GL_FRAMEBUFFER_OES, viewFramebuffer_);
            preview->setImage(previewPicture(box, previewSize, at));
        }
    }
    updateBrushPositionInDrawingPreviewWithPoint(marker);
}

gfx::ImageRef PaintingView::previewPicture(const PixelBox& window, gfx::Size previewSize, gfx::Point at)
{
    const int w = std::max(1, int(std::lround(previewSize.width))),
              h = std::max(1, int(std::lround(previewSize.height)));
    auto context = gfx::BitmapContext::create(w, h, gfx::AlphaInfo::PremultipliedFirst);
    if (!context.ok() || window.width <= 0 || window.height <= 0)
        return nullptr;
    auto& cg = **context;
    // Zoomed far out the window reaches past the framebuffer, whose pixels
    // there are undefined: those parts show the screen's background.
    const ui::View* screen = superview();
    cg.setFillColor(screen ? screen->backgroundColor() : gfx::Color::gray(0));
    cg.fillRect(gfx::Rect(0, 0, w, h));
    const PixelBox existing = clampToFramebuffer(window, drawableWidth(), drawableHeight());
    if (existing.width > 0) {
        const auto pixels =
            glToUIImage(existing.width, existing.height, gfx::Point{gfx::Float(existing.x), gfx::Float(existing.y)});
        // The whole window fills the preview; the part read keeps its place in it.
        const double kx = double(previewSize.width) / window.width, ky = double(previewSize.height) / window.height;
        const gfx::Rect target(at.x + (existing.x - window.x) * kx, -at.y + (existing.y - window.y) * ky,
                               existing.width * kx, existing.height * ky);
        if (pixels)
            cg.drawImage(target, *pixels->bitmap());
    }
    return gfx::Image::make(cg.makeImage());
}

void PaintingView::updateBrushPositionInDrawingPreviewWithPoint(gfx::Point c)
{
    if (auto delegate = delegate_.lock())
        showRing(delegate->drawPreviewBrush(), c, moveEnabled());
}
