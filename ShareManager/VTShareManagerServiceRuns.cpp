// The share manager's runs for Twitter, Flickr and Tumblr: the settings and
// network checks, the service manager loaded with the image, the caller's
// block and the run's steps, the sign-in when needed, then the caption form
// whose Upload hands the resized image and caption to the service manager
// behind the waiting alert.

#include "ShareManager/VTShareManager.h"

#include "ShareManager/ShareServiceSetups.h"
#include "ShareManager/flickr/VTFlickrShareManager.h"
#include "ShareManager/tumblr/VTTumblrShareManager.h"
#include "ShareManager/twitter/VTTwitterShareManager.h"

#include "foundation/WeakSelf.h"

namespace {

// How a run drives its service manager M.
template <class M>
struct ServiceRunSteps {
    ImageServiceType type;
    bool (M::*isSignedIn)() const;
    void (M::*signIn)();
    // Flickr's upload reports its progress to the waiting alert.
    bool uploadShowsProgress;
    // Dropped once the upload has started, so a stale form cannot send again.
    bool dropsUploadBlock;
    // Tumblr's sign-out from the form signs in again at once; the kept
    // follow-up brings the form back after that sign-in.
    bool keepsPostAuthorization;
};

template <class M>
void startServiceRun(VTShareManager& shareManager, const std::shared_ptr<M>& service, const ServiceRunSteps<M>& steps,
                     gfx::ImageRef image, VTShareManager::CompletionBlock completionBlock)
{
    // Weak both ways: the manager keeps these blocks, and the share manager
    // keeps the manager.
    const std::weak_ptr<M> weakService = service;
    const std::weak_ptr<VTShareManager> weakShareManager = fnd::weakOf(&shareManager);
    service->setUploadBlock(
        [weakService, weakShareManager, steps](const gfx::ImageRef& resized, const std::string& caption) {
            auto self = weakShareManager.lock();
            auto m = weakService.lock();
            if (!self || !m)
                return;
            self->showWaitingAlertWithProgress(steps.uploadShowsProgress, "Uploading...");
            // The manager takes what the transfer needs now and runs it on its own
            // queue (Twitter, Tumblr) or on the main loop (Flickr).
            m->uploadImage(resized, caption);
            if (steps.dropsUploadBlock)
                m->setUploadBlock(nullptr);
        });
    service->setCompletionBlock(std::move(completionBlock));
    service->setImage(std::move(image));
    service->setPostAuthorizationBlock([weakService, weakShareManager, steps] {
        auto self = weakShareManager.lock();
        auto m = weakService.lock();
        if (!self || !m)
            return;
        self->startPreUploadingForService(steps.type, m->image(), m->uploadBlock(), m->failedCaption());
        if (!steps.keepsPostAuthorization)
            m->setPostAuthorizationBlock(nullptr);
    });
    if (((*service).*steps.isSignedIn)())
        service->evaluatePostAuthorizationBlock();
    else
        ((*service).*steps.signIn)();
}

}  // namespace

void VTShareManager::uploadImageToTwitter(gfx::ImageRef image, CompletionBlock completionBlock)
{
    if (!requireServiceSetup(service_setups::twitterPhoto()) || !networkReachable() ||
        presentComposeSheet(svc::ComposeServiceType::Twitter, "Twitter", std::string(kTwitterImageShareSign), image))
        return;
    static constexpr ServiceRunSteps<VTTwitterShareManager> kTwitter{.type = ImageServiceType::Twitter,
                                                                     .isSignedIn =
                                                                         &VTTwitterShareManager::isTwitterAuthorized,
                                                                     .signIn = &VTTwitterShareManager::login,
                                                                     .uploadShowsProgress = false,
                                                                     .dropsUploadBlock = false,
                                                                     .keepsPostAuthorization = false};
    startServiceRun(*this, twitterShareManager(), kTwitter, std::move(image), std::move(completionBlock));
}

void VTShareManager::uploadImageToFlickr(gfx::ImageRef image, CompletionBlock completionBlock)
{
    if (!requireServiceSetup(service_setups::flickr()) || !networkReachable())
        return;
    static constexpr ServiceRunSteps<VTFlickrShareManager> kFlickr{.type = ImageServiceType::Flickr,
                                                                   .isSignedIn =
                                                                       &VTFlickrShareManager::isFlickrAuthorized,
                                                                   .signIn = &VTFlickrShareManager::loginToFlickr,
                                                                   .uploadShowsProgress = true,
                                                                   .dropsUploadBlock = true,
                                                                   .keepsPostAuthorization = false};
    startServiceRun(*this, flickrShareManager(), kFlickr, std::move(image), std::move(completionBlock));
}

void VTShareManager::uploadImageToTumblr(gfx::ImageRef image, CompletionBlock completionBlock)
{
    if (!requireServiceSetup(service_setups::tumblr()) || !networkReachable())
        return;
    static constexpr ServiceRunSteps<VTTumblrShareManager> kTumblr{.type = ImageServiceType::Tumblr,
                                                                   .isSignedIn = &VTTumblrShareManager::isAuthorized,
                                                                   .signIn = &VTTumblrShareManager::login,
                                                                   .uploadShowsProgress = false,
                                                                   .dropsUploadBlock = true,
                                                                   .keepsPostAuthorization = true};
    startServiceRun(*this, tumblrShareManager(), kTumblr, std::move(image), std::move(completionBlock));
}

void VTShareManager::runTwitterMessage(const std::string& text,
                                       std::function<void(VTTwitterShareManager& twitter)> work)
{
    if (!networkReachable() || presentComposeSheet(svc::ComposeServiceType::Twitter, "Twitter", text, nullptr))
        return;
    const std::shared_ptr<VTTwitterShareManager>& twitter = twitterShareManager();
    // A message carries no image, and no upload's block may hear of it.
    twitter->setUploadBlock(nullptr);
    twitter->setCompletionBlock(nullptr);
    twitter->setImage(nullptr);
    twitter->setPostAuthorizationBlock([weak = std::weak_ptr<VTTwitterShareManager>(twitter), work = std::move(work)] {
        if (auto signedIn = weak.lock()) {
            work(*signedIn);
            signedIn->setPostAuthorizationBlock(nullptr);
        }
    });
    if (twitter->isTwitterAuthorized())
        twitter->evaluatePostAuthorizationBlock();
    else
        twitter->login();
}

// The settings are checked before anything else: making the default message
// makes the Twitter manager, which takes the consumer keys then.
void VTShareManager::likeAppOnTwitter()
{
    if (requireServiceSetup(service_setups::twitter()))
        runTwitterMessage(defaultTwitterMessage(), [](VTTwitterShareManager& twitter) { twitter.likeApp(); });
}

void VTShareManager::tweetMessage(const std::string& message)
{
    if (requireServiceSetup(service_setups::twitter()))
        runTwitterMessage(message, [message](VTTwitterShareManager& twitter) { twitter.tweetMessageWithUI(message); });
}
