// The effect centre's crosshair over the picture.

#include "KestrovaViewController/KestrovaViewController.h"

#include <algorithm>
#include <cmath>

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
    // Where the picture lies inside its fitted view, on whole points.
    ui::Rect picture = ui::contentRect(ui::ContentMode::ScaleAspectFit, m_iv->convertRectToView(inner, view().get()),
                                       m_iv->image()->size());
    picture.origin = {std::round(picture.origin.x), std::round(picture.origin.y)};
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
