// Applying the previewed effect at full size behind the progress overlay,
// and installing its result with a history entry and an undo snapshot.

#include "KestrovaViewController/KestrovaViewController.h"

#include "Controls/ProgressBox.h"
#include "GLPaintingViewController/Shared/MaskFiles.h"
#include "ImageEditorViewController/FilterPreviewVC.h"
#include "ImageEditorViewController/SuperFilterPreviewVC.h"
#include "PostProcess/PostProcesses/PP_SuperFilter.h"
#include "Select-PP-Categories-Presets/CustomPresetsManager.h"

#include "uikit/ImageView.h"
#include "uikit/ProgressView.h"
#include "uikit/ViewBuilders.h"

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr ui::Float kOverlayWidth = 1024;
constexpr ui::Float kOverlayHeight = 768;
constexpr double kOverlayFadeDuration = 0.35;
// The facts line changes at most this often, and not near the end of a run.
constexpr double kFactInterval = 12;
constexpr float kLastFactProgress = 0.85f;
constexpr std::string_view kFactPrefix = "Amazing Fact:\n\n";
// The box with the facts holds the title, progress and bar rows, the facts
// label (ending at y 240) and the cancel button under it: its plate is drawn
// at least this large, whatever the size of the plate's image.
const ui::Size kFactsBoxLeastSize(320, 300);
constexpr ui::Float kSmallBoxWidth = 320;
constexpr ui::Float kSmallBoxHeight = 170;
// The box's size: the plate image's, grown where the box's contents need more.
ui::Size progressBoxSize(const gfx::ImageRef& plate, bool withFacts)
{
    const ui::Size least = withFacts ? kFactsBoxLeastSize : ui::Size(kSmallBoxWidth, kSmallBoxHeight);
    if (!plate)
        return least;
    return withFacts
        ? ui::Size(std::max(plate->size().width, least.width), std::max(plate->size().height, least.height))
        : plate->size();
}

bool runFailed(const fnd::Notification& notification)
{
    const fnd::Value* failed = notification.userInfo().find(kPostProcessFailedKey);
    return failed && failed->boolValue();
}

}  // namespace

void KestrovaViewController::on_filter_preview_apply(FilterPreviewVC& panel)
{
    // A slider released while a preview rendered has not reached its
    // parameter yet: with the worker stopped, it does now.
    cancelGeneratingPreview();
    panel.commitMovedSliders();
    if (&panel == m_superFilterVC.get() && !(super_filter() && super_filter()->haveChanges())) {
        on_filter_preview_cancel(panel);
        return;
    }
    exitSelectedPreview();
    on_btn_do_pp();
    validateCrosshair(nullptr);
}

void KestrovaViewController::on_btn_do_pp()
{
    if (!m_selected_pp || !m_selected_image) {
        ui::AlertView::create("", "Please, select image and filter first. ", {}, "OK")->show();
        return;
    }
    cancelGeneratingPreview();
    m_img_preview_src = nullptr;
    fadeInProgressOverlay();
    m_selected_pp->prepare(m_selected_image);
    m_selected_pp->set_silent_mode(false);
    startWorker(m_selected_pp, true);
}

void KestrovaViewController::fadeInProgressOverlay()
{
    const ui::ViewRef overlay = create_progress_alert();
    overlay->setAlpha(0);
    view()->addSubview(overlay);
    ui::View::beginAnimations(std::string(kestrova_animation::kProcessingBegin));
    ui::View::setAnimationDelegate(this);
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    ui::View::setAnimationDuration(kOverlayFadeDuration);
    overlay->setAlpha(1);
    ui::View::commitAnimations();
    m_progress_label->setText("Preparing...");
    m_progress_bar->setProgress(0);
}

void KestrovaViewController::update_progress(const fnd::Notification& notification)
{
    if (m_progress_bar)
        showApplyProgress(stepProgress(notification.objectValue()));
}

void KestrovaViewController::showApplyProgress(float v)
{
    m_progress_bar->setProgress(v);
    m_progress_label->setText(completedProgressText(v));
    if (m_show_amazing_facts && m_progress_facts && v < kLastFactProgress &&
        fnd::RunLoop::main().now() - m_progress_t_show_fact > kFactInterval)
        putUpRandomFact();
}

void KestrovaViewController::putUpRandomFact()
{
    m_progress_t_show_fact = fnd::RunLoop::main().now();
    std::string text(kFactPrefix);
    if (m_messages)
        if (auto message = m_messages->get_random_message())
            text += message->m_msg;
    m_progress_facts->setText(text);
}

void KestrovaViewController::process_done(const fnd::Notification& notification)
{
    const std::shared_ptr<PostProcess> effect = m_selected_pp;
    if (!effect || notification.object() != effect.get())
        return;
    m_endObservation = {};
    m_progressObservation = {};
    const auto continuation = m_close_tool_continue_selector;
    cancelProgressButtonEvent(this);
    // A preview given up for this apply left its waiting view over the picture.
    hideWaiting();
    on_btn_select_pp_cancel();
    if (runFailed(notification)) {
        // Nothing was made: the working image, the history and the
        // snapshots stay as they were.
        PostProcess::global_clean();
        showApplyFailure();
        return;
    }
    gfx::ImageRef result = notification.userObject<const gfx::Image>(kPostProcessResultImageKey);
    if (result)
        PostProcess::global_clean();
    else
        result = PostProcess::resultImageFromCurrentDataIsPreview(false);
    if (!result) {
        showApplyFailure();
        return;
    }
    if (effect != super_filter())
        CustomPresetsManager::sharedCustomPresetsManager().pushEffect(effect.get(), unsigned(m_cur_undo_img + 1));
    installApplyResult(result);
    effect->saveParametrs();
    undo_save_image(m_selected_image);
    if (continuation)
        (this->*continuation)();
    // An applied adjustment ends the adjust tool, as an applied effect ends
    // its preview: the panel goes and the picture shows the result.
    if (m_tool == kToolAdjust)
        setTool(kToolNone);
}

