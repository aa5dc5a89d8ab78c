// Rendering a preset: its effects run one after another on the worker, each
// step starting from the previous step's result. One chain makes a preset's
// stored picture, its on-screen preview, or its full-size apply.

#include "KestrovaViewController/KestrovaViewController.h"

#include "Controls/ProgressBox.h"
#include "ImageEditorViewController/FilterPreviewVC.h"
#include "Select-PP-Categories-Presets/CustomPresetsManager.h"

#include "uikit/ProgressView.h"

#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

namespace {

constexpr std::string_view kPresetPictureStartImage = "big_preview.png";
constexpr std::string_view kPresetsCategoryName = "Presets";

std::optional<float> entryNumber(const fnd::Value& entry, std::string_view key)
{
    const fnd::Value* value = entry.find(key);
    return value && value->isNumber() ? std::optional<float>(float(value->doubleValue())) : std::nullopt;
}

std::string entryEffectName(const fnd::Value& entry)
{
    const fnd::Value* name = entry.find(kCustomPresetEffectNameKey);
    return name && name->isString() ? name->string() : std::string();
}

bool stepFailed(const fnd::Notification& notification)
{
    const fnd::Value* failed = notification.userInfo().find(kPostProcessFailedKey);
    return failed && failed->boolValue();
}

}  // namespace

void KestrovaViewController::setSelected_preset(const std::shared_ptr<CustomPreset>& preset)
{
    if (preset == m_selected_preset)
        return;
    m_selectedPresetNameObservation = {};
    m_selected_preset = preset;
    if (!preset)
        return;
    m_selectedPresetNameObservation = fnd::NotificationCenter::defaultCenter().observe(
        kCustomPresetNameDidChangeNotification, static_cast<const void*>(preset.get()),
        [weak = weakSelf<KestrovaViewController>()](const fnd::Notification& n) {
            if (auto self = weak.lock())
                self->presetNameDidChange(n);
        });
}

size_t KestrovaViewController::runnablePresetSteps(const CustomPreset& preset)
{
    size_t count = 0;
    for (const fnd::Value& entry : preset.ppStackArray())
        if (get_pp_with_name(entryEffectName(entry)))
            ++count;
    return count;
}

// ---- the three ways in

void KestrovaViewController::on_selected_preset(const std::shared_ptr<CustomPreset>& preset)
{
    if (m_filter_preview_vc && m_filter_preview_vc->drawMaskButton)
        m_filter_preview_vc->drawMaskButton->setHidden(true);
    if (m_selected_pp) {
        m_selected_pp->on_preview_exit();
        m_selected_pp->freeMemory();
        m_selected_pp = nullptr;
    }
    // Choosing the previewed preset again closes its preview. A preset still
    // selected after its apply is not previewed: undo must not take the
    // apply back then.
    if (preset && preset == m_selected_preset && m_tool == kToolPreview && m_filter_preview_vc &&
        m_filter_preview_vc->isPresetPreview()) {
        hideWaiting();
        on_btn_undo();
        return;
    }
    cancelGeneratingPreview();
    if (!preset || runnablePresetSteps(*preset) == 0)
        return;
    setSelected_preset(preset);
    showSelectedPresetPreview();
}

void KestrovaViewController::showSelectedPresetPreview()
{
    cancelGeneratingPreview();
    if (!m_selected_preset || !m_selected_image || runnablePresetSteps(*m_selected_preset) == 0)
        return;
    showWaitingWithBlockControls(false);
    if (m_tool != kToolPreview)
        setTool(kToolPreview);
    if (!m_filter_preview_vc)
        openPreviewToolbar();
    describePresetOnToolbar();
    m_filter_preview_vc->setHavePreview(false);
    // The preview starts from the working image as it is now, never from a
    // reduced copy an effect's preview left of an earlier one.
    m_img_preview_src = m_selected_image;
    m_img_preview_src_effect.reset();
    m_generatingIndex = 0;
    _imageGeneratingWithPresetType = kPresetRenderOnScreen;
    if (m_filter_preview_vc->drawMaskButton)
        m_filter_preview_vc->drawMaskButton->setHidden(true);
    previewGeneretingForSelectedPreset();
}

