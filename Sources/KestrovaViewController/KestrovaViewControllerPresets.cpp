// The main screen's presets: the action sheet that saves the applied steps
// as a preset or loads one by code, and the preset editor over the screen
// with what its answers change here.

#include "KestrovaViewController/KestrovaViewController.h"
#include "KestrovaViewController/MenuDismissLayer.h"

#include "ImageEditorViewController/FilterPreviewVC.h"
#include "Select-PP-Categories-Presets/CustomPresetsManager.h"

#include "uikit/ViewBuilders.h"

#include "foundation/RunLoop.h"

namespace {

constexpr double kPresetActionSheetFadeDuration = 0.3;
// The save button's title while there is nothing to save.
constexpr float kUnavailableTitleAlpha = 0.45f;

void fadePresetSheet(ui::View& sheet, float alpha)
{
    ui::View::beginAnimations();
    ui::View::setAnimationDuration(kPresetActionSheetFadeDuration);
    sheet.setAlpha(alpha);
    ui::View::commitAnimations();
}

}  // namespace

// ---- the action sheet

void KestrovaViewController::buildPresetActionSheet()
{
    if (m_btnPresetActionSaveApplied)
        return;
    const std::pair<const char*, void (KestrovaViewController::*)()> buttons[] = {
        {"Save Applied Effects as Preset", &KestrovaViewController::btnPresetActionSaveAppliedTouch},
        {"Load Preset by Code", &KestrovaViewController::btnPresetActionInsertPresetTouch},
        {"Cancel", &KestrovaViewController::btnPresetActionCancelTouch},
    };
    const ui::Float width = m_presetsActionSheetView->bounds().size.width;
    ui::Float y = 30;
    for (const auto& [title, action] : buttons) {
        auto button =
            ui::makeButton(ui::Rect(20, y, width - 40, 50), title, ui::Font::boldSystemFont(18), ui::Color::white());
        button->addTarget(this, action, ui::ControlEventTouchUpInside);
        m_presetsActionSheetView->addSubview(button);
        if (!m_btnPresetActionSaveApplied)
            m_btnPresetActionSaveApplied = button;
        y += 70;
    }
}

void KestrovaViewController::showPresetActionSheet()
{
    buildPresetActionSheet();
    // The button always answers: with nothing applied it shows dimmed, and
    // its press says what a preset is made of rather than doing nothing.
    m_btnPresetActionSaveApplied->setTitleColor(canCreatePreset() ? ui::Color::white()
                                                                  : ui::Color::gray(1, kUnavailableTitleAlpha));
    // Whole beside the docked browser, never under its edge.
    const ui::Point centre = m_presetsActionSheetView->center();
    m_presetsActionSheetView->setCenter({areaLeftOfSidePanel().midX(), centre.y});
    view()->bringSubviewToFront(m_presetsActionSheetView.get());
    coverOutsideMenu(m_presetsMenuCover, *m_presetsActionSheetView, &KestrovaViewController::hidePresetActionSheet);
    fadePresetSheet(*m_presetsActionSheetView, 1);
}

void KestrovaViewController::hidePresetActionSheet()
{
    uncoverMenu(m_presetsMenuCover, kPresetActionSheetFadeDuration);
    if (m_spp_vc && m_spp_vc->addPresetButton())
        m_spp_vc->addPresetButton()->setImage(gfx::Image::named("add_preset_off.png"), ui::ControlStateNormal);
    fadePresetSheet(*m_presetsActionSheetView, 0);
}

void KestrovaViewController::btnPresetActionSaveAppliedTouch()
{
    createNewPreset();
    hidePresetActionSheet();
}

void KestrovaViewController::btnPresetActionInsertPresetTouch()
{
    showPresetsLoadViewController();
    hidePresetActionSheet();
}

bool KestrovaViewController::canCreatePreset()
{
    return CustomPresetsManager::sharedCustomPresetsManager().createCustomPresetWithName(nullptr) != nullptr;
}

// ---- the editor

