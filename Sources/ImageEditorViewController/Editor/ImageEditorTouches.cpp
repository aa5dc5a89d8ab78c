// The editor's touches, its turns with the device and its warning banner.

#include "ImageEditorViewController/Editor/ImageEditorViewController.h"

#include "uikit/Device.h"

#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

namespace {

constexpr double kSingleTapDelay = 0.3;
constexpr double kDragPreviewDelay = 0.8;
constexpr double kTurnSeconds = 0.3;
constexpr double kWarningFadeSeconds = 1;
constexpr double kWarningSeconds = 5;
constexpr const char* kToggleToolbarsCall = "toggle_toolbars";
constexpr const char* kDragPreviewCall = "preview_after_drag";

}  // namespace

void ImageEditorViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event& /*event*/)
{
    const ui::Touch& touch = *touches.all().front();
    // A second tap makes it a double tap: the single tap's toggle must not follow.
    if (touch.tapCount() >= 2)
        fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    if (touch.tapCount() == 1)
        m_touch_has_moved = false;
    crop_touches_began(touches);
}

void ImageEditorViewController::touchesMoved(const ui::TouchSet& touches, const ui::Event& event)
{
    if (touches.count() == 1)
        m_touch_has_moved = true;
    if (!crop_touches_moved(touches))
        ZoomViewController::touchesMoved(touches, event);
}

void ImageEditorViewController::touchesEnded(const ui::TouchSet& touches, const ui::Event& /*event*/)
{
    if (image_adjuster_ && image_adjuster_->is_background_thread_active()) {
        image_adjuster_->cancel_background_thread();
        // The stopped run reports nothing, so nothing else would take the
        // waiting view down and the toolbars would stay out of reach.
        stop_waiting();
    }
    if (m_mode == kModeCrop) {
        crop_touches_ended();
        return;
    }
    const ui::Touch& touch = *touches.all().front();
    auto& loop = fnd::RunLoop::main();
    if (m_touch_has_moved) {
        if (comparing_preview_enabled_ && touch.tapCount() < 2 && image_adjuster_ &&
            image_adjuster_->settings_have_changed()) {
            loop.cancelPreviousPerformRequests(this, kDragPreviewCall);
            loop.performAfterDelay(
                kDragPreviewDelay, weakSelf<ImageEditorViewController>(),
                [](ImageEditorViewController& editor) { editor.preview_after_drag(); }, kDragPreviewCall);
        }
    } else if (touch.tapCount() == 1) {
        loop.performAfterDelay(
            kSingleTapDelay, weakSelf<ImageEditorViewController>(),
            [](ImageEditorViewController& editor) { editor.toggle_toolbars(); }, kToggleToolbarsCall);
    } else if (touch.tapCount() == 2 && zooms_on_double_tap(m_mode) && controlled_view()) {
        fit_view(*controlled_view());
        center_canvas(controlled_view());
    }
}

void ImageEditorViewController::preview_after_drag()
{
    if (image_adjuster_)
        image_adjuster_->adjust_image_begin(false);
}

// ---- turning with the device

bool ImageEditorViewController::canvas_follows_device() const
{
    return follows_orientation(m_mode) && fnd::UserDefaults::standard().boolForKey(kAutorotateCanvasKey) &&
        ui::isLandscape(ui::Device::currentDevice().orientation());
}

void ImageEditorViewController::orientationChanged()
{
    const int orientation = int(ui::Device::currentDevice().orientation());
    if (orientation == m_prev_orientation || orientation < 1 || orientation > 4)
        return;
    m_prev_orientation = orientation;
    if (!fnd::UserDefaults::standard().boolForKey(kAutorotateCanvasKey) || !follows_orientation(m_mode))
        return;
    // Portrait, upside down, landscape left, landscape right.
    static constexpr float kTurns[] = {0, 180, 90, -90};
    const float current = m_canvas_rotation_angle / kPi * 180;
    rotate_canvas(kTurns[orientation - 1] - current, false);
    const ui::ViewRef& target = controlled_view();
    if (target == img_canvas)
        set_image(img_canvas->image(), img_canvas, true);
    else if (target == canvas)
        set_image(canvas->back_texture(), canvas, true);
}

void ImageEditorViewController::rotate_canvas(float degrees, bool recorded)
{
    const float radians = degrees / 180 * kPi;
    m_canvas_rotation_angle += radians;
    if (recorded)
        m_image_at = m_image_at.rotatedBy(radians);
    ui::ViewRef target = controlled_view();
    if (!target)
        return;
    ui::View::animate(kTurnSeconds,
                      [target, radians] { target->setTransform(target->transform().rotatedBy(radians)); });
}

// ---- the warning banner

void ImageEditorViewController::display_warning()
{
    gfx::Rect frame = warning_view->frame();
    frame.origin = gfx::Point(0, main_toolbar->frame().maxY());
    warning_view->setFrame(frame);
    warning_view->setAlpha(0);
    view()->addSubview(warning_view);
    ui::View::animate(kWarningFadeSeconds, [this] { warning_view->setAlpha(1); });
    fnd::RunLoop::main().performAfterDelay(
        kWarningSeconds, weakSelf<ImageEditorViewController>(),
        [](ImageEditorViewController& editor) { editor.hide_warning(); }, kHideWarningAnimation);
}

void ImageEditorViewController::hide_warning()
{
    run_named_animation(kHideWarningAnimation, kWarningFadeSeconds, ui::ViewAnimationCurve::EaseInOut,
                        [this] { warning_view->setAlpha(0); });
}
