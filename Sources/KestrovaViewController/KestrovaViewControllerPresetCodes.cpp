// Presets shared and loaded as codes: the activity panel with its progress
// over the upload, the download and a received preset's picture, and the
// answers of the share and load screens.

#include "KestrovaViewController/KestrovaViewController.h"

#include "Controls/ProgressBox.h"
#include "GLPaintingViewController/Utils/ServiceUtils.h"
#include "Select-PP-Categories-Presets/CustomPresetsManager.h"

#include "uikit/ProgressView.h"
#include "uikit/ViewBuilders.h"

#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

namespace {

constexpr double kPresetActivityFadeDuration = 0.5;
constexpr std::string_view kPresetActivityHideAnimation = "PresetUploadingActivityHideAnimation";

}  // namespace

// ---- the activity panel

void KestrovaViewController::buildPresetActivityPanel()
{
    if (m_presetProgressBar)
        return;
    const ui::Float width = m_presetUploadingActivityView->bounds().size.width;
    m_lblPresetActivityIndicatorText =
        ui::makeLabel(ui::Rect(8, 10, width - 16, 22), "", ui::Font::named("Helvetica-Bold", 16), ui::Color::white(),
                      ui::TextAlignment::Center);
    m_presetProgressLabel = ui::makeLabel(ui::Rect(8, 40, width - 16, 20), "", ui::Font::named("Helvetica", 14),
                                          ui::Color::white(), ui::TextAlignment::Center);
    m_presetProgressBar = std::make_shared<ui::ProgressView>(ui::Rect(8, 70, width - 16, 20));
    m_presetUploadingActivityView->addSubview(m_lblPresetActivityIndicatorText);
    m_presetUploadingActivityView->addSubview(m_presetProgressLabel);
    m_presetUploadingActivityView->addSubview(m_presetProgressBar);
}

void KestrovaViewController::showPresetActivityPanel(const std::string& caption)
{
    buildPresetActivityPanel();
    m_lblPresetActivityIndicatorText->setText(caption);
    m_presetProgressLabel->setText("Preparing...");
    m_presetProgressBar->setProgress(0);
    m_presetUploadingActivityView->setAlpha(0);
    view()->addSubview(m_presetUploadingActivityView);
    ui::View::beginAnimations();
    ui::View::setAnimationDuration(kPresetActivityFadeDuration);
    m_presetUploadingActivityView->setAlpha(1);
    ui::View::commitAnimations();
}

void KestrovaViewController::presetUploadingActivityHideStartAnimation()
{
    ui::View::beginAnimations(std::string(kPresetActivityHideAnimation));
    ui::View::setAnimationDuration(kPresetActivityFadeDuration);
    ui::View::setAnimationDelegate(this);
    ui::View::setAnimationDidStopSelector(&KestrovaViewController::presetUploadingActivityAnimationDidStop);
    m_presetUploadingActivityView->setAlpha(0);
    ui::View::commitAnimations();
}

void KestrovaViewController::presetUploadingActivityAnimationDidStop(const std::string& /*animationID*/,
                                                                     bool /*finished*/, void* /*context*/)
{
    // Shown again meanwhile for the next transfer: it stays.
    if (m_presetUploadingActivityView->alpha() == 0)
        m_presetUploadingActivityView->removeFromSuperview();
}

void KestrovaViewController::presetSharingProgressChanged(const fnd::Notification& notification)
{
    if (!m_presetProgressBar)
        return;
    const float fraction = stepProgress(notification.objectValue());
    m_presetProgressBar->setProgress(fraction);
    m_presetProgressLabel->setText(completedProgressText(fraction));
}

// ---- sharing

void KestrovaViewController::beginPresetSharingWithCode(const std::shared_ptr<CustomPreset>& preset)
{
    if (!preset)
        return;
    m_presetShareVC = std::make_shared<PresetsShareViewController>(preset);
    m_presetShareVC->setDelegate(weakSelf<PresetsShareViewControllerDelegate>());
    m_presetShareVC->setActivityPanelHost(weakSelf<PresetActivityPanelHost>());
    showPresetActivityPanel("Uploading preset...");
    // Loading the screen's view starts the upload.
    m_presetShareVC->view();
}

void KestrovaViewController::presetsShareViewControllerDidFinishPresetCodeGenerating(
    PresetsShareViewController& controller)
{
    if (&controller != m_presetShareVC.get())
        return;
    presetUploadingActivityHideStartAnimation();
    m_presetShareVC->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    m_presetShareVC->setModalPresentationStyle(ui::ModalPresentationStyle::CurrentContext);
    presentModalViewController(m_presetShareVC, true);
}

