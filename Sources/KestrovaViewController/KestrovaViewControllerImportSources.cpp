// Photos from the Documents folder, Facebook and the clipboard, the import
// panel that offers them, and the answers to the earlier Documents screen.

#include "KestrovaViewController/KestrovaMainInterface.h"
#include "KestrovaViewController/KestrovaViewController.h"
#include "KestrovaViewController/MenuDismissLayer.h"

#include "FileListWPreview/VTiPhoneOSFileExtensions.h"
#include "GLPaintingViewController/Utils/ServiceUtils.h"
#include "PostProcess/WorkingPhotoFile.h"
#include "ShareManager/Network/Network.h"
#include "ShareManager/ShareServiceSetups.h"
#include "ShareManager/VTShareManager.h"
#include "facebook/picker/VTFacebookImagePickerController.h"

#include "services/ImagePickerController.h"
#include "services/Pasteboard.h"

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"

namespace {

constexpr double kImportPanelFadeSeconds = 0.3;
// The list closes first, so the load waits for its fade.
constexpr double kDocumentsLoadDelay = 0.5;

}  // namespace

// ---- the import panel

void KestrovaViewController::showImportActionSheet()
{
    view()->bringSubviewToFront(m_importImageView.get());
    coverOutsideMenu(m_importMenuCover, *m_importImageView, &KestrovaViewController::hideImportActionSheet);
    ui::View::transition(view().get(), kImportPanelFadeSeconds, ui::AnimationOptionAllowUserInteraction,
                         [panel = m_importImageView] { panel->setAlpha(1); });
}

void KestrovaViewController::hideImportActionSheet()
{
    uncoverMenu(m_importMenuCover, kImportPanelFadeSeconds);
    ui::View::transition(view().get(), kImportPanelFadeSeconds, ui::AnimationOptionAllowUserInteraction,
                         [panel = m_importImageView] { panel->setAlpha(0); });
}

// ---- Documents

void KestrovaViewController::loadFromDocuments()
{
    hideImportActionSheet();
    if (!isSquareImageMakerShowing())
        hideStartViewAnimated(true);
    if (!svc::ImagePickerController::isSourceTypeAvailable(svc::ImagePickerController::SourceType::PhotoLibrary))
        return;
    m_fhotoFrom = kFromDocuments;
    dismissPhotoPopover(false);
    registerFileListViewControllerInterface();
    auto list = std::make_shared<FileListViewController>();
    list->setDelegate(weakSelf<FileListViewControllerDelegate>());
    list->setFullDir(fnd::Paths::documentsDirectory());
    list->setFileMask(std::string(K_SUPPORTED_IMAGE_EXT_COMMA_SEPAR_LIST));
    const ui::Size size = list->view()->bounds().size;
    presentPopover(std::move(list), size, kOpenButtonFrame);
}

void KestrovaViewController::presentPopover(std::shared_ptr<ui::ViewController> content, ui::Size size,
                                            const ui::Rect& anchor, unsigned arrowDirections)
{
    m_photoPickerPopover = std::make_shared<LMPopoverController>(std::move(content));
    m_photoPickerPopover->setLMPopoverContentSize(size, false);
    m_photoPickerPopover->setDelegate(weakSelf<ui::PopoverControllerDelegate>());
    m_photoPickerPopover->presentPopoverFromRect(anchor, view().get(), arrowDirections, true);
}

void KestrovaViewController::on_file_selected(const std::string& relativePath, FileListViewController& list)
{
    showWaitingWithBlockControls(true);
    fnd::RunLoop::main().performAfterDelay(
        0, weakSelf<KestrovaViewController>(),
        [weakList = list.weakSelf<FileListViewController>(), relativePath](KestrovaViewController& c) {
            if (auto chosen = weakList.lock())
                c.handleImageFromDocuments(*chosen, relativePath);
            else
                c.hideWaiting();
        });
}

void KestrovaViewController::on_dismiss(FileListViewController& /*list*/) { dismissPhotoPopover(true); }

