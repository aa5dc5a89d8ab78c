// The raw touches of the picture: single taps toggle the toolbars while no
// tool is on, the crosshair follows a finger while an effect is tried, and
// everything else pans and zooms the picture, which springs back to its fit
// when a pinch leaves it smaller. A shake is announced to whoever listens.

#include "KestrovaViewController/KestrovaViewController.h"

#include "ImageEditorViewController/FilterPreviewVC.h"

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

#include <utility>

namespace {

// A single tap acts this long after the finger lifts, so that a second tap
// can make it a double tap instead.
constexpr double kSingleTapDelay = 0.2;
constexpr std::string_view kSingleTapCall = "handle_signle_tap";
constexpr ui::Float kDraggedCrosshairScale = 2;

}  // namespace

void KestrovaViewController::handle_signle_tap()
{
    // While a tool is on, its panel (Done, Crop, Apply, Cancel) is the way
    // out of it, and the photo is where the tool works: a click there, as
    // one that adjusts a crop frame, leaves the toolbars in place. Toolbars
    // that are somehow hidden still come back.
    if (m_tool != kToolNone && !m_root_toolbars_hidden)
        return;
    hide_show_toolbars();
}

bool KestrovaViewController::isOnPicture(const ui::TouchSet& touches) const
{
    const ui::Touch* touch = touches.anyObject();
    const ui::View* touched = touch ? touch->view() : nullptr;
    return touched && (touched == m_iv.get() || touched->superview() == m_iv.get());
}

void KestrovaViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)
{
    if (!isOnPicture(touches))
        return;
    m_touches_moved = false;
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, kSingleTapCall);
    if (cropTouchesBegan(event.allTouches()))
        return;
    if (!m_filter_preview_vc || event.allTouches().count() != 1)
        return;
    // The crosshair and half its size around it take the finger; a hidden
    // crosshair takes nothing.
    const ui::Touch& touch = *touches.anyObject();
    const ui::Point local = touch.locationInView(m_crosshairImageView.get());
    const ui::Size size = m_crosshairImageView->bounds().size;
    if (m_crosshairImageView->alpha() == 0 || local.x < -size.width / 2 || local.x >= 1.5f * size.width ||
        local.y < -size.height / 2 || local.y >= 1.5f * size.height)
        return;
    _crosshairDragged = true;
    validateRealImageFrame();
    ui::View::beginAnimations();
    placeCrosshairClamped(touch.locationInView(view().get()));
    m_crosshairImageView->setTransform(ui::AffineTransform::makeScale(kDraggedCrosshairScale, kDraggedCrosshairScale));
    ui::View::commitAnimations();
}

void KestrovaViewController::touchesMoved(const ui::TouchSet& touches, const ui::Event& /*event*/)
{
    if (!isOnPicture(touches))
        return;
    m_touches_moved = true;
    if (cropTouchesMoved(touches))
        return;
    // While an effect is tried, one finger moves the crosshair and nothing
    // moves the picture under the preview.
    if (m_filter_preview_vc) {
        if (_crosshairDragged && touches.count() == 1)
            placeCrosshairClamped(touches.anyObject()->locationInView(view().get()));
        return;
    }
    m_iv->touchesMoved(touches);
}

void KestrovaViewController::touchesEnded(const ui::TouchSet& touches, const ui::Event& /*event*/)
{
    if (!isOnPicture(touches))
        return;
    const int taps = touches.anyObject()->tapCount();
    if (taps == 2) {
        fnd::RunLoop::main().cancelPreviousPerformRequests(this, kSingleTapCall);
    } else if (!m_touches_moved) {
        fnd::RunLoop::main().performAfterDelay(
            kSingleTapDelay, weakSelf<KestrovaViewController>(),
            [](KestrovaViewController& c) { c.handle_signle_tap(); }, std::string(kSingleTapCall));
    }
    // The drag ends with the finger whatever happened meanwhile: a preview
    // closed under it must not leave the next touch dragging.
    const bool crosshairDragged = std::exchange(_crosshairDragged, false);
    if (cropTouchesEnded(touches))
        return;
    if (crosshairDragged) {
        ui::View::beginAnimations();
        m_crosshairImageView->setTransform(ui::AffineTransform::identity());
        ui::View::commitAnimations();
    }
    if (m_filter_preview_vc && crosshairDragged) {
        if (m_selected_pp) {
            const ui::Rect& picture = _realImageFrame;
            const ui::Point centre = m_crosshairImageView->center();
            m_selected_pp->setEffectCenter(gfx::Point((centre.x - picture.origin.x) / picture.size.width,
                                                      (centre.y - picture.origin.y) / picture.size.height));
        }
        on_filter_preview_param_did_change(*m_filter_preview_vc);
    }
    m_iv->touchesEnded(touches);
    // Smaller than its fit the photo would only shrink off-centre in an
    // area it no longer fills (the crop tool, above, zooms out on purpose).
    m_iv->springBackToFit();
}

void KestrovaViewController::touchesCancelled(const ui::TouchSet& /*touches*/, const ui::Event& /*event*/)
{
    // A pinch the system took away leaves no photo below its fit either.
    if (m_tool != kToolCrop)
        m_iv->springBackToFit();
    if (!_crosshairDragged)
        return;
    // A drag the system took away leaves the centre as it was: the
    // crosshair goes back to it at its normal size.
    _crosshairDragged = false;
    m_crosshairImageView->setTransform(ui::AffineTransform::identity());
    validateCrosshair(m_selected_pp);
}

void KestrovaViewController::motionEnded(ui::EventSubtype motion, const ui::Event& event)
{
    if (event.type() == ui::EventType::Motion && motion == ui::EventSubtype::MotionShake)
        fnd::NotificationCenter::defaultCenter().post(std::string(kKestrovaViewShakeEndedNotification),
                                                      static_cast<const void*>(this));
    ZoomViewController::motionEnded(motion, event);
}
