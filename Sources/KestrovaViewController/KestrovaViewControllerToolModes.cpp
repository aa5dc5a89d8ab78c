// The tool mode switch, the one bottom panel the modes share, and the stop of
// the effect worker that every switch and every render start passes through.

#include "KestrovaViewController/KestrovaViewController.h"

#include "ImageEditorViewController/SuperFilterPreviewVC.h"
#include "NumericKeyboard/VTNumericKeyboardWithControlsViewController.h"

#include "foundation/Thread.h"

namespace {

constexpr double kBottomPanelSlideDuration = 0.5;
// The picture's drop shadow, which the rotate tool takes away while it turns it.
const ui::Size kImageShadowOffset(3, 3);

}  // namespace

void KestrovaViewController::setTool(int tool)
{
    if (tool == m_tool)
        return;
    cancelGeneratingPreview();
    const int old = m_tool;
    tearDownTool(old, tool);
    m_tool = tool;
    buildTool(tool);
    if (tool == kToolPreview || old == kToolPreview) {
        validateUndoRedoButtons();
        if (tool == kToolPreview || tool == kToolPainting)
            return;
        // The working image back in place of the preview; its change fits it.
        if (m_iv->image() != m_selected_image) {
            m_iv->setImage(m_selected_image, true);
            return;
        }
    }
    // The new tool's bottom panel changed the fit rectangle: the photo takes it.
    m_iv->fitImageAnimated(true);
}

void KestrovaViewController::tearDownTool(int oldTool, int newTool)
{
    switch (oldTool) {
    case kToolRotate:
        hideViewToolbar(m_rotate_toolbar);
        m_iv->setShadow_offset(kImageShadowOffset);
        break;
    case kToolResize:
        if (m_keyboardResizeController)
            hideViewToolbar(m_keyboardResizeController->view());
        m_keyboardResizeController = nullptr;
        break;
    case kToolCrop: leaveCropMode(); break;
    case kToolPainting:
        // Left before the painter opened: the preview renders at its own size
        // again and the toolbar no longer waits for a mask.
        if (m_filter_preview_vc)
            m_filter_preview_vc->setIsEffectDrawingMode(false);
        restorePreviewArea();
        break;
    case kToolPreview: leavePreviewToolbar(newTool); break;
    case kToolAdjust:
        if (m_superFilterVC)
            hideViewToolbar(m_superFilterVC->view());
        m_superFilterVC = nullptr;
        // An adjustment not applied leaves with its panel: the picture shows
        // the working image again.
        m_iv->setImage(m_selected_image, true);
        break;
    default: break;
    }
}

void KestrovaViewController::buildTool(int newTool)
{
    switch (newTool) {
    case kToolRotate:
        m_iv->setShadow_offset(ui::Size(0, 0));
        showViewAsToolbar(m_rotate_toolbar);
        break;
    case kToolCrop: enterCropMode(); break;
    case kToolResize: openResizeKeypad(); break;
    case kToolPainting: enterPaintingMode(); break;
    case kToolPreview: openPreviewToolbar(); break;
    case kToolAdjust: openAdjustPanel(); break;
    default: break;
    }
}

void KestrovaViewController::openResizeKeypad()
{
    if (m_keyboardResizeController)
        m_keyboardResizeController->view()->removeFromSuperview();
    m_keyboardResizeController = std::make_shared<VTNumericKeyboardWithControlsViewController>(
        VTNumericKeyboardWithControlsViewController::kResizeType);
    m_keyboardResizeController->setDelegate(weakSelf<VTNumericKeyboardWithControlsViewControllerDelegate>());
    const ui::ViewRef& panel = m_keyboardResizeController->view();
    panel->setBackgroundColor(ui::Color::clear());
    // A resize keeps the picture's proportions unless the user unlocks them.
    m_keyboardResizeController->onLockResolutionPressed(nullptr);
    // The resize keypad has no Cancel: Done, in that place, leaves the mode.
    if (const ui::ViewRef keys = m_keyboardResizeController->m_toolbar())
        keys->addSubview(makeToolDoneButton(m_keyboardResizeController->cancelButton()->frame()));
    // Fitted before it slides in, so that the slide runs whole.
    fitToolPanelBesideBrowser(panel.get());
    showViewAsToolbar(panel);
}

