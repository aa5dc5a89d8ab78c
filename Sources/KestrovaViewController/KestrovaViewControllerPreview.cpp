// Trying an effect: the preview toolbar, the preview renders on the worker,
// and browsing the list the effect was picked from.

#include "KestrovaViewController/KestrovaViewController.h"

#include "ImageEditorViewController/FilterPreviewVC.h"
#include "ImageEditorViewController/SuperFilterPreviewVC.h"
#include "Select-PP-Categories-Presets/SelectPostProcessVCTabList.h"

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace {

constexpr double kPreviewToolbarFadeDuration = 0.5;
constexpr std::string_view kHiddenCategory = "Hidden";

// The toolbar's title, category and sliders for the effect being tried.
void describeEffect(FilterPreviewVC& panel, PostProcess& effect)
{
    panel.setTitle(effect.get_name());
    panel.setCategoryName(effect.get_categorie());
    panel.setParam1(effect.param_1());
    panel.setParam2(effect.param_2());
    panel.setPresetPreview(false);
    panel.setCanDifferResult(effect.isCanDifferResult());
    panel.setEffectKeepsPhotoGeometry(effect.keeps_photo_geometry());
}

}  // namespace

void KestrovaViewController::on_selected_pp(const std::shared_ptr<PostProcess>& effect)
{
    show_preview(effect, true, false);
}

void KestrovaViewController::show_preview(const std::shared_ptr<PostProcess>& effect, bool /*withApply*/,
                                          bool /*showRandom*/)
{
    // The preview mode outlives a Cancel of the toolbar; only an open
    // toolbar has a preview to switch. After a Cancel the choice starts
    // afresh, toolbar included.
    if (m_tool == kToolPreview && m_filter_preview_vc) {
        reloadPreviewWithPP(effect);
        return;
    }
    if (!effect)
        return;
    if (m_tool == kToolPreview)
        setTool(kToolNone);
    cancelGeneratingPreview();
    if (m_selected_pp)
        m_selected_pp->freeMemory();
    m_selected_pp = effect;
    effect->resetParametrs();
    effect->on_preview_entered();
    setTool(kToolPreview);
    markTriedEffectInLists();
    beginGettingPreview();
}

void KestrovaViewController::reloadPreviewWithPP(const std::shared_ptr<PostProcess>& effect)
{
    if (m_filter_preview_vc && m_filter_preview_vc->drawMaskButton)
        m_filter_preview_vc->drawMaskButton->setHidden(false);
    if (!effect)
        return;
    if (effect == m_selected_pp) {
        // Choosing the previewed effect again leaves the preview, as undo does.
        hideWaiting();
        on_btn_undo();
        return;
    }
    cancelGeneratingPreview();
    if (m_selected_pp) {
        m_selected_pp->on_preview_exit();
        m_selected_pp->freeMemory();
    }
    m_selected_pp = effect;
    effect->on_preview_entered();
    if (m_filter_preview_vc) {
        describeEffect(*m_filter_preview_vc, *effect);
        m_filter_preview_vc->validateSlidersAnimated(true);
    }
    markTriedEffectInLists();
    beginGettingPreview();
}

gfx::ImageRef KestrovaViewController::previewSource()
{
    if (!m_selected_pp->has_custom_process_function())
        return m_selected_image;
    // An effect that builds its whole image itself is slow at full size: it
    // previews on one reduced copy, made again only for another effect or
    // another working image.
    if (!m_img_preview_src || m_img_preview_src_effect.lock() != m_selected_pp ||
        m_img_preview_src_image.lock() != m_selected_image) {
        const auto side = float(PostProcess::get_custom_filter_preivew_resolution());
        m_img_preview_src = scaleAndRotateImage(m_selected_image, side, side);
        m_img_preview_src_effect = m_selected_pp;
        m_img_preview_src_image = m_selected_image;
    }
    return m_img_preview_src;
}

void KestrovaViewController::beginGettingPreview(bool withWaitingView)
{
    cancelGeneratingPreview();
    if (!m_selected_pp || !m_selected_image)
        return;
    if (m_pp_preview && m_pp_preview != m_selected_pp)
        m_pp_preview->freeMemory();
    m_pp_preview = m_selected_pp;
    m_pp_preview->prepare(previewSource());
    m_pp_preview->set_preview_mode(true);
    m_pp_preview->set_silent_mode(true);
    if (m_filter_preview_vc)
        m_filter_preview_vc->setHavePreview(false);
    if (m_tool != kToolPainting && withWaitingView)
        showWaitingWithBlockControls(false);
    validateCrosshair(nullptr);
    startWorker(m_pp_preview, false);
    m_previewRendering = true;
}

void KestrovaViewController::startWorker(const std::shared_ptr<PostProcess>& effect, bool apply)
{
    cancelGeneratingPreview();
    observeEnd(effect, apply);
    m_progress = PostProcess::startProcessThread(effect);
}