void KestrovaViewController::openPresetEditor(const std::shared_ptr<CustomPreset>& preset, bool editMode)
{
    if (m_editPresetViewController)
        m_editPresetViewController->view()->removeFromSuperview();
    m_editPresetViewController = std::make_shared<EditPresetViewController>();
    m_editPresetViewController->setDelegate(weakSelf<EditPresetViewControllerDelegate>());
    m_editPresetViewController->setEditMode(editMode);
    m_editPresetViewController->setPreset(preset);
}

void KestrovaViewController::createNewPreset()
{
    std::shared_ptr<CustomPreset> preset =
        CustomPresetsManager::sharedCustomPresetsManager().createCustomPresetWithName(nullptr);
    if (!preset) {
        ui::AlertView::create("Can\u2019t add new preset",
                              "You need to apply at least one effect to be included in the new preset.", {}, "Ok")
            ->show();
        return;
    }
    openPresetEditor(preset, false);
    cancelGeneratingPreview();
    // Only while the editor still shows this preset: a picture rendered for
    // a preset whose editor was cancelled would be a file nobody lists.
    fnd::RunLoop::main().performAfterDelay(0, weakSelf<KestrovaViewController>(), [preset](KestrovaViewController& c) {
        if (c.m_editPresetViewController && c.m_editPresetViewController->preset() == preset)
            c.generatePreviewImageForPreset(preset);
    });
    view()->addSubview(m_editPresetViewController->view());
}

void KestrovaViewController::showModifiyPreset(const std::shared_ptr<CustomPreset>& preset)
{
    if (!preset)
        return;
    openPresetEditor(preset, true);
    if (!preset->previewImage())
        generatePreviewImageForPreset(preset);
    view()->addSubview(m_editPresetViewController->view());
}

void KestrovaViewController::modalViewControllerDidFinish(EditPresetViewController& editor)
{
    if (&editor != m_editPresetViewController.get())
        return;
    cancelGeneratingPreview();
    exitSelectedPreview();
    m_img_preview_src = nullptr;
    PostProcess::global_clean();
    // A new preset cancelled in its editor was never listed: its picture,
    // stored already or not, must not stay behind as a file of nobody's.
    const std::shared_ptr<CustomPreset>& preset = editor.preset();
    if (!editor.isEditMode() && preset &&
        CustomPresetsManager::sharedCustomPresetsManager().indexOfPreset(preset) == CustomPresetsManager::kNotFound)
        preset->setPreviewImage(nullptr);
    editor.view()->removeFromSuperview();
    // The editor is still inside its own animation's end: it goes on the next turn.
    fnd::RunLoop::main().post([closed = std::move(m_editPresetViewController)] {});
    reloadBrowserLists();
}

void KestrovaViewController::didDeletePreset(const std::shared_ptr<CustomPreset>& preset,
                                             EditPresetViewController& editor)
{
    if (&editor != m_editPresetViewController.get() || !preset)
        return;
    // The deleted preset's picture may still be rendering: it must not be
    // stored for a preset that is gone.
    if (m_presetChainRunning && _imageGeneratingWithPresetType == kPresetRenderPicture && m_selected_preset == preset)
        cancelGeneratingPreview();
    if (preset != m_selected_preset)
        return;
    setTool(kToolNone);
    setSelected_preset(nullptr);
    validateCrosshair(nullptr);
}

void KestrovaViewController::presetNameDidChange(const fnd::Notification& notification)
{
    if (!m_selected_preset || notification.object() != m_selected_preset.get() || !m_filter_preview_vc ||
        !m_filter_preview_vc->isPresetPreview())
        return;
    m_filter_preview_vc->setTitle(*m_selected_preset->name());
    m_filter_preview_vc->validateSlidersAnimated(false);
}

void KestrovaViewController::reloadBrowserLists()
{
    for (const auto& browser : {m_spp_vc, m_select_pp_button_vc})
        if (browser)
            browser->reloadSelectedTopList();
}
