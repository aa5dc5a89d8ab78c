// The rotate panel: quarter turns and mirrors of the whole working image,
// each one undo step.

#include "KestrovaViewController/KestrovaViewController.h"

#include "PostProcess/PostProcess.h"

#include "graphics/ImageContext.h"

#include <cmath>
#include <numbers>

namespace {

// A turn by whole degrees, exact for the quarter turns so that their pixels
// land on pixels.
ui::AffineTransform turnByDegrees(float degrees)
{
    const double radians = double(degrees) * std::numbers::pi / 180;
    double c = std::cos(radians), s = std::sin(radians);
    if (std::fmod(double(degrees), 90.0) == 0) {
        c = std::round(c);
        s = std::round(s);
    }
    return ui::AffineTransform{float(c), float(s), float(-s), float(c), 0, 0};
}

}  // namespace

void KestrovaViewController::on_rotate_cw_touched() { startGeometryOperation(&KestrovaViewController::rotateCW); }
void KestrovaViewController::on_rotate_ccw_touched() { startGeometryOperation(&KestrovaViewController::rotateCCW); }
void KestrovaViewController::on_flip_x_touched() { startGeometryOperation(&KestrovaViewController::continueFlipX); }
void KestrovaViewController::on_flip_y_touched() { startGeometryOperation(&KestrovaViewController::continueFlipY); }

void KestrovaViewController::rotateCW() { rotate_canvas(90); }
void KestrovaViewController::rotateCCW() { rotate_canvas(-90); }
void KestrovaViewController::continueFlipX() { mirrorImage(-1, 1); }
void KestrovaViewController::continueFlipY() { mirrorImage(1, -1); }

void KestrovaViewController::rotate_canvas(float degrees)
{
    PostProcess::global_clean();
    const ui::AffineTransform turn = turnByDegrees(degrees);
    if (gfx::ImageRef turned = imageWithTransform(turn)) {
        m_iv->setImage(turned, true, turn);
        installGeometryResult(turned);
    } else {
        showGeometryFailure();
    }
    hideWaiting();
}

void KestrovaViewController::mirrorImage(ui::Float sx, ui::Float sy)
{
    PostProcess::global_clean();
    if (gfx::ImageRef mirrored = imageWithTransform(ui::AffineTransform::makeScale(sx, sy))) {
        m_iv->setImage(mirrored, true);
        installGeometryResult(mirrored);
    } else {
        showGeometryFailure();
    }
    hideWaiting();
}

gfx::ImageRef KestrovaViewController::imageWithTransform(const ui::AffineTransform& transform)
{
    if (!m_selected_image)
        return nullptr;
    const ui::Size size = m_selected_image->size();
    const ui::Size box = transform.apply(ui::Rect({0, 0}, size)).size;
    const ui::Size canvas{std::round(box.width), std::round(box.height)};
    if (!gfx::beginImageContext(canvas, false, 1))
        return nullptr;
    gfx::BitmapContext& context = *gfx::currentContext();
    context.translateCTM(canvas.width / 2, canvas.height / 2);
    context.concatCTM(transform);
    // The picture's own place, about the canvas's centre, black under it.
    const ui::Rect place(-size.width / 2, -size.height / 2, size.width, size.height);
    context.fillRect(place);
    m_selected_image->drawInRect(place);
    gfx::ImageRef result = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return result;
}
