// The effect centre's crosshair over the picture.

#include "KestrovaViewController/KestrovaViewController.h"

#include <algorithm>
#include <cmath>

void KestrovaViewController::validateRealImageFrame()
{
    if (!m_iv->image()) {
        _realImageFrame = ui::Rect();
        return;
    }
    // The inner view carries the shadow's margin around the picture: the
    // picture is its frame narrowed to the image's proportions, on whole points.
    const ui::Rect inner = m_iv->convertRectToView(m_iv->image_view()->frame(), view().get());
    ui::Rect picture = ui::contentRect(ui::ContentMode::ScaleAspectFit, inner, m_iv->image()->size());
    picture.origin = {std::round(picture.origin.x), std::round(picture.origin.y)};
    _realImageFrame = picture;
}

void KestrovaViewController::validateCrosshair(const std::shared_ptr<PostProcess>& effect)
{
    validateRealImageFrame();
    ui::View::beginAnimations(std::string(kestrova_animation::kCrosshair));
    ui::View::setAnimationDuration(0.5);
    if (!effect || !effect->isCenterSupported() || !m_iv->image()) {
        m_crosshairImageView->setAlpha(0);
        ui::View::commitAnimations();
        return;
    }
    const gfx::Point centre = effect->effectCenter();
    const bool wasHidden = m_crosshairImageView->alpha() == 0;
    m_crosshairImageView->setAlpha(1);
    // A hidden crosshair fades in where it belongs instead of sliding there.
    if (wasHidden)
        ui::View::commitAnimations();
    const ui::Rect& picture = _realImageFrame;
    const ui::Float x = std::min<ui::Float>(centre.x, 1) * picture.size.width + picture.origin.x;
    const ui::Float y = std::min<ui::Float>(centre.y, 1) * picture.size.height + picture.origin.y;
    m_crosshairImageView->setCenter(ui::Point(std::round(x), std::round(y)));
    if (!wasHidden)
        ui::View::commitAnimations();
}

void KestrovaViewController::placeCrosshairClamped(ui::Point point)
{
    // Kept on the picture, so that the centre it gives stays within 0..1.
    const ui::Rect& picture = _realImageFrame;
    const auto onPicture = [](ui::Float v, ui::Float min, ui::Float max) {
        return std::clamp(std::round(v), std::ceil(min), std::max(std::ceil(min), std::floor(max)));
    };
    m_crosshairImageView->setCenter(ui::Point(onPicture(point.x, picture.minX(), picture.maxX()),
                                              onPicture(point.y, picture.minY(), picture.maxY())));
}