void KestrovaViewController::describePresetOnToolbar()
{
    FilterPreviewVC& panel = *m_filter_preview_vc;
    panel.setParam1(nullptr);
    panel.setParam2(nullptr);
    panel.setTitle(*m_selected_preset->name());
    panel.setCategoryName(std::string(kPresetsCategoryName));
    panel.setPresetPreview(true);
    panel.setCanDifferResult(true);
    panel.validateSlidersAnimated(false);
}

void KestrovaViewController::on_preset_preview_apply(FilterPreviewVC& /*panel*/)
{
    if (!m_selected_preset || !m_selected_image) {
        ui::AlertView::create("", "Please, select image and preset first. ", {}, "OK")->show();
        return;
    }
    cancelGeneratingPreview();
    if (runnablePresetSteps(*m_selected_preset) == 0)
        return;
    m_img_preview_src = m_selected_image;
    m_img_preview_src_effect.reset();
    fadeInProgressOverlay();
    m_presetProgressObservation = fnd::NotificationCenter::defaultCenter().observe(
        kPostProcessProgressChangedNotification, nullptr,
        [weak = weakSelf<KestrovaViewController>()](const fnd::Notification& n) {
            if (auto self = weak.lock())
                self->update_progress_for_preset(n);
        });
    _imageGeneratingWithPresetType = kPresetRenderFullSize;
    m_generatingIndex = 0;
    hideWaiting();
    // On the next turn, so that the overlay shows first; a cancel before
    // then (it moves the run serial on) leaves the chain unstarted.
    fnd::RunLoop::main().performAfterDelay(
        0, weakSelf<KestrovaViewController>(), [serial = m_run_serial](KestrovaViewController& c) {
            if (c.m_run_serial == serial && c._imageGeneratingWithPresetType == kPresetRenderFullSize)
                c.previewGeneretingForSelectedPreset();
        });
}

void KestrovaViewController::generatePreviewImageForPreset(const std::shared_ptr<CustomPreset>& preset)
{
    // Whatever renders is stopped and joined before the engine's buffers go:
    // a worker still inside them would read freed memory.
    cancelGeneratingPreview();
    PostProcess::global_clean();
    if (!preset)
        return;
    if (runnablePresetSteps(*preset) == 0) {
        // Nothing to render, so no picture will come.
        announceNoPresetPicture(preset);
        return;
    }
    const gfx::ImageRef bundled = gfx::Image::named(kPresetPictureStartImage);
    if (!bundled) {
        fnd::log("Preset picture: the bundle has no " + std::string(kPresetPictureStartImage));
        pictureCouldNotBeStored(preset);
        return;
    }
    presetBufferWhileMakingPresetPreviewImage = m_selected_preset;
    setSelected_preset(preset);
    m_generatingIndex = 0;
    const float side = std::max(bundled->size().width, bundled->size().height);
    m_img_preview_src = scaleAndRotateImage(bundled, side, side);
    m_img_preview_src_effect.reset();
    _imageGeneratingWithPresetType = kPresetRenderPicture;
    previewGeneretingForSelectedPreset();
}

// ---- the chain

void KestrovaViewController::stopPresetWorker()
{
    ++m_run_serial;
    m_endObservation = {};
    if (!m_progress)
        return;
    PostProcess::cancelProcessThread(m_progress);
    m_progress = nullptr;
}

void KestrovaViewController::restorePresetStepEffect()
{
    if (m_pp_preview) {
        if (m_saved_step_values.param1)
            if (PostProcessParameter* p1 = m_pp_preview->param_1())
                p1->setValue(*m_saved_step_values.param1);
        if (m_saved_step_values.param2)
            if (PostProcessParameter* p2 = m_pp_preview->param_2())
                p2->setValue(*m_saved_step_values.param2);
        if (m_saved_step_values.center)
            m_pp_preview->setEffectCenter(*m_saved_step_values.center);
    }
    m_saved_step_values = {};
}

void KestrovaViewController::previewGeneretingForSelectedPreset()
{
    stopPresetWorker();
    restorePresetStepEffect();
    if (!m_selected_preset)
        return;
    if (m_generatingIndex == 0)
        m_presetChainRunning = true;
    const fnd::Value::Array& entries = m_selected_preset->ppStackArray();
    while (m_generatingIndex < entries.size()) {
        if (startPresetStep(entries[m_generatingIndex]))
            return;
        ++m_generatingIndex;
    }
    finishPresetChain();
}

