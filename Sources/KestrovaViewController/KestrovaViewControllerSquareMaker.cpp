// The start view's hiding, the clipboard check, the square maker's answer
// and the promotion button of the main screen.

#include "KestrovaViewController/KestrovaViewController.h"

#include "DeviceInfo/DeviceInfo.h"
#include "KestrovaViewController/KestrovaAppDelegate.h"
#include "PromoboardSDK/PMPromoBoardSDK.h"
#include "PromoboardSDK/PMSDKWebService.h"
#include "ShareManager/ServiceSetup.h"

#include "services/Pasteboard.h"
#include "uikit/Device.h"

#include <algorithm>

void KestrovaViewController::hideStartViewAnimated(bool animated)
{
    ui::Device::currentDevice().endGeneratingDeviceOrientationNotifications();
    m_blockAutorotation = false;
    if (!animated) {
        m_start_view->setAlpha(0);
        return;
    }
    m_start_view->setAlpha(1);
    ui::View::beginAnimations();
    ui::View::setAnimationDuration(0.5);
    m_start_view->setAlpha(0);
    ui::View::commitAnimations();
}

void KestrovaViewController::askWhetherPasteboardHasImage()
{
    auto weak = weakSelf<KestrovaViewController>();
    svc::Pasteboard::generalPasteboard()->askForPasteboardTypes([weak](const std::vector<std::string>& types) {
        auto self = weak.lock();
        const bool hasImage = std::any_of(types.begin(), types.end(), svc::Pasteboard::isImageType);
        if (!self || hasImage == self->m_pasteboardHasImage)
            return;
        self->m_pasteboardHasImage = hasImage;
        self->placeStartButtons();
    });
}

unsigned KestrovaViewController::currentVersionIndex()
{
    if (m_current_version_index == 0)
        m_current_version_index = DeviceInfo::currentVersionIndex();
    return m_current_version_index;
}

void KestrovaViewController::updatePromoBoardBadge()
{
    if (m_promoBoardBadge)
        m_promoBoardBadge->removeFromSuperview();
    m_promoBoardBadge = nullptr;
    const int pending = PMPromoBoardSDK::numberOfPendingNotifications();
    if (pending == 0 || !m_promoBoardButton)
        return;
    m_promoBoardBadge = PMNotificationBadge::customBadgeWithString(std::to_string(pending));
    const ui::Rect badge = m_promoBoardBadge->frame();
    m_promoBoardBadge->setCenter(ui::Point(m_promoBoardButton->frame().size.width, badge.size.height / 2 - 4));
    m_promoBoardButton->addSubview(m_promoBoardBadge);
}

// The promotion client is connected with its key at the launch, so a key set
// later needs a new start.
void KestrovaViewController::onPromoBoardButtonTouched()
{
    static const ServiceSetup news{.service = "News",
                                   .requiredKeys = {kPromotionAPIKeySetting, PMSDKWebService::kServiceURLSetting},
                                   .needsRestart = true};
    if (requireServiceSetup(news))
        PMPromoBoardSDK::presentNotifications();
}

// ---- the square maker's answer

void KestrovaViewController::squareImageMakerControllerDidFinish(SquareImageMakerController& controller)
{
    if (&controller == m_squareImageMakerController.get())
        closeSquareImageMaker();
}

void KestrovaViewController::squareImageMakerControllerDidFinish(SquareImageMakerController& controller,
                                                                 const gfx::ImageRef& originalImage,
                                                                 const gfx::ImageRef& croppedImage)
{
    if (&controller != m_squareImageMakerController.get())
        return;
    m_fhotoFrom = kFromSquareMaker;
    undo_reset();
    gfx::ImageRef image = originalImage;
    if (croppedImage) {
        // The whole photo is the first step, the square the second.
        undo_save_image(originalImage);
        image = croppedImage;
    }
    continueDidFinishPicker(image);
    closeSquareImageMaker();
}

void KestrovaViewController::closeSquareImageMaker()
{
    if (!m_squareImageMakerController)
        return;
    ui::View::animate(
        0.5, [maker = m_squareImageMakerController] { maker->view()->setAlpha(0); },
        [weak = weakSelf<KestrovaViewController>()](bool) {
            if (auto self = weak.lock())
                self->closeSquareImageMakerAnimationEnded();
        });
}

void KestrovaViewController::closeSquareImageMakerAnimationEnded()
{
    if (!m_squareImageMakerController)
        return;
    m_squareImageMakerController->setDelegate({});
    m_squareImageMakerController->view()->removeFromSuperview();
    // Reopened while the screen is still held, so the start view stays hidden
    // instead of flashing up behind the list; dropped only afterwards.
    reopenPhotoSource();
    m_squareImageMakerController = nullptr;
}

// Cancel goes back to where the photo came from; a finished square (source
// kFromSquareMaker) reopens nothing.
void KestrovaViewController::reopenPhotoSource()
{
    if (m_fhotoFrom == kFromDocuments)
        loadFromDocuments();
    else if (m_fhotoFrom == kFromLibrary)
        on_btn_import_from_library();
    else if (m_fhotoFrom == kFromCamera)
        takePhotoButtonTouch();
}
