// Running a tool on the image: the adjusters' previews and full-size runs,
// Apply and Reset, the progress overlay, the waiting view and the paint mode.

#include "ImageEditorViewController/Editor/ImageEditorViewController.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/Application.h"
#include "uikit/ViewBuilders.h"
#include "uikit/Window.h"

#include <cmath>
#include <cstdio>

namespace {

const gfx::Rect kProgressOverlayFrame(0, 0, 320, 480);
constexpr float kProgressOverlayAlpha = 0.6f;
constexpr double kProgressFadeSeconds = 0.35;
constexpr const char* kProgressPanelImageName = "progress_mini_back.png";

// Where the progress overlay goes: the key window, else the first window.
ui::Window* progress_host() { return ui::Application::sharedApplication().keyOrFirstWindow(); }

}  // namespace

// ---- adjusters

void ImageEditorViewController::set_image_adjuster(std::shared_ptr<ImageAdjuster> adjuster)
{
    image_adjuster_ = std::move(adjuster);
    image_adjuster_->setDelegate(weakSelf<ImageAdjusterDelegate>());
    image_adjuster_->setImage(m_image_preview);
    image_adjuster_->setMain_image(m_image);
    setCur_toolbar(image_adjuster_->view());
    // The reset hands the full image back, which shows it fitted; the
    // adjuster then holds the full image only while an apply runs.
    image_adjuster_->reset();
    image_adjuster_->setMain_image(nullptr);
    image_adjuster_->initial_setup();
}

void ImageEditorViewController::image_adjuster_did_begin_adjust(ImageAdjuster& adjuster, bool is_long)
{
    if (&adjuster != image_adjuster_.get())
        return;
    // Only holds touches back; a long run also shows the spinner.
    view()->addSubview(waiting_view);
    for (const ui::ViewRef& subview : waiting_view->subviews())
        subview->setHidden(true);
    if (is_long)
        show_waiting();
}

void ImageEditorViewController::image_adjuster_did_end_adjust(ImageAdjuster& adjuster,
                                                              const gfx::ImageRef& result_image, bool is_main)
{
    if (&adjuster != image_adjuster_.get())
        return;
    if (adjuster.has_changed()) {
        btn_apply->setEnabled(true);
        setHas_changed(true);
        btn_reset_tool->setEnabled(true);
    }
    show_adjuster_result(result_image, is_main);
    if (is_main && comparing_preview_enabled_) {
        comparing_view->setHidden(true);
        setAllow_scale_change(true);
    }
    if (m_is_applying_changes) {
        m_is_applying_changes = false;
        hide_progress();
    }
    stop_waiting();
    run_pending_continuations();
}

void ImageEditorViewController::show_adjuster_result(const gfx::ImageRef& result, bool fit)
{
    if (!result)
        return;
    const gfx::ImageRef& shown = img_canvas->image();
    const int old_width = shown ? int(shown->pixelWidth()) : 0;
    set_image(result, img_canvas, fit);
    // A preview of another width would change the picture's size on screen.
    if (!fit && old_width && int(result->pixelWidth()) != old_width) {
        const float ratio = float(old_width) / float(result->pixelWidth());
        setScale_max(scale_max() * ratio);
        setScale(scale() * ratio);
    }
}

bool ImageEditorViewController::run_pending_continuations()
{
    bool ran = false;
    if (m_need_continue_tool_touched) {
        continue_tool_touched();
        ran = true;
    }
    // The save sheet's commands that waited for the apply.
    return run_pending_exports() || ran;
}

void ImageEditorViewController::image_adjuster_main_image_adjust_did_begin(ImageAdjuster& adjuster)
{
    if (&adjuster != image_adjuster_.get())
        return;
    prg_background_adjustment->setProgress(0);
    prg_background_adjustment->setHidden(false);
}