void KestrovaViewController::presetsShareViewControllerFailedToGeneratePresetCode(
    PresetsShareViewController& controller)
{
    if (&controller != m_presetShareVC.get())
        return;
    presetUploadingActivityHideStartAnimation();
    if (presentedViewController())
        dismissModalViewControllerAnimated(true);
    ServiceUtils::displayOKAlert("Error", "Preset Share Code Generation Failed");
}

void KestrovaViewController::presetsShareViewControllerDidPressCancel(PresetsShareViewController& controller)
{
    if (&controller != m_presetShareVC.get())
        return;
    if (presentedViewController() == m_presetShareVC)
        dismissModalViewControllerAnimated(true);
    // The screen is still inside its own answer: it goes on the next turn.
    fnd::RunLoop::main().post([closed = std::move(m_presetShareVC)] {});
}

// ---- loading

void KestrovaViewController::presetsLoadViewControllerStartedLoadingPreset(PresetsLoadViewController& /*controller*/)
{
    showPresetActivityPanel("Downloading preset...");
}

void KestrovaViewController::presetsLoadViewControllerFailed(PresetsLoadViewController& controller,
                                                             const std::string& error)
{
    presetUploadingActivityHideStartAnimation();
    if (&controller == m_presets_load_vc.get()) {
        controller.view()->removeFromSuperview();
        // The screen is still inside its own answer: it goes on the next turn.
        fnd::RunLoop::main().post([closed = std::move(m_presets_load_vc)] {});
    }
    ServiceUtils::displayOKAlert("Error", error);
}

void KestrovaViewController::presetsLoadViewController(PresetsLoadViewController& controller,
                                                       std::shared_ptr<CustomPreset> recievedPreset)
{
    if (!recievedPreset)
        return;
    fnd::log("RECIEVED PRESET: " + *recievedPreset->name());
    buildPresetActivityPanel();
    m_lblPresetActivityIndicatorText->setText("Generating Preview...");
    auto weak = weakSelf<KestrovaViewController>();
    auto& center = fnd::NotificationCenter::defaultCenter();
    m_loadedPresetPictureObservation =
        center.observe(kCustomPresetImageDidChangeNotification, static_cast<const void*>(recievedPreset.get()),
                       [weak](const fnd::Notification& n) {
                           if (auto self = weak.lock())
                               self->generatingPreviewDidFinish(n);
                       });
    m_loadedPresetProgressObservation =
        center.observe(kPostProcessProgressChangedNotification, nullptr, [weak](const fnd::Notification& n) {
            if (auto self = weak.lock())
                self->generatingPreviewProgressDidChange(n);
        });
    if (&controller == m_presets_load_vc.get())
        presetLoadViewControllerToRelease = m_presets_load_vc;
    CustomPresetsManager::sharedCustomPresetsManager().addPreset(recievedPreset);
    // A preset with nothing to render is announced as having no picture,
    // which finishes the load through the observation above.
    generatePreviewImageForPreset(recievedPreset);
}

void KestrovaViewController::generatingPreviewProgressDidChange(const fnd::Notification& notification)
{
    if (!m_presetProgressBar)
        return;
    const float fraction = selectedPresetProgress(notification);
    m_presetProgressBar->setProgress(fraction);
    m_presetProgressLabel->setText(completedProgressText(fraction));
}

void KestrovaViewController::generatingPreviewDidFinish(const fnd::Notification& /*notification*/)
{
    m_loadedPresetPictureObservation = {};
    m_loadedPresetProgressObservation = {};
    presetLoadFinalize();
}

void KestrovaViewController::presetLoadFinalize()
{
    reloadBrowserLists();
    presetUploadingActivityHideStartAnimation();
    if (m_presetProgressBar) {
        m_presetProgressBar->setProgress(0);
        m_presetProgressLabel->setText("Preparing...");
    }
    const std::shared_ptr<PresetsLoadViewController> loader =
        std::exchange(presetLoadViewControllerToRelease, {}).lock();
    if (loader && loader == m_presets_load_vc) {
        loader->view()->removeFromSuperview();
        // It may still be inside its own answer: it goes on the next turn.
        fnd::RunLoop::main().post([closed = std::move(m_presets_load_vc)] {});
    }
}
