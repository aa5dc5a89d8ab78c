// The share manager's Facebook operations: each checks the settings and the
// network, asks the consent while it is due, signs the user in and hands over
// to the Facebook manager.

#include "ShareManager/VTShareManager.h"

#include "ShareManager/ShareServiceSetups.h"
#include "ShareManager/facebook/VTFacebookShareManager.h"

#include "foundation/UserDefaults.h"
#include "foundation/WeakSelf.h"

std::shared_ptr<VTFacebookShareManager> VTShareManager::facebookShareManager()
{
    if (!facebookShareManager_)
        facebookShareManager_ = std::make_shared<VTFacebookShareManager>();
    return facebookShareManager_;
}

void VTShareManager::setFacebookShareManagerForTesting(std::shared_ptr<VTFacebookShareManager> manager)
{
    facebookShareManager_ = std::move(manager);
    failedFacebookCaption_.reset();
}

bool VTShareManager::facebookReachable()
{
    return requireServiceSetup(service_setups::facebook()) && networkReachable();
}

void VTShareManager::runAfterFacebookConsent(std::function<void()> work)
{
    if (shouldShowVorteskaFacebokAlert())
        showVorteskaFacebookAlertWithCompletionBlock(std::move(work));
    else
        work();
}

void VTShareManager::runSignedInToFacebook(std::function<void(VTFacebookShareManager& facebook)> work)
{
    runAfterFacebookConsent([facebook = facebookShareManager(), work = std::move(work)] {
        facebook->loginToFacebook([weak = std::weak_ptr<VTFacebookShareManager>(facebook), work](bool signedIn) {
            // A sign-in that failed has told the user already.
            if (auto manager = weak.lock(); manager && signedIn)
                work(*manager);
        });
    });
}

void VTShareManager::uploadImageToFacebook(gfx::ImageRef image, CompletionBlock /*completionBlock*/)
{
    if (imageServicePreUploadingViewController_ || !facebookReachable())
        return;
    runSignedInToFacebook([weak = fnd::weakOf(this), image](VTFacebookShareManager& facebook) {
        auto self = weak.lock();
        if (!self || facebook.uploadImageWithNativeDialog(image, std::string(kGeneralImageShareSign)))
            return;
        UploadBlock upload = [weak, facebook = facebook.shared_from_this()](const gfx::ImageRef& resized,
                                                                            const std::string& caption) {
            facebook->uploadImage(resized, caption, [weak, caption](bool uploaded) {
                if (auto manager = weak.lock())
                    manager->failedFacebookCaption_ = uploaded ? std::nullopt : std::optional<std::string>(caption);
            });
        };
        self->startPreUploadingForService(ImageServiceType::Facebook, image, std::move(upload),
                                          self->failedFacebookCaption_);
    });
}

void VTShareManager::likeAppOnFacebook()
{
    if (facebookReachable())
        runSignedInToFacebook([](VTFacebookShareManager& facebook) { facebook.likeApp(); });
}

void VTShareManager::postPresetCodeToFacebook(const std::string& presetCode)
{
    if (facebookReachable())
        runSignedInToFacebook(
            [presetCode](VTFacebookShareManager& facebook) { facebook.postMessageWithPresetCode(presetCode); });
}

void VTShareManager::postMesasageToFacebook(const std::string& message)
{
    if (facebookReachable() && !presentComposeSheet(svc::ComposeServiceType::Facebook, "Facebook", message, nullptr))
        runSignedInToFacebook([message](VTFacebookShareManager& facebook) { facebook.postMessageWithUI(message); });
}

void VTShareManager::logoutFromFacebook() { facebookShareManager()->logoutFromFacebook(); }

std::string VTShareManager::defaultFacebookMessage() const { return VTFacebookShareManager::defaultMessage(); }

void VTShareManager::resetVorteskaFacebookAlert() { fnd::UserDefaults::standard().setBool(true, kShowVorteskaAlert); }