void KestrovaViewController::observeEnd(const std::shared_ptr<PostProcess>& effect, bool apply)
{
    // A run that was cancelled after it had finished has already queued its
    // "EndProcess" on the main loop. The observation is armed by a task
    // queued behind it, so that stale end passes before anyone listens; the
    // new run's end can only be queued after this task.
    const uint64_t serial = m_run_serial;
    const void* object = effect.get();
    fnd::RunLoop::main().post([weak = weakSelf<KestrovaViewController>(), serial, object, apply] {
        auto self = weak.lock();
        if (!self || self->m_run_serial != serial)
            return;
        auto& center = fnd::NotificationCenter::defaultCenter();
        self->m_endObservation = center.observe(kPostProcessEndProcessNotification, object,
                                                [weak, serial, apply](const fnd::Notification& n) {
                                                    auto c = weak.lock();
                                                    if (!c || c->m_run_serial != serial)
                                                        return;
                                                    if (apply)
                                                        c->process_done(n);
                                                    else
                                                        c->process_done_preview(n);
                                                });
        if (apply)
            self->m_progressObservation =
                center.observe(kPostProcessProgressChangedNotification, nullptr, [weak](const fnd::Notification& n) {
                    if (auto c = weak.lock())
                        c->update_progress(n);
                });
    });
}

void KestrovaViewController::process_done_preview(const fnd::Notification& notification)
{
    if (!m_pp_preview || notification.object() != m_pp_preview.get())
        return;
    m_endObservation = {};
    m_previewRendering = false;
    hideWaiting();
    const fnd::Value* failed = notification.userInfo().find(kPostProcessFailedKey);
    gfx::ImageRef result;
    if (!(failed && failed->boolValue())) {
        result = notification.userObject<const gfx::Image>(kPostProcessResultImageKey);
        if (!result)
            result = PostProcess::resultImageFromCurrentDataIsPreview(true);
        result = blendPreviewThroughMask(result);
    }
    // A failed run has nothing to show: the last preview (or the working
    // image) stays, and the toolbar still has no preview to apply from.
    FilterPreviewVC* panel = m_filter_preview_vc ? m_filter_preview_vc.get() : m_superFilterVC.get();
    if (result && panel) {
        m_iv->setImage(result, true);
        panel->setHavePreview(true);
    }
    handOffFinishedPreview(result);
    if (m_filter_preview_vc)
        m_filter_preview_vc->validateArrows();
    validateCrosshair(m_selected_pp);
    // The slider moved on while this rendered: its latest values next, on
    // the next turn, once this end has been handled.
    if (std::exchange(m_slidersMovedDuringRender, false) && panel)
        fnd::RunLoop::main().post([weak = weakSelf<KestrovaViewController>(), panel] {
            auto self = weak.lock();
            if (self && (panel == self->m_superFilterVC.get() || panel == self->m_filter_preview_vc.get()))
                self->renderMovedSliders(*panel);
        });
}

// ---- the toolbar

void KestrovaViewController::openPreviewToolbar()
{
    closePreviewToolbar();
    auto panel = std::make_shared<FilterPreviewVC>();
    panel->SetOwner(weakSelf<FilterPreviewVCDelegate>());
    panel->setVisibleRandom(false);
    if (m_selected_pp)
        describeEffect(*panel, *m_selected_pp);
    m_filter_preview_vc = panel;
    showViewAsToolbar(panel->view());
    // Undo takes back a shown preview, however the toolbar came.
    validateUndoRedoButtons();
}

void KestrovaViewController::leavePreviewToolbar(int newTool)
{
    // The painter works on the previewed effect: its toolbar stays.
    if (newTool == kToolPainting || !m_filter_preview_vc)
        return;
    closePreviewToolbar();
    markTriedEffectInLists();
    if (m_selected_pp) {
        m_selected_pp->on_preview_exit();
        m_selected_pp->freeMemory();
        m_selected_pp = nullptr;
    }
}

void KestrovaViewController::markTriedEffectInLists()
{
    fnd::Notification marked{std::string(kPostProcessesPresetsCellNeedDeselectAll), static_cast<const void*>(nullptr),
                             fnd::Value::dictionary({{std::string(kPostProcessNeedReloadTableView), true}})};
    // Only an open toolbar has an effect being tried.
    if (m_filter_preview_vc && m_selected_pp)
        marked.setUserObject(std::string(kPostProcessFilter), m_selected_pp);
    fnd::NotificationCenter::defaultCenter().post(marked);
}

std::optional<ui::Float> KestrovaViewController::listsCoveredBelow()
{
    if (!m_root_toolbar_down)
        return std::nullopt;
    return m_root_toolbar_down->convertPointToView({0, 0}, nullptr).y;
}

void KestrovaViewController::closePreviewToolbar()
{
    if (!m_filter_preview_vc)
        return;
    hideViewToolbar(m_filter_preview_vc->view());
    m_filter_preview_vc = nullptr;
    validateUndoRedoButtons();
}