void KestrovaViewController::installApplyResult(const gfx::ImageRef& result)
{
    if (!fnd::UserDefaults::standard().boolForKey(kMaskEnabledKey)) {
        setSelected_image(result);
        return;
    }
    PostProcess::global_clean();
    const gfx::ImageRef mask = gfx::Image::fromFile(maskFilePath(MaskFile::CurrentMaskImage));
    const bool reversed = fnd::UserDefaults::standard().boolForKey(kReversedMaskKey);
    // Without the mask's picture (or memory for the blend) nothing can be
    // blended: the whole result applies, and the switch (turned off with the
    // mask) says so. A reshaping effect (a frame) applies whole too: its
    // picture does not lie over the photo the mask was painted on.
    const bool limitable = m_selected_pp && m_selected_pp->keeps_photo_geometry();
    const gfx::ImageRef blended = mask && limitable
        ? FilterPreviewVC::imageFromSoftwareRenderResultOfImageA(result, m_selected_image, mask, reversed)
        : nullptr;
    setSelected_image(blended ? blended : result);
    _removeDrawingMask();
}

void KestrovaViewController::showApplyFailure()
{
    ui::AlertView::create("", "Can't apply this effect.", {}, "OK")->show();
}

void KestrovaViewController::cancelProgressButtonEvent(const void* sender)
{
    cancelGeneratingPreview();
    m_close_tool_continue_selector = nullptr;
    if (m_progress_alert) {
        const bool afterRun = sender == this;
        ui::View::beginAnimations(afterRun ? std::string(kestrova_animation::kProcessingFinish) : std::string(),
                                  m_progress_alert.get());
        ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
        ui::View::setAnimationDuration(kOverlayFadeDuration);
        if (afterRun) {
            ui::View::setAnimationDelegate(this);
            ui::View::setAnimationDidStopSelector(&KestrovaViewController::progressOverlayDidFade);
        }
        m_progress_alert->setAlpha(0);
        ui::View::commitAnimations();
    }
    // An apply given up before the preview had appeared renders the preview again.
    if (sender != this && m_filter_preview_vc && !m_filter_preview_vc->havePreview())
        beginGettingPreview();
}

void KestrovaViewController::progressOverlayDidFade(const std::string& /*animationID*/, bool /*finished*/,
                                                    void* context)
{
    if (!m_progress_alert || context != m_progress_alert.get())
        return;
    m_progress_alert->removeFromSuperview();
    m_progress_alert = nullptr;
    m_progress_label = m_progress_facts = nullptr;
    m_progress_bar = nullptr;
}

std::shared_ptr<ui::View> KestrovaViewController::create_progress_alert()
{
    if (m_progress_alert)
        m_progress_alert->removeFromSuperview();
    auto overlay = std::make_shared<ui::View>(ui::Rect(0, 0, kOverlayWidth, kOverlayHeight));
    overlay->setBackgroundColor(ui::Color::black().withAlpha(0.6f));
    // While the apply runs the keys are the box's: Escape is its Cancel.
    overlay->setModalLayer(true);

    const gfx::ImageRef plate =
        gfx::Image::named(m_show_amazing_facts ? "progress_back.png" : "progress_small_back.png");
    const ui::Size boxSize = progressBoxSize(plate, m_show_amazing_facts);
    const ui::Float w = boxSize.width;
    const ui::Float h = boxSize.height;
    auto box = ui::makeImageView(
        ui::Rect(std::round((kOverlayWidth - w) / 2), std::round((kOverlayHeight - h) / 2), w, h), plate);
    box->setUserInteractionEnabled(true);
    overlay->addSubview(box);

    ProgressBoxParts parts = addProgressBoxContents(*box, w, "Processing Image...");
    m_progress_label = std::move(parts.label);
    m_progress_bar = std::move(parts.bar);

    m_progress_facts = nullptr;
    if (m_show_amazing_facts) {
        m_progress_facts = ui::makeLabel(ui::Rect(9, 112, w - 24, 128), std::string(kFactPrefix),
                                         ui::Font::named("Helvetica", 14), ui::Color::white());
        m_progress_facts->setTextAlignment(ui::TextAlignment::Center);
        m_progress_facts->setLineBreakMode(ui::LineBreakMode::WordWrap);
        m_progress_facts->setNumberOfLines(7);
        box->addSubview(m_progress_facts);
        putUpRandomFact();
    }

    const gfx::ImageRef cancelImage = gfx::Image::named("progress_cancel_btn.png");
    const ui::Size cancelSize = cancelImage ? cancelImage->size() : ui::Size(90, 30);
    // The pill is a plain image: the button writes its word over it.
    auto cancel = ui::makeButton(ui::Rect(6, h - cancelSize.height - 14, cancelSize.width, cancelSize.height), "Cancel",
                                 ui::Font::named("Helvetica-Bold", 14), ui::Color::white());
    cancel->setBackgroundImage(cancelImage);
    cancel->addAction(
        [weak = weakSelf<KestrovaViewController>()](ui::Control* sender, const ui::Event*) {
            if (auto self = weak.lock())
                self->cancelProgressButtonEvent(sender);
        },
        ui::ControlEventTouchUpInside);
    box->addSubview(cancel);

    m_progress_alert = overlay;
    return overlay;
}
