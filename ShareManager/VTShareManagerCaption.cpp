// The caption step of the web-service uploads: the share manager lays the
// caption form over the screen shown now and takes it away when the form is
// done.

#include "ShareManager/VTShareManager.h"

#include "ShareManager/facebook/VTFacebookShareManager.h"

#include "uikit/Application.h"
#include "uikit/ApplicationDelegate.h"
#include "uikit/Screen.h"

#include "foundation/Log.h"
#include "foundation/WeakSelf.h"

void VTShareManager::startPreUploadingForService(ImageServiceType type, gfx::ImageRef image, UploadBlock uploadBlock,
                                                 std::optional<std::string> initialCaption)
{
    if (imageServicePreUploadingViewController_)
        return;
    const std::shared_ptr<ui::ApplicationDelegate>& appDelegate = ui::Application::sharedApplication().delegate();
    std::shared_ptr<ui::Window> window = appDelegate ? appDelegate->window() : nullptr;
    std::shared_ptr<ui::ViewController> host = window ? window->rootViewController() : nullptr;
    if (!host) {
        fnd::log("the caption form is not shown: the application's window has no root controller");
        return;
    }
    // One level only: the form lies over the screen the main screen presented
    // (the chooser), not over what that one presented.
    if (host->modalViewController())
        host = host->modalViewController();

    // Once the upload has started, the form has done its job.
    UploadBlock uploadThenClose = [weak = fnd::weakOf(this), uploadBlock = std::move(uploadBlock)](
                                      const gfx::ImageRef& resized, const std::string& caption) {
        auto self = weak.lock();
        auto form = self ? self->imageServicePreUploadingViewController_ : nullptr;
        if (uploadBlock)
            uploadBlock(resized, caption);
        if (form)
            self->dropPreUploadingForm(*form);
    };
    auto form = ImageServicePreUploadingViewController::initWithDelegate(
        std::weak_ptr<ImageServicePreUploadingViewControllerDelegate>(fnd::weakOf(this)), type, std::move(image),
        std::move(uploadThenClose), std::move(initialCaption));
    imageServicePreUploadingViewController_ = form;
    form->view()->setFrame(ui::Screen::mainScreen().applicationFrame());
    host->view()->addSubview(form->view());
}

bool VTShareManager::dropPreUploadingForm(const ImageServicePreUploadingViewController& form)
{
    if (imageServicePreUploadingViewController_.get() != &form)
        return false;
    std::shared_ptr<ImageServicePreUploadingViewController> kept =
        std::exchange(imageServicePreUploadingViewController_, nullptr);
    kept->view()->removeFromSuperview();
    return true;
}

void VTShareManager::imageServicePreUploadingViewControllerDidFinish(ImageServicePreUploadingViewController& form)
{
    dropPreUploadingForm(form);
}

void VTShareManager::imageServicePreUploadingLogOutForService(ImageServiceType type,
                                                              ImageServicePreUploadingViewController& form)
{
    if (!dropPreUploadingForm(form) || logOutOfWebService(type))
        return;
    if (type == ImageServiceType::Facebook) {
        facebookShareManager()->logoutFromFacebook();
        return;
    }
    fnd::log("log out of service " + std::to_string(int(type)) + ": no such service");
}

std::string VTShareManager::imageServicePreUploadingUserNameForService(ImageServiceType type,
                                                                       ImageServicePreUploadingViewController& form)
{
    if (imageServicePreUploadingViewController_.get() != &form)
        return {};
    if (type == ImageServiceType::Facebook)
        return facebookShareManager()->userName();
    // Twitter, Flickr and Tumblr answer through their managers.
    return webServiceUserName(type).value_or("");
}

void VTShareManager::imageServicePreUploadingStartUploadingForService(ImageServiceType type,
                                                                      const std::string& /*description*/,
                                                                      int /*resolutionImage*/,
                                                                      ImageServicePreUploadingViewController& form)
{
    // Every form made here has an upload block, so this comes only from a
    // form made elsewhere: nothing is uploaded.
    if (dropPreUploadingForm(form))
        fnd::log("the caption form for service " + std::to_string(int(type)) + " had no upload to start");
}