void KestrovaViewController::fadeOutPreviewToolbar()
{
    cancelGeneratingPreview();
    hideWaiting();
    if (!m_filter_preview_vc)
        return;
    const ui::ViewRef toolbar = m_filter_preview_vc->view();
    m_filter_preview_vc = nullptr;
    // The faded toolbar no longer holds the bottom panel's place.
    if (m_root_toolbar_down == toolbar) {
        m_root_toolbar_down = nullptr;
        validateFitRect();
    }
    markTriedEffectInLists();
    ui::View::beginAnimations(std::string(kestrova_animation::kRemovePreview), toolbar.get());
    ui::View::setAnimationDuration(kPreviewToolbarFadeDuration);
    ui::View::setAnimationDelegate(this);
    ui::View::setAnimationDidStopCall(
        [toolbar](ui::Responder*, const std::string&, bool, void*) { toolbar->removeFromSuperview(); });
    toolbar->setAlpha(0);
    ui::View::commitAnimations();
    // The preview mode stays on; the picture goes back to the working image.
    m_iv->setImage(m_selected_image, true);
    validateCrosshair(nullptr);
    validateUndoRedoButtons();
}

void KestrovaViewController::on_preset_preview_cancel(FilterPreviewVC& /*panel*/) { fadeOutPreviewToolbar(); }

void KestrovaViewController::on_filter_preview_cancel(FilterPreviewVC& panel)
{
    // The adjust panel's Cancel closes the adjust tool and its preview.
    if (&panel == m_superFilterVC.get()) {
        exitSelectedPreview();
        setTool(kToolNone);
        return;
    }
    _removeDrawingMask();
    fadeOutPreviewToolbar();
    exitSelectedPreview();
}

void KestrovaViewController::on_filter_preview_param_did_change(FilterPreviewVC& /*panel*/)
{
    m_prev_selected_pp = nullptr;
    beginGettingPreview();
}

void KestrovaViewController::on_filter_preview_sliders_moving(FilterPreviewVC& panel)
{
    // The running render reads the parameters: they change only after it.
    if (m_previewRendering) {
        m_slidersMovedDuringRender = true;
        return;
    }
    renderMovedSliders(panel);
}

void KestrovaViewController::renderMovedSliders(FilterPreviewVC& panel)
{
    if (!panel.hasMovedSliders())
        return;
    cancelGeneratingPreview();
    panel.commitMovedSliders();
    m_prev_selected_pp = nullptr;
    beginGettingPreview(false);
}

// ---- browsing the picked list

std::optional<size_t> KestrovaViewController::selectedIndexInPickedList() const
{
    const auto it = std::find(m_spp_vc_pp_list.begin(), m_spp_vc_pp_list.end(), m_selected_pp);
    if (!m_selected_pp || it == m_spp_vc_pp_list.end())
        return std::nullopt;
    return size_t(it - m_spp_vc_pp_list.begin());
}

bool KestrovaViewController::on_filter_preview_can_back_click(FilterPreviewVC& /*panel*/)
{
    const auto index = selectedIndexInPickedList();
    return m_spp_vc_pp_list.size() >= 2 && index && *index > 0;
}

bool KestrovaViewController::on_filter_preview_can_forward_click(FilterPreviewVC& /*panel*/)
{
    const auto index = selectedIndexInPickedList();
    return m_spp_vc_pp_list.size() > 1 && index && *index + 1 < m_spp_vc_pp_list.size();
}

void KestrovaViewController::on_filter_preview_back_clicked(FilterPreviewVC& panel)
{
    if (on_filter_preview_can_back_click(panel))
        reloadPreviewWithPP(m_spp_vc_pp_list[*selectedIndexInPickedList() - 1]);
}

void KestrovaViewController::on_filter_preview_forward_clicked(FilterPreviewVC& panel)
{
    if (on_filter_preview_can_forward_click(panel))
        reloadPreviewWithPP(m_spp_vc_pp_list[*selectedIndexInPickedList() + 1]);
}

void KestrovaViewController::on_btn_rnd_filter()
{
    srandom(m_random_effect_seed.value_or(unsigned(std::time(nullptr))));
    const Effects visible = get_pp_only_favorites(false);
    if (visible.empty())
        return;
    show_preview(visible[size_t(random()) % visible.size()], true, true);
}

void KestrovaViewController::on_filter_preview_random_clicked(FilterPreviewVC& /*panel*/)
{
    if (!m_catalogue || m_catalogue->effects().empty())
        return;
    const auto& effects = m_catalogue->effects();
    const auto visible = [](const std::shared_ptr<PostProcess>& e) { return e->get_categorie() != kHiddenCategory; };
    if (std::none_of(effects.begin(), effects.end(), visible))
        return;
    std::shared_ptr<PostProcess> pick;
    do
        pick = effects[size_t(random()) % effects.size()];
    while (!visible(pick));
    reloadPreviewWithPP(pick);
}
