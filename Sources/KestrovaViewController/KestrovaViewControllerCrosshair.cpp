// The effect centre's crosshair over the picture.

#include "KestrovaViewController/KestrovaViewController.h"

#include <algorithm>
#include <cmath>

namespace {

// Where the picture lies inside its fitted view: the view's frame narrowed
// to the image's proportions, centred.
ui::Rect realImageFrame(const ui::Rect& frame, gfx::Size image)
{
    if (image.width <= 0 || image.height <= 0 || frame.size.width <= 0)
        return frame;
    const ui::Float viewRatio = frame.size.height / frame.size.width;
    const ui::Float imageRatio = image.height / image.width;
    if (viewRatio > imageRatio) {
        const ui::Float h = frame.size.width * imageRatio;
        return ui::Rect(frame.origin.x, std::round(frame.origin.y + (frame.size.height - h) / 2), frame.size.width, h);
    }
    if (viewRatio < imageRatio) {
        const ui::Float w = frame.size.height / imageRatio;
        return ui::Rect(std::round(frame.origin.x + (frame.size.width - w) / 2), frame.origin.y, w, frame.size.height);
    }
    return frame;
}

}  // namespace

void KestrovaViewController::validateCrosshair(const std::shared_ptr<PostProcess>& effect)
{
    ui::View::beginAnimations(std::string(kestrova_animation::kCrosshair));
    ui::View::setAnimationDuration(0.5);
    if (!effect || !effect->isCenterSupported() || !m_iv->image()) {
        m_crosshairImageView->setAlpha(0);
        ui::View::commitAnimations();
        return;
    }
    const gfx::Point centre = effect->effectCenter();
    const ui::Rect inner = m_iv->image_view()->frame();
    const ui::Rect picture = realImageFrame(m_iv->convertRectToView(inner, view().get()), m_iv->image()->size());
    const bool wasHidden = m_crosshairImageView->alpha() == 0;
    m_crosshairImageView->setAlpha(1);
    // A hidden crosshair fades in where it belongs instead of sliding there.
    if (wasHidden)
        ui::View::commitAnimations();
    const ui::Float x = std::min<ui::Float>(centre.x, 1) * picture.size.width + picture.origin.x;
    const ui::Float y = std::min<ui::Float>(centre.y, 1) * picture.size.height + picture.origin.y;
    m_crosshairImageView->setCenter(ui::Point(std::round(x), std::round(y)));
    if (!wasHidden)
        ui::View::commitAnimations();
}
