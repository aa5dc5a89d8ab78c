// Handing the image to the other edition of the product and to the partner
// applications through the photo hand-off's named pasteboard. Nothing in the
// application calls the other edition's yet.

#include "ShareManager/PhotoAppLink/PALManager.h"
#include "ShareManager/PhotoAppLink/PALSendToController.h"
#include "ShareManager/UI/VTUIAlertView.h"
#include "ShareManager/VTShareManager.h"

#include "services/Pasteboard.h"

#include "uikit/Application.h"

#include "foundation/Bundle.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"

namespace {

constexpr std::string_view kHandOffSchemeSetting = "lumetra_handoff_scheme";
constexpr std::string_view kHandOffSchemeDefault = "lumetra-photoapplink";
constexpr std::string_view kOtherEditionStoreSetting = "lumetra_store_page_url";

}  // namespace

std::string VTShareManager::shareToLumetraURL()
{
    return fnd::Settings::shared().string(kHandOffSchemeSetting, std::string(kHandOffSchemeDefault)) + "://image";
}

bool VTShareManager::canShareToLumetra()
{
    return ui::Application::sharedApplication().canOpenURL(shareToLumetraURL());
}

void VTShareManager::shareImageWithLumetra(gfx::ImageRef image, CompletionBlock completionBlock)
{
    if (!canShareToLumetra())
        return;
    showWaitingAlertWithProgress(false, "Exporting...");
    const std::string pasteboardName = photoHandoffPasteboardName();
    fnd::DispatchQueue::global()->async(
        [self = shared_from_this(), image = std::move(image), pasteboardName, block = std::move(completionBlock)] {
            if (auto pasteboard = svc::Pasteboard::pasteboardWithName(pasteboardName, true)) {
                pasteboard->setPersistent(true);
                if (image)
                    pasteboard->setImage(*image);
            }
            fnd::DispatchQueue::main()->async([self] {
                self->hideWaitingAlert();
                ui::Application::sharedApplication().openURL(shareToLumetraURL());
            });
            self->evaluateCompletionBlock(block, true);
        });
}

void VTShareManager::shareImageWithPhotoAppLink(gfx::ImageRef image, CompletionBlock /*completionBlock*/)
{
    // No delegate: the screen closes itself, and nobody learns whether a
    // partner took the image.
    auto sendTo = std::make_shared<PALSendToController>();
    sendTo->setImage(std::move(image));
    presentModalViewControllerWithNavigationController(sendTo, true);
}

void VTShareManager::proposeToBuyLumetra()
{
    VTUIAlertView::showWithTitle(
        "",
        fnd::localizedString("No Lumetra? :(\n You need to install the app first.\n 194 photo effects, text labels & "
                             "more tools to make photos pop."),
        fnd::localizedString("Later"), nullptr, fnd::localizedString("Get it"), [] {
            const std::string page = fnd::Settings::shared().string(kOtherEditionStoreSetting);
            if (page.empty() || !ui::Application::sharedApplication().openURL(page))
                fnd::log("the other edition's store page cannot be opened (setting lumetra_store_page_url)");
        });
}