void KestrovaViewController::openAdjustPanel()
{
    const std::shared_ptr<PP_SuperFilter>& filter = super_filter();
    if (!filter)
        return;
    // Every adjustment starts from the defaults; the panel renders its own
    // first preview once the user moves a slider.
    filter->resetToDefaults();
    m_selected_pp = filter;
    if (m_superFilterVC)
        m_superFilterVC->view()->removeFromSuperview();
    m_superFilterVC = std::make_shared<SuperFilterPreviewVC>();
    m_superFilterVC->SetOwner(weakSelf<FilterPreviewVCDelegate>());
    m_superFilterVC->setVisibleRandom(false);
    m_superFilterVC->setCurrentPP(filter.get());
    m_superFilterVC->setParam1(nullptr);
    m_superFilterVC->setParam2(nullptr);
    m_superFilterVC->setCanDifferResult(false);
    showViewAsToolbar(m_superFilterVC->view());
}

// ---- the bottom panel

void KestrovaViewController::showViewAsToolbar(const std::shared_ptr<ui::View>& panel)
{
    if (m_root_toolbar_down || !panel)
        return;
    if (panel == m_root_toolbar_down_hiding)
        m_root_toolbar_down_hiding = nullptr;
    m_root_toolbar_down = panel;
    ui::Rect frame = panel->frame();
    frame.origin.y = view()->bounds().size.height;
    panel->setFrame(frame);
    view()->addSubview(panel);
    if (m_root_toolbars_hidden) {
        // The toolbars come back, and the panel with them.
        hide_show_toolbars();
        return;
    }
    ui::View::beginAnimations();
    ui::View::setAnimationDuration(kBottomPanelSlideDuration);
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    frame.origin.y -= frame.size.height;
    panel->setFrame(frame);
    ui::View::commitAnimations();
    validateFitRect();
}

void KestrovaViewController::hideViewToolbar(const std::shared_ptr<ui::View>& panel)
{
    if (!panel)
        return;
    if (panel != m_root_toolbar_down) {
        panel->removeFromSuperview();
        return;
    }
    // A panel still sliding out from an earlier switch goes at once: the
    // one slot holds only the latest.
    if (m_root_toolbar_down_hiding && m_root_toolbar_down_hiding != panel)
        m_root_toolbar_down_hiding->removeFromSuperview();
    m_root_toolbar_down_hiding = panel;
    m_root_toolbar_down = nullptr;
    ui::View::beginAnimations(std::string(kestrova_animation::kHidingBottomToolbar), panel.get());
    ui::View::setAnimationDuration(kBottomPanelSlideDuration);
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    ui::View::setAnimationDelegate(this);
    ui::View::setAnimationDidStopSelector(&KestrovaViewController::animationDidStop);
    ui::Rect frame = panel->frame();
    frame.origin.y = view()->bounds().size.height;
    panel->setFrame(frame);
    ui::View::commitAnimations();
    validateFitRect();
}

void KestrovaViewController::mode_cleanup() { crop_drag_corner_idx = -1; }

void KestrovaViewController::cancelGeneratingPreview()
{
    // No end of an abandoned run may act, not even one already queued: the
    // observers go and an observation still waiting to be armed never is.
    ++m_run_serial;
    m_endObservation = {};
    m_progressObservation = {};
    m_previewRendering = false;
    m_slidersMovedDuringRender = false;
    abandonPresetChain();
    if (!m_progress)
        return;
    // Cancel and join: once this returns the worker has left every effect,
    // so the engine's buffers and the working image are the main thread's.
    PostProcess::cancelProcessThread(m_progress);
    m_progress = nullptr;
}
