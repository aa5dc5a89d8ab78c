#include "ShareManager/flickr/VTFlickrShareManager.h"

#include "ShareManager/UploadJPEG.h"
#include "ShareManager/VTShareManager.h"

#include "webclient/FRXMLMapper.h"

#include "network/HTTPCookieStorage.h"

#include "foundation/Bundle.h"
#include "foundation/InputStream.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Settings.h"
#include "foundation/UserDefaults.h"
#include "foundation/WeakSelf.h"

namespace {

// The service's codes for a bad signature, a bad key, a bad token and a bad
// login: the user must sign in again.
bool isAuthenticationFailure(const fnd::Error& error) { return error.code >= 96 && error.code <= 99; }

}  // namespace

std::shared_ptr<VTFlickrShareManager> VTFlickrShareManager::create()
{
    auto manager = std::shared_ptr<VTFlickrShareManager>(new VTFlickrShareManager());
    manager->openURLObservation_ = fnd::NotificationCenter::defaultCenter().observe(
        kVTShareManagerHandleOpenURLNotificationName, nullptr,
        [weak = std::weak_ptr<VTFlickrShareManager>(manager)](const fnd::Notification& notification) {
            if (auto self = weak.lock())
                self->handleOpenURL(notification);
        });
    return manager;
}

bool VTFlickrShareManager::hasKeyPair() const
{
    bool complete = true;
    for (std::string_view setting : {kFlickrAPIKeySetting, kFlickrSharedSecretSetting})
        if (fnd::Settings::shared().string(setting).empty()) {
            fnd::log("Flickr is not configured: the setting " + std::string(setting) + " is not set");
            complete = false;
        }
    return complete;
}

bool VTFlickrShareManager::takeSettings()
{
    if (!hasKeyPair())
        return false;
    flickrApiRequest();
    const fnd::Settings& settings = fnd::Settings::shared();
    flickrApiContext_->retakeSettings(settings.string(kFlickrAPIKeySetting),
                                      settings.string(kFlickrSharedSecretSetting));
    return true;
}

const std::shared_ptr<FRFlickrAPIRequest>& VTFlickrShareManager::flickrApiRequest()
{
    if (!flickrApiRequest_) {
        if (!flickrApiContext_)
            flickrApiContext_ =
                std::make_shared<FRFlickrAPIContext>(fnd::Settings::shared().string(kFlickrAPIKeySetting),
                                                     fnd::Settings::shared().string(kFlickrSharedSecretSetting));
        flickrApiRequest_ = std::make_shared<FRFlickrAPIRequest>(flickrApiContext_);
        flickrApiRequest_->setDelegate(std::weak_ptr<FRFlickrAPIRequestDelegate>(weak_from_this()));
        flickrApiRequest_->setRequestTimeoutInterval(kRequestTimeout);
    }
    return flickrApiRequest_;
}

bool VTFlickrShareManager::isFlickrAuthorized() const
{
    const std::optional<std::string> token = fnd::UserDefaults::standard().stringForKey(kFlickrAuthTokenKey);
    return token && !token->empty();
}

std::string VTFlickrShareManager::flickrUserName() const
{
    return fnd::UserDefaults::standard().stringForKey(kFlickrUserNameKey).value_or("");
}

void VTFlickrShareManager::setStep(std::string_view step)
{
    flickrApiRequest()->setSessionInfo(step.empty() ? fnd::Value() : fnd::Value(std::string(step)));
}

bool VTFlickrShareManager::isStep(std::string_view step) const
{
    return flickrApiRequest_ && flickrApiRequest_->sessionInfo().isString() &&
        flickrApiRequest_->sessionInfo().string() == step;
}

void VTFlickrShareManager::loginToFlickr()
{
    if (!takeSettings()) {
        fail(false);
        return;
    }
    setStep(kGetAuthTokenStep);
    auto dialog = std::make_shared<FlickrAuthDialogViewController>();
    flickrAuthViewController_ = dialog;
    dialog->setDelegate(std::weak_ptr<FlickrAuthDialogViewControllerDelegate>(weak_from_this()));
    std::shared_ptr<VTShareManager> shareManager = VTShareManager::defaultManager();
    shareManager->presentModalViewControllerWithNavigationController(dialog, true);
    if (std::optional<fnd::URL> login = flickrApiContext_->loginURLFromFrobDictionary(nullptr, "write")) {
        dialog->view();  // the web view is the interface's
        dialog->webView()->loadRequest(net::URLRequest(*login));
    } else {
        fnd::log("the Flickr sign-in page's address cannot be made (setting flickr_auth_endpoint)");
    }
    shareManager->hideWaitingAlert();
}

void VTFlickrShareManager::handleOpenURL(const fnd::Notification& notification)
{
    const fnd::Value& given = notification.userInfo()[kVTShareManagerNotificationURLKey];
    const std::optional<fnd::URL> url = given.isString() ? fnd::URL::parse(given.string()) : std::nullopt;
    // Other services' callbacks come this way too; only one with a frob is ours.
    if (url && url->queryValue("frob"))
        assignFrobFromURL(*url);
}

void VTFlickrShareManager::assignFrobFromURL(const fnd::URL& url)
{
    const std::optional<std::string> frob = url.queryValue("frob");
    if (!frob || frob->empty())
        return;
    // Any program can open the application's scheme: a frob nobody asked for
    // would sign the user in as whoever's frob it is.
    if (!flickrAuthViewController_) {
        fnd::log("a Flickr sign-in callback came while no sign-in was under way; ignored");
        return;
    }
    // The step names what the running call is: a busy request keeps its own.
    if (flickrApiRequest()->isRunning()) {
        fnd::log("a Flickr sign-in callback came while a call was running; ignored");
    } else {
        setStep(kGetAuthTokenStep);
        flickrApiRequest_->callAPIMethodWithGET("flickr.auth.getToken", {{"frob", *frob}});
    }
    closeDialog();
    VTShareManager::defaultManager()->hideWaitingAlert();
}

