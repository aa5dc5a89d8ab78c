#include "ImageServiceSelectViewController/ImageServiceSelectViewController.h"

#include "ShareManager/VTShareManager.h"

#include "uikit/Nib.h"
#include "uikit/Screen.h"
#include "uikit/ViewBuilders.h"

#include "foundation/RunLoop.h"

#include <mutex>

namespace {

// A do-nothing block: the share manager tells the user how each share went.
// The destinations that keep the picture also tell the delegate (keptOutcome).
const VTShareManager::CompletionBlock kIgnoreOutcome = [](VTShareManager&, bool) {};

}  // namespace

ImageServiceSelectViewController::ImageServiceSelectViewController() : ui::ViewController(kNibName)
{
    static std::once_flag registered;
    std::call_once(registered, [] { ui::Nib::registerBuilder(kNibName, buildInterface); });
}

void ImageServiceSelectViewController::viewDidLoad()
{
    for (const auto& button : buttons_) {
        // One destination at a time, and a button off for a moment keeps its look.
        button->setExclusiveTouch(true);
        button->setAdjustsImageWhenDisabled(false);
    }
}

void ImageServiceSelectViewController::viewDidUnload() { buttons_.clear(); }

bool ImageServiceSelectViewController::shouldAutorotateToInterfaceOrientation(
    ui::InterfaceOrientation orientation) const
{
    return ui::isLandscape(orientation);
}

void ImageServiceSelectViewController::onPhotoAlbumTouched(ui::Control* /*sender*/)
{
    VTShareManager::defaultManager()->saveImageToPhotoAlbum(image_, keptOutcome());
}

void ImageServiceSelectViewController::onDocumentsTouched(ui::Control* /*sender*/)
{
    VTShareManager::defaultManager()->saveImageToDocuments(image_, keptOutcome());
}

void ImageServiceSelectViewController::onCopyToClipboardTouched(ui::Control* /*sender*/)
{
    VTShareManager::defaultManager()->copyImageToClipboard(image_, kIgnoreOutcome);
}

void ImageServiceSelectViewController::onMailTouched(ui::Control* /*sender*/)
{
    VTShareManager::defaultManager()->uploadImageToMail(image_, kIgnoreOutcome);
}

void ImageServiceSelectViewController::onPrintTouched(ui::Control* sender)
{
    VTShareManager::defaultManager()->printImage(image_, kIgnoreOutcome, sender);
}

void ImageServiceSelectViewController::onInstagramTouched(ui::Control* /*sender*/)
{
    VTShareManager::defaultManager()->shareImageWithInstagram(image_, kIgnoreOutcome, view().get());
}

void ImageServiceSelectViewController::onPostcardTouched(ui::Control* /*sender*/)
{
    VTShareManager::defaultManager()->shareImageWithPostcard(image_, keptOutcome());
}

void ImageServiceSelectViewController::onOpenInPhotoAppLinkTouched(ui::Control* /*sender*/)
{
    VTShareManager::defaultManager()->shareImageWithPhotoAppLink(image_, kIgnoreOutcome);
}

void ImageServiceSelectViewController::onFacebookTouched(ui::Control* /*sender*/)
{
    VTShareManager::defaultManager()->uploadImageToFacebook(image_, keptOutcome());
}

void ImageServiceSelectViewController::onTwitterTouched(ui::Control* /*sender*/)
{
    VTShareManager::defaultManager()->uploadImageToTwitter(image_, keptOutcome());
}

void ImageServiceSelectViewController::onFlickrTouched(ui::Control* /*sender*/)
{
    VTShareManager::defaultManager()->uploadImageToFlickr(image_, keptOutcome());
}

void ImageServiceSelectViewController::onTumblrTouched(ui::Control* /*sender*/)
{
    VTShareManager::defaultManager()->uploadImageToTumblr(image_, keptOutcome());
}

VTShareManager::CompletionBlock ImageServiceSelectViewController::keptOutcome() const
{
    // A save to the Documents folder reports from its worker: the delegate
    // hears on the main loop, and only while the picture still exists.
    return [delegate = delegate_, image = std::weak_ptr<const gfx::Image>(image_)](VTShareManager&, bool success) {
        if (!success)
            return;
        fnd::RunLoop::main().post([delegate, image] {
            auto owner = delegate.lock();
            if (gfx::ImageRef kept = image.lock(); owner && kept)
                owner->imageServiceSelectViewControllerDidKeepImage(kept);
        });
    };
}

void ImageServiceSelectViewController::onCancelTouched(ui::Control* /*sender*/)
{
    if (auto d = delegate())
        d->imageServiceSelectViewControllerDidCancel(*this);
}

void ImageServiceSelectViewController::disableButtonsForDefaultTimeInterval(ui::Control* /*sender*/)
{
    disableButtonsForTimeInterval(kDefaultDisabledInterval);
}

void ImageServiceSelectViewController::disableButtonsForTimeInterval(double seconds)
{
    for (const auto& button : buttons_)
        button->setEnabled(false);
    fnd::Timer::scheduled(seconds, false, weakSelf<ImageServiceSelectViewController>(),
                          [](ImageServiceSelectViewController& chooser) { chooser.enableButtons(); });
}

void ImageServiceSelectViewController::enableButtons()
{
    for (const auto& button : buttons_)
        button->setEnabled(true);
}