void KestrovaViewController::handleImageFromDocuments(FileListViewController& list, const std::string& name)
{
    const std::string path = list.FullDir() + "/" + name;
    // Refused from its header when too large for this device; otherwise
    // decoded only as finely as the working size needs.
    const fnd::Result<gfx::ImageRef> loaded =
        loadWorkingPhotoFile(path, maxLoadingResolutionForCurrentDevice(), get_max_resolution());
    if (!loaded) {
        fnd::log("Documents photo not loaded: " + loaded.error().localizedDescription());
        hideWaiting();
        if (loaded.error().code == WorkingPhotoTooLargeError)
            ServiceUtils::displayOKAlert("", kWorkingPhotoTooLargeMessage);
        else
            showCantOpenImageAlert();
        return;
    }
    askBeforeReplacingPhoto([image = *loaded](KestrovaViewController& c) {
        c.dismissPhotoPopover(true);
        fnd::RunLoop::main().performAfterDelay(
            kDocumentsLoadDelay, c.weakSelf<KestrovaViewController>(),
            [image](KestrovaViewController& self) { self.continueDidFinishPicker(image); });
    });
}

void KestrovaViewController::showCantOpenImageAlert()
{
    ui::AlertView::create("Can't open the image", "An error occurred while loading the image.", {}, "Dismiss")->show();
}

// ---- the earlier Documents screen, which nothing opens any more

void KestrovaViewController::startProgressForController(DocumentsViewController& controller)
{
    controller.view()->addSubview(m_waiting_view);
}

void KestrovaViewController::chooseImage(const gfx::ImageRef& image, DocumentsViewController& /*controller*/)
{
    askBeforeReplacingPhoto([image](KestrovaViewController& c) { c.loadImage(image, true); });
}

void KestrovaViewController::documentsViewControllerDidFinish(DocumentsViewController& /*controller*/)
{
    dismissModalViewControllerAnimated(true);
}

// ---- Facebook

void KestrovaViewController::loadFromFB()
{
    if (!requireServiceSetup(service_setups::facebook()))
        return;
    if (!Network::connectedToNetwork()) {
        Network::showHaveNotConnectionToInternetAlert();
        go_to_main_menu();
        return;
    }
    auto openPicker = [weak = weakSelf<KestrovaViewController>()] {
        if (auto self = weak.lock())
            self->presentFacebookPicker();
    };
    auto share = VTShareManager::defaultManager();
    // The consent alert runs the block only when the user accepts.
    if (share->shouldShowVorteskaFacebokAlert())
        share->showVorteskaFacebookAlertWithCompletionBlock(openPicker);
    else
        openPicker();
}

void KestrovaViewController::presentFacebookPicker()
{
    hideImportActionSheet();
    auto picker = fbPicker.lock();
    if (!picker) {
        picker = VTFacebookImagePickerController::controllerWithCallback(
            [weak = weakSelf<KestrovaViewController>()](gfx::ImageRef image) {
                if (auto self = weak.lock())
                    self->facebookPickerFinished(image);
            });
        fbPicker = picker;
    }
    presentModalViewController(picker, true);
}

void KestrovaViewController::facebookPickerFinished(const gfx::ImageRef& image)
{
    dismissModalViewControllerAnimated(true);
    fbPicker.reset();
    if (!image) {
        // Nothing picked (the picker's Cancel, a sign-in the user stopped or
        // one that failed): the user stays where they were; without a photo
        // that is the start screen.
        if (!m_selected_image)
            go_to_main_menu();
        return;
    }
    askBeforeReplacingPhoto([image](KestrovaViewController& c) {
        c.m_fhotoFrom = kFromFacebook;
        c.continueDidFinishPicker(image);
    });
}

// ---- the clipboard

void KestrovaViewController::loadFromPasteboard()
{
    // The clipboard's owner answers in its own time: the editor waits behind
    // the waiting view, not frozen.
    showWaitingWithBlockControls(true);
    auto weak = weakSelf<KestrovaViewController>();
    svc::Pasteboard::generalPasteboard()->askForImage([weak](const gfx::ImageRef& image) {
        auto self = weak.lock();
        if (!self)
            return;
        if (!image) {
            self->hideWaiting();
            ui::AlertView::create(std::string(kClipboardHasNoImageTitle), std::string(kClipboardHasNoImageMessage), {},
                                  "OK")
                ->show();
            return;
        }
        self->askBeforeReplacingPhoto([image](KestrovaViewController& c) {
            c.m_fhotoFrom = kFromClipboard;
            c.hideStartViewAnimated(true);
            c.loadImage(image, true);
        });
    });
}