void ImageEditorViewController::on_main_image_percent_complete(float fraction)
{
    if (!prg_applying_progress_)
        return;
    prg_applying_progress_->setProgress(fraction);
    char status[16];
    std::snprintf(status, sizeof status, "%d%%", int(prg_applying_progress_->progress() * 100));
    lbl_applying_progress_->setText(status);
}

void ImageEditorViewController::image_adjuster_main_image_adjust_did_end(ImageAdjuster& adjuster,
                                                                         const gfx::ImageRef& result)
{
    if (&adjuster != image_adjuster_.get())
        return;
    prg_background_adjustment->setHidden(true);
    show_adjuster_result(result, false);
    if (comparing_preview_enabled_) {
        comparing_view->setHidden(true);
        setAllow_scale_change(true);
        fit_view(*img_canvas);
    }
    hide_progress();
    // An apply that something waited for (the tool picker) goes on with it;
    // one started by Apply or Done ends the editing.
    if (!run_pending_continuations())
        on_done_touched();
}

// ---- Apply and Reset

void ImageEditorViewController::on_apply_touched() { continue_apply_touched(false); }

void ImageEditorViewController::continue_apply_touched(bool stop_waiting_first)
{
    if (stop_waiting_first)
        stop_waiting();
    m_is_applying_changes = true;
    if (m_mode != kModeCrop)
        btn_apply->setEnabled(false);
    if (image_adjuster_) {
        ui::ViewRef overlay = createProgressView();
        if (ui::Window* host = progress_host()) {
            overlay->setAlpha(0);
            host->addSubview(overlay);
            run_named_animation(kProgressStartAnimation, kProgressFadeSeconds, ui::ViewAnimationCurve::EaseInOut,
                                [&overlay] { overlay->setAlpha(1); });
        }
        image_adjuster_->setMain_image(m_image);
        image_adjuster_->adjust_main_image();
    }
    if (m_mode == kModeCrop)
        on_crop_touched();
    if (m_mode == kModePaint) {
        canvas->setDid_painting_begin(false);
        setImage(canvas->get_image());
        btn_reset_tool->setEnabled(false);
    }
}

void ImageEditorViewController::on_reset_tool_touched()
{
    // The rotate tool's turns leave the canvas first: the set-up would
    // otherwise turn it back by them a second time.
    if (m_mode == kModeRotate) {
        remove_image_turns_from_canvas();
        m_canvas_rotation_angle = 0;
    }
    if (image_adjuster_)
        continue_reset_tool(false);
    else
        mode_init(true);
    btn_reset_tool->setEnabled(false);
    if (m_mode != kModeCrop)
        btn_apply->setEnabled(false);
    if (m_mode == kModeCrop) {
        reset_crop_mode();
    } else if (m_mode == kModePaint) {
        set_image(m_image, controlled_view(), false);
    }
}

void ImageEditorViewController::continue_reset_tool(bool stop_waiting_first)
{
    if (stop_waiting_first)
        stop_waiting();
    image_adjuster_->setMain_image(m_image);
    image_adjuster_->reset();
    image_adjuster_->setMain_image(nullptr);
}

// ---- the progress overlay