bool KestrovaViewController::startPresetStep(const fnd::Value& entry)
{
    const std::string name = entryEffectName(entry);
    std::shared_ptr<PostProcess> effect = get_pp_with_name(name);
    // Archived presets outlive effects, and files get damaged: an entry the
    // catalogue does not know is passed over rather than run on nothing.
    if (!effect) {
        fnd::log("Preset \"" + *m_selected_preset->name() + "\": no effect named \"" + name + "\"; entry skipped");
        return false;
    }
    if (m_pp_preview && m_pp_preview != effect)
        m_pp_preview->freeMemory();
    m_pp_preview = effect;

    const std::optional<float> param1 = entryNumber(entry, kCustomPresetParam1NumberValueKey);
    const std::optional<float> param2 = entryNumber(entry, kCustomPresetParam2NumberValueKey);
    if (PostProcessParameter* p1 = effect->param_1(); p1 && param1) {
        m_saved_step_values.param1 = p1->value();
        p1->setValueClamped(*param1);
    }
    if (PostProcessParameter* p2 = effect->param_2(); p2 && param2) {
        m_saved_step_values.param2 = p2->value();
        p2->setValueClamped(*param2);
    }
    if (effect->isCenterSupported()) {
        m_saved_step_values.center = effect->effectCenter();
        const std::optional<float> x = entryNumber(entry, kCustomPresetCenterEffectXValueKey);
        const std::optional<float> y = entryNumber(entry, kCustomPresetCenterEffectYValueKey);
        if (x && y)
            effect->setEffectCenter(gfx::Point(*x, *y));
    }

    if (_imageGeneratingWithPresetType == kPresetRenderOnScreen) {
        // A step with an image of its own samples it into the preview
        // buffer; a step after one that left its result in the preview
        // buffer runs full-size on that preview-size result.
        const bool preview = m_img_preview_src != nullptr;
        if (!preview)
            PostProcess::updateContextForPreviewData();
        effect->set_preview_mode(preview);
        effect->prepare(m_img_preview_src);
        effect->set_silent_mode(true);
        m_presetLastStepPreview = preview;
    } else {
        effect->set_preview_mode(false);
        effect->prepare(m_img_preview_src);
        effect->set_silent_mode(false);
        m_presetLastStepPreview = false;
    }
    armPresetStepEnd(effect);
    m_progress = PostProcess::startProcessThread(effect);
    return true;
}

void KestrovaViewController::armPresetStepEnd(const std::shared_ptr<PostProcess>& effect)
{
    // As for an effect's run: armed behind whatever a cancelled run queued.
    const uint64_t serial = m_run_serial;
    const void* object = effect.get();
    fnd::RunLoop::main().post([weak = weakSelf<KestrovaViewController>(), serial, object] {
        auto self = weak.lock();
        if (!self || self->m_run_serial != serial)
            return;
        self->m_endObservation = fnd::NotificationCenter::defaultCenter().observe(
            kPostProcessEndProcessNotification, object, [weak, serial](const fnd::Notification& n) {
                auto c = weak.lock();
                if (c && c->m_run_serial == serial)
                    c->processDoneGeneratePresetStep(n);
            });
    });
}

void KestrovaViewController::processDoneGeneratePresetStep(const fnd::Notification& notification)
{
    if (!m_pp_preview || notification.object() != m_pp_preview.get())
        return;
    stopPresetWorker();
    ++m_generatingIndex;
    // A failed step made nothing: the next one would read a stale image,
    // and an apply would record a result it never made.
    if (stepFailed(notification)) {
        failPresetChain();
        return;
    }
    m_img_preview_src = notification.userObject<const gfx::Image>(kPostProcessResultImageKey);
    if (m_img_preview_src)
        PostProcess::global_clean();
    previewGeneretingForSelectedPreset();
}

