// The host side of the postcard client: it is made with the image and the
// service's key, presented through the share manager, and tells its outcome
// through the delegate messages.

#include "ShareManager/VTShareManager.h"

#include "ShareManager/ShareServiceSetups.h"

#include "uikit/Application.h"

#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"

#include <string>

namespace {

// With several windows the presenter's window may still be settling; the
// client comes up this much later.
constexpr double kPostcardPresentationDelay = 1;

}  // namespace

void VTShareManager::shareImageWithPostcard(gfx::ImageRef image, CompletionBlock completionBlock)
{
    if (!requireServiceSetup(service_setups::postcard())) {
        evaluateCompletionBlock(completionBlock, false);
        return;
    }
    // Kept before the client is made: a client that cannot start says so
    // while it is being made, and that answer must reach this caller.
    shareWithSencerelyCompletionBlock_ = std::move(completionBlock);
    auto controller = PCPostcardController::create({std::move(image)}, PCProductTypePostcard,
                                                   fnd::Settings::shared().string(kPostcardApplicationKeySetting),
                                                   std::weak_ptr<PCPostcardControllerDelegate>(weak_from_this()));
    if (!controller)
        return;

    if (ui::Application::sharedApplication().windows().size() == 1) {
        presentModalViewController(controller, true);
        return;
    }
    ui::Window* window = applicationWindow();
    std::shared_ptr<ui::ViewController> root = window ? window->rootViewController() : nullptr;
    std::shared_ptr<ui::View> cover;
    if (root) {
        cover = std::make_shared<ui::View>(root->view()->bounds());
        cover->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        cover->setBackgroundColor(ui::Color::clear());
        root->view()->addSubview(cover);
    }
    std::weak_ptr<VTShareManager> weakSelf = weak_from_this();
    fnd::DispatchQueue::main()->after(kPostcardPresentationDelay, [weakSelf, controller, cover] {
        if (auto self = weakSelf.lock())
            self->presentModalViewController(controller, true);
        if (cover)
            cover->removeFromSuperview();
    });
}

void VTShareManager::finishPostcard(bool success)
{
    CompletionBlock block = std::move(shareWithSencerelyCompletionBlock_);
    shareWithSencerelyCompletionBlock_ = nullptr;
    evaluateCompletionBlock(block, success);
}

void VTShareManager::postcardControllerDidFinish(PCPostcardController& /*controller*/)
{
    finishPostcard(true);
    dismissModalViewControllerAnimated(true);
}

void VTShareManager::postcardControllerDidCancel(PCPostcardController& /*controller*/)
{
    finishPostcard(false);
    dismissModalViewControllerAnimated(true);
}

void VTShareManager::postcardControllerDidFailInitiationWithError(PCPostcardController& /*controller*/,
                                                                  const fnd::Error& error)
{
    // The client showed nothing and sends nothing: the caller hears so. A
    // client breaking several rules says each; the block goes with the first.
    fnd::log("Postcard: the client did not start: " + error.localizedDescription());
    finishPostcard(false);
}