ui::ViewRef ImageEditorViewController::createProgressView()
{
    if (alert_applying_changes_)
        alert_applying_changes_->removeFromSuperview();
    auto overlay = std::make_shared<ui::View>(kProgressOverlayFrame);
    overlay->setBackgroundColor(gfx::Color::black().withAlpha(kProgressOverlayAlpha));

    const gfx::ImageRef back = gfx::Image::named(kProgressPanelImageName);
    const gfx::Size size = back ? back->size() : gfx::Size(280, 130);
    const gfx::Point centre(kProgressOverlayFrame.midX(), kProgressOverlayFrame.midY());
    auto panel = std::make_shared<ui::View>(gfx::Rect(std::round(centre.x - size.width / 2),
                                                      std::round(centre.y - size.height / 2), size.width, size.height));
    panel->setBackgroundColor(gfx::Color::clear());
    panel->addSubview(ui::makeImageView(gfx::Rect(0, 0, size.width, size.height), back));
    auto title = ui::makeLabel(gfx::Rect(9, 16, size.width - 18, 20), "Applying Changes...",
                               gfx::Font::named("Helvetica-Bold", 18), gfx::Color::white(), ui::TextAlignment::Center);
    title->setNumberOfLines(1);
    panel->addSubview(title);
    lbl_applying_progress_ = ui::makeLabel(gfx::Rect(9, 56, size.width - 50, 20), "Preparing...",
                                           gfx::Font::named("Helvetica", 14), gfx::Color::white());
    panel->addSubview(lbl_applying_progress_);
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
    const gfx::Size spin = spinner->frame().size;
    spinner->setFrame(gfx::Rect(size.width - 14 - spin.width, 56, spin.width, spin.height));
    spinner->startAnimating();
    panel->addSubview(spinner);
    prg_applying_progress_ = std::make_shared<ui::ProgressView>(gfx::Rect(9, 88, size.width - 24, 25));
    prg_applying_progress_->setProgress(0);
    panel->addSubview(prg_applying_progress_);
    overlay->addSubview(panel);
    alert_applying_changes_ = overlay;
    return overlay;
}

void ImageEditorViewController::hide_progress()
{
    // The overlay waits for a write of the working image to end.
    if (!m_is_main_image_saved || !alert_applying_changes_)
        return;
    run_named_animation(kProgressFinishAnimation, kProgressFadeSeconds, ui::ViewAnimationCurve::EaseInOut,
                        [this] { alert_applying_changes_->setAlpha(0); });
}

void ImageEditorViewController::finish_hiding_progress()
{
    prg_applying_progress_ = nullptr;
    lbl_applying_progress_ = nullptr;
    if (alert_applying_changes_) {
        alert_applying_changes_->removeFromSuperview();
        alert_applying_changes_ = nullptr;
    }
}

// ---- the waiting view

void ImageEditorViewController::show_waiting()
{
    if (alert_applying_changes_)
        return;
    for (const ui::ViewRef& subview : waiting_view->subviews())
        subview->setHidden(false);
}

void ImageEditorViewController::stop_waiting() { waiting_view->removeFromSuperview(); }

// ---- the paint mode

void ImageEditorViewController::setup_paint_mode()
{
    setControlled_view(nullptr);
    ZoomViewController::setScale(1);
    img_canvas->setImage(nullptr);
    setCur_toolbar(tbr_paint);
    setControlled_view(canvas);
    image_paint_ = m_image;
    canvas->setCur_texture(image_paint_);
    canvas->setImg_mask(gfx::Image::named(kBrushMaskImageName));
    canvas->setUserInteractionEnabled(true);
    seg_paint_mode->setSelectedSegmentIndex(0);
    seg_paint_texture->setSelectedSegmentIndex(0);
    set_image(m_image, canvas, true);
    stop_waiting();
}

void ImageEditorViewController::on_paint_mode_value_changed(ui::Control* /*sender*/)
{
    // Painting, or the finger pans and pinches the canvas like the photo.
    const bool painting = seg_paint_mode->selectedSegmentIndex() == 0;
    canvas->setUserInteractionEnabled(painting);
    if (painting)
        canvas->setDraw_radius(kBrushRadius / scale());
}

void ImageEditorViewController::on_paint_texture_value_changed(ui::Control* /*sender*/)
{
    canvas->setCur_texture(seg_paint_texture->selectedSegmentIndex() == 0 ? image_paint_ : m_image);
    seg_paint_mode->setSelectedSegmentIndex(0);
    on_paint_mode_value_changed(seg_paint_mode.get());
}

void ImageEditorViewController::canvas_painting_did_begin(Canvas& /*canvas*/)
{
    btn_apply->setEnabled(true);
    btn_reset_tool->setEnabled(true);
    setHas_changed(true);
}