void VTFlickrShareManager::closeDialog()
{
    if (!flickrAuthViewController_)
        return;
    VTShareManager::defaultManager()->dismissModalViewControllerAnimated(true);
    flickrAuthViewController_.reset();
}

void VTFlickrShareManager::uploadImage(const gfx::ImageRef& image, const std::string& caption)
{
    if (flickrApiRequest_ && flickrApiRequest_->isRunning()) {
        // Its step, token and caption belong to the call under way.
        fnd::log("a Flickr upload was asked for while a call was running; refused");
        std::optional<std::string> running = std::exchange(uploadingCaption_, caption);
        fail(false);
        uploadingCaption_ = std::move(running);
        return;
    }
    uploadingCaption_ = caption;
    if (!takeSettings()) {
        fail(false);
        return;
    }
    setStep(kUploadStep);
    flickrApiContext_->setAuthToken(fnd::UserDefaults::standard().stringForKey(kFlickrAuthTokenKey).value_or(""));
    std::optional<fnd::Data> jpeg = image
        ? shareJPEGData(*image, VTShareManager::defaultManager()->metadataForCurrentImage(), kJPEGQuality)
        : std::nullopt;
    const bool started = jpeg &&
        flickrApiRequest_->uploadImageStream(fnd::InputStream::withData(std::move(*jpeg)),
                                             std::string(kVTShareManagerImageName) + "_image.jpg", "image/jpeg",
                                             {{"is_public", "0"},
                                              {"title", caption},
                                              {"description", "Sent from " + std::string(kVTShareManagerImageName)}});
    if (!started) {
        fnd::log("the Flickr upload could not start (no image or no token)");
        setStep({});
        fail(false);
    }
}

void VTFlickrShareManager::storeToken(const fnd::Value& response)
{
    const std::string token = textContent(response["auth"]["token"]);
    if (token.empty()) {
        fnd::log("the Flickr token reply holds no token");
        fail(false);
        return;
    }
    flickrApiContext_->setAuthToken(token);
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setObject(fnd::Value(token), kFlickrAuthTokenKey);
    const fnd::Value& userName = response["auth"]["user"]["username"];
    defaults.setObject(fnd::Value(userName.isString() ? userName.string() : std::string()), kFlickrUserNameKey);
    defaults.synchronize();
    evaluatePostAuthorizationBlock();
}

void VTFlickrShareManager::flickrAPIRequestDidCompleteWithResponse(FRFlickrAPIRequest& /*request*/,
                                                                   const fnd::Value& response)
{
    if (isStep(kGetAuthTokenStep)) {
        setStep({});
        storeToken(response);
    } else if (isStep(kUploadStep)) {
        setStep({});
        uploadingCaption_.reset();
        failedCaption_.reset();
        VTShareManager::defaultManager()->hideWaitingAlert();
        VTShareManager::showOneButtonAlert("", "Image uploaded to Flickr");
        evaluateCompletionBlock(true);
    }
}

void VTFlickrShareManager::flickrAPIRequestDidFailWithError(FRFlickrAPIRequest& /*request*/, const fnd::Error& error)
{
    // The request logged the failure with its address and cause.
    setStep({});
    fail(isAuthenticationFailure(error));
}

void VTFlickrShareManager::fail(bool authenticationFailed)
{
    if (uploadingCaption_)
        failedCaption_ = std::exchange(uploadingCaption_, std::nullopt);
    VTShareManager::defaultManager()->hideWaitingAlert();
    if (authenticationFailed) {
        // The next share asks for a new sign-in.
        fnd::UserDefaults::standard().removeObjectForKey(kFlickrAuthTokenKey);
        fnd::UserDefaults::standard().synchronize();
        VTShareManager::showOneButtonAlert("Error", "Authentification error, please try again.");
    } else {
        VTShareManager::showNetworkErrorAlert();
    }
    evaluateCompletionBlock(false);
}

void VTFlickrShareManager::flickrAPIRequestImageUploadSentBytes(FRFlickrAPIRequest& /*request*/, uint64_t sentBytes,
                                                                uint64_t totalBytes)
{
    const float fraction = totalBytes == 0 ? 0.0f : float(double(sentBytes) / double(totalBytes));
    VTShareManager::defaultManager()->showImageUploadProgress(fraction, unsigned(totalBytes));
}

void VTFlickrShareManager::viewControllerDidFinish(FlickrAuthDialogViewController& /*dialog*/)
{
    closeDialog();
    if (flickrApiRequest_)
        flickrApiRequest_->cancel();
    // Made anew on next use.
    flickrApiRequest_.reset();
    flickrApiContext_.reset();
}

void VTFlickrShareManager::logoutFromFlickr()
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.removeObjectForKey(kFlickrAuthTokenKey);
    defaults.removeObjectForKey(kFlickrUserNameKey);
    defaults.synchronize();
    clearFlickrCookies();
}

void VTFlickrShareManager::clearFlickrCookies()
{
    const std::optional<fnd::URL> api =
        fnd::URL::parse(fnd::Settings::shared().string(FRRESTEndpointSetting, std::string(FRDefaultRESTEndpoint)));
    if (!api)
        return;
    net::HTTPCookieStorage& storage = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    for (const net::HTTPCookie& cookie : storage.cookiesForURL(*api))
        storage.deleteCookie(cookie);
}
