// The destinations that need no web-service account: the photo album, the
// clipboard, mail, printing and the store page. (The Documents folder is in
// VTShareManager.cpp.)

#include "ShareManager/ImagePrinting.h"
#include "ShareManager/UploadJPEG.h"
#include "ShareManager/VTShareManager.h"

#include "ShareManager/Network/Network.h"
#include "ShareManager/ShareServiceSetups.h"

#include "services/AssetsLibrary.h"
#include "services/ClassLookup.h"
#include "services/Pasteboard.h"
#include "services/PrintInteractionController.h"

#include "uikit/Application.h"

#include "foundation/Bundle.h"
#include "foundation/ConditionLock.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"

namespace {

// The album save's wait: the main loop turns in slices this long while the
// library writes.
constexpr double kAlbumWaitSlice = 0.05;
constexpr float kMailJPEGQuality = 0.7f;

std::string mailBodyOpening()
{
    return "<html><head></head><body style=\"word-wrap: break-word; -webkit-nbsp-mode: space; -webkit-line-break: "
           "after-white-space; \"><div><div>";
}

// The program's name as the store page's link, or on its own when no store
// page is set: a mail never carries a link that leads nowhere.
std::string programNameLinkedToStorePage()
{
    const std::string name(kVTShareManagerImageName);
    const std::string storePage = kVTShareManagerAppStoreURL();
    return storePage.empty() ? name : "<a href=\"" + storePage + "\">" + name + "</a>";
}

}  // namespace

// ---- the photo album

void VTShareManager::saveImageToPhotoAlbum(gfx::ImageRef image, CompletionBlock completionBlock)
{
    // The block travels with its own save: the chooser stays live while the
    // save below waits, and a second save must not take the first's outcome.
    saveToPhotoAlbumCompletionBlock_ = completionBlock;
    showWaitingAlertWithProgress(false, "Saving...");
    auto finish = [weak = fnd::weakOf(this), image,
                   block = std::move(completionBlock)](const fnd::Result<fnd::URL>& written) {
        if (auto self = weak.lock())
            self->imageDidFinishSavingWithError(image, written, block);
    };
    if (!image) {
        finish(fnd::Error{"ALAssetsLibraryErrorDomain", -1, fnd::Value()});
        return;
    }
    if (!metadataForCurrentImage_.isDictionary()) {
        svc::imageWriteToSavedPhotosAlbum(image, std::move(finish));
        return;
    }
    // The metadata goes to the library with the picture; the caller waits
    // here, the main loop turning meanwhile, until the library has answered.
    auto lock = std::make_shared<fnd::ConditionLock>(0);
    svc::AssetsLibrary().writeImageToSavedPhotosAlbum(
        image->bitmap(), metadataForCurrentImage_,
        [lock, finish = std::move(finish)](const fnd::Result<fnd::URL>& written) {
            lock->lock();
            lock->unlockWithCondition(1);
            finish(written);
        });
    while (!lock->lockWhenCondition(1, kAlbumWaitSlice))
        fnd::RunLoop::main().runFor(kAlbumWaitSlice);
    lock->unlock();
}

void VTShareManager::imageDidFinishSavingWithError(const gfx::ImageRef& /*image*/, const fnd::Result<fnd::URL>& saved,
                                                   const CompletionBlock& contextInfo)
{
    if (!saved)
        fnd::log("the album save failed: " + saved.error().localizedDescription());
    const std::optional<std::string> file = saved ? saved.value().filePath() : std::nullopt;
    showOneButtonAlert("",
                       !saved     ? "Error saving image to photo albums."
                           : file ? savedImageMessage("photo albums", *file)
                                  : "Image saved to your photo albums.");
    evaluateCompletionBlock(contextInfo, saved.ok());
    hideWaitingAlert();
}

// ---- the clipboard

void VTShareManager::copyImageToClipboard(gfx::ImageRef image, CompletionBlock completionBlock)
{
    showWaitingAlertWithProgress(false, "Copying...");
    fnd::DispatchQueue::global()->async(
        [self = shared_from_this(), image = std::move(image), block = std::move(completionBlock)] {
            if (image)
                svc::Pasteboard::generalPasteboard()->setImage(*image);
            fnd::DispatchQueue::main()->async([self] {
                showOneButtonAlert("", "Image has been copied to clipboard.");
                self->hideWaitingAlert();
            });
            self->evaluateCompletionBlock(block, true);
        });
}

// ---- mail

void VTShareManager::uploadImageToMail(gfx::ImageRef image, CompletionBlock completionBlock)
{
    // One line: the program's name (or its link) follows the words it ends.
    const std::string body =
        mailBodyOpening() + "Picture edited with " + programNameLinkedToStorePage() + "</div></div></body></html>";
    std::optional<fnd::Data> attachment;
    if (image)
        attachment = shareJPEGData(*image, metadataForCurrentImage_, kMailJPEGQuality);
    sendMailWithSubject("", body, true, std::move(attachment), std::move(completionBlock));
}

void VTShareManager::recommendViaEmail()
{
    const std::string name(kVTShareManagerImageName);
    const std::string storePage = kVTShareManagerAppStoreURL();
    std::string body = mailBodyOpening() + "I got this great photo editing app. " + name +
        " has lots of powerful tools and is very easy to use.";
    if (!storePage.empty())
        body += " Check it on App Store:</div></div><div><br></div><div><a href=\"" + storePage + "\">" + name + "</a>";
    else
        body += "</div>";
    body += "</div></body></html>";
    sendMailWithSubject(name, body, true, std::nullopt, nullptr);
}

// ---- printing

void VTShareManager::printImage(gfx::ImageRef image, CompletionBlock completionBlock, ui::View* presentationView)
{
    if (!svc::classExists("UIPrintInteractionController") || !svc::classExists("UIPrintInfo")) {
        showOneButtonAlert("", "Printing is not available on this system.");
        return;
    }
    const std::shared_ptr<svc::PrintInteractionController> printer =
        svc::PrintInteractionController::sharedPrintController();
    if (!printer)
        return;
    printer->setDelegate(std::weak_ptr<svc::PrintInteractionControllerDelegate>(fnd::weakOf(this)));
    prepareImagePrint(*printer, image);
    auto done = [weak = fnd::weakOf(this),
                 block = std::move(completionBlock)](svc::PrintInteractionController& controller, bool completed,
                                                     const std::optional<fnd::Error>& error) {
        // Completed, or cancelled by the user (no error), is a success.
        const bool printed = reportPrintOutcome(controller, completed, error);
        if (auto self = weak.lock())
            self->evaluateCompletionBlock(block, printed);
    };
    if (presentationView) {
        const ui::Rect frame = presentationView->frame();
        printer->presentFromRect(ui::Rect(0, 0, frame.width(), frame.height()), presentationView, true,
                                 std::move(done));
    } else
        printer->presentAnimated(true, std::move(done));
}

// ---- the store page

void VTShareManager::reviewAppOnAppStore()
{
    if (!requireServiceSetup(service_setups::storePage()))
        return;
    if (!connectedToNetwork()) {
        Network::showHaveNotConnectionToInternetAlert();
        return;
    }
    const std::string page = kVTShareManagerAppStoreURL();
    if (!ui::Application::sharedApplication().openURL(page))
        fnd::log("the store page cannot be opened (setting store_page_url): \"" + page + "\"");
}
