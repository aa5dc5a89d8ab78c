// The rotate panel: quarter turns and mirrors of the whole working image,
// each one undo step.

#include "KestrovaViewController/KestrovaViewController.h"

#include "PostProcess/PostProcess.h"

#include "CropView/CropGeometry.h"

#include <numbers>

namespace {

// A turn by whole degrees, exact for the quarter turns so that their pixels
// land on pixels.
ui::AffineTransform turnByDegrees(float degrees)
{
    return snappedToQuarterTurns(ui::AffineTransform::makeRotation(degrees * std::numbers::pi_v<float> / 180));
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
    return m_selected_image ? ::imageWithTransform(*m_selected_image, transform) : nullptr;
}