void KestrovaViewController::finishPresetChain()
{
    const std::shared_ptr<CustomPreset> preset = m_selected_preset;
    gfx::ImageRef result = m_img_preview_src;
    if (!result)
        result = PostProcess::resultImageFromCurrentDataIsPreview(m_presetLastStepPreview);
    if (!result) {
        failPresetChain();
        return;
    }
    m_generatingIndex = 0;
    m_presetChainRunning = false;
    m_img_preview_src = nullptr;
    switch (_imageGeneratingWithPresetType) {
    case kPresetRenderFullSize: {
        m_presetProgressObservation = {};
        const auto continuation = m_close_tool_continue_selector;
        cancelProgressButtonEvent(this);
        CustomPresetsManager::sharedCustomPresetsManager().pushPreset(preset, unsigned(m_cur_undo_img + 1));
        setSelected_image(result);
        on_btn_select_pp_cancel();
        undo_save_image(m_selected_image);
        if (continuation)
            (this->*continuation)();
        break;
    }
    case kPresetRenderOnScreen:
        if (m_filter_preview_vc) {
            hideWaiting();
            m_iv->setImage(result, true);
            m_filter_preview_vc->setHavePreview(true);
        }
        PostProcess::global_clean();
        break;
    default: storePresetPicture(result); break;
    }
}

void KestrovaViewController::storePresetPicture(const gfx::ImageRef& result)
{
    const std::shared_ptr<CustomPreset> preset = m_selected_preset;
    const bool stored = preset->setPreviewImage(scaleAndRotateImage(result, kPresetPictureSide, kPresetPictureSide));
    PostProcess::global_clean();
    CustomPresetsManager::sharedCustomPresetsManager().savePresets();
    setSelected_preset(std::exchange(presetBufferWhileMakingPresetPreviewImage, nullptr));
    if (!stored)
        pictureCouldNotBeStored(preset);
    // A preset preview given up for this picture renders again.
    if (m_selected_preset && m_tool == kToolPreview && m_filter_preview_vc && m_filter_preview_vc->isPresetPreview() &&
        !m_filter_preview_vc->havePreview())
        showSelectedPresetPreview();
}

void KestrovaViewController::pictureCouldNotBeStored(const std::shared_ptr<CustomPreset>& preset)
{
    announceNoPresetPicture(preset);
    alertPresetPictureNotSaved();
}

void KestrovaViewController::announceNoPresetPicture(const std::shared_ptr<CustomPreset>& preset)
{
    // Whoever waits for the picture (the editor, a received preset's load)
    // hears the image notification without a picture and stops waiting.
    fnd::NotificationCenter::defaultCenter().post(std::string(kCustomPresetImageDidChangeNotification),
                                                  static_cast<const void*>(preset.get()));
}

void KestrovaViewController::alertPresetPictureNotSaved()
{
    ui::AlertView::create("", "Can't save the preset's picture.", {}, "OK")->show();
}

void KestrovaViewController::failPresetChain()
{
    const int type = _imageGeneratingWithPresetType;
    abandonPresetChain();
    switch (type) {
    case kPresetRenderFullSize:
        cancelProgressButtonEvent(this);
        ui::AlertView::create("", "Can't apply this preset.", {}, "OK")->show();
        break;
    case kPresetRenderOnScreen:
        hideWaiting();
        ui::AlertView::create("", "Can't apply this preset.", {}, "OK")->show();
        break;
    // Abandoning the chain has told the picture's waiters already.
    default: alertPresetPictureNotSaved(); break;
    }
}

void KestrovaViewController::abandonPresetChain()
{
    if (!m_presetChainRunning)
        return;
    m_presetChainRunning = false;
    stopPresetWorker();
    restorePresetStepEffect();
    PostProcess::global_clean();
    m_generatingIndex = 0;
    m_presetProgressObservation = {};
    m_img_preview_src = nullptr;
    if (_imageGeneratingWithPresetType == kPresetRenderPicture) {
        const std::shared_ptr<CustomPreset> preset = m_selected_preset;
        setSelected_preset(std::exchange(presetBufferWhileMakingPresetPreviewImage, nullptr));
        // Failed or cancelled, the picture will not come.
        announceNoPresetPicture(preset);
    }
}

void KestrovaViewController::update_progress_for_preset(const fnd::Notification& notification)
{
    if (!m_progress_bar)
        return;
    showApplyProgress(selectedPresetProgress(notification));
}

float KestrovaViewController::selectedPresetProgress(const fnd::Notification& notification) const
{
    return stepProgress(notification.objectValue(), m_selected_preset ? m_selected_preset->ppStackArray().size() : 0,
                        m_generatingIndex);
}
