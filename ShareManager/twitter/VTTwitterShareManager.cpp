#include "ShareManager/twitter/VTTwitterShareManager.h"

#include "ShareManager/ShareServiceSetups.h"
#include "ShareManager/UploadJPEG.h"
#include "ShareManager/VTShareManager.h"

#include "webclient/JSONValue.h"
#include "webclient/OCURLEncodingAdditions.h"
#include "webclient/TwitterAccountKeys.h"

#include "network/HTTPCookieStorage.h"
#include "network/RequestFailure.h"

#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/UserDefaults.h"

namespace {

std::string requiredTwitterSetting(std::string_view setting, std::string_view use)
{
    return requiredServiceSetting("Twitter", setting, use);
}

std::string requiredTwitterHost(std::string_view setting, std::string_view use)
{
    return requiredServiceHost("Twitter", setting, use);
}

void appendText(fnd::Data& body, std::string_view text) { body.insert(body.end(), text.begin(), text.end()); }

// The image host's form: the host's key, the caption and the photo.
fnd::Data imageUploadBody(const std::string& key, const std::string& caption, const fnd::Data& jpeg)
{
    const std::string boundary(kTwitterImageUploadBoundary);
    fnd::Data body;
    appendText(body, "--" + boundary + "\r\n");
    appendText(body, "Content-Disposition: form-data; name=\"key\"\r\n\r\n");
    appendText(body, key);
    appendText(body, "\r\n");
    appendText(body, "--" + boundary + "\r\n");
    appendText(body, "Content-Disposition: form-data; name=\"message\"\r\n\r\n");
    appendText(body, caption);
    appendText(body, "\r\n");
    appendText(body, "--" + boundary + "\r\n");
    appendText(body, "Content-Disposition: form-data; name=\"media\"; filename=\"dummy.jpg\"\r\n");
    appendText(body, "Content-Type: image/jpeg\r\n");
    appendText(body, "Content-Transfer-Encoding: binary\r\n\r\n");
    body.insert(body.end(), jpeg.begin(), jpeg.end());
    appendText(body, "\r\n");
    appendText(body, "--" + boundary + "--\r\n");
    return body;
}

}  // namespace

std::shared_ptr<VTTwitterShareManager> VTTwitterShareManager::create()
{
    const fnd::Settings& settings = fnd::Settings::shared();
    auto oAuth = std::make_shared<OAuth>(settings.string(kTwitterConsumerKeySetting),
                                         settings.string(kTwitterConsumerSecretSetting));
    oAuth->loadOAuthTwitterContextFromUserDefaults();
    return std::shared_ptr<VTTwitterShareManager>(new VTTwitterShareManager(std::move(oAuth)));
}

std::string VTTwitterShareManager::defaultMessage() const
{
    return "Great photo editing app #" + std::string(kVTShareManagerImageName) + " " + kVTShareManagerAppSiteURL();
}

// ---- sign-in and sign-out

void VTTwitterShareManager::login()
{
    // Without the consumer key pair, Get PIN would only send an unsigned
    // request to the default host.
    if (!requireServiceSetup(service_setups::twitter()))
        return;
    if (!twitterLoginPopup_)
        twitterLoginPopup_ =
            CustomLoginPopup::create(twitterOAuth_, std::weak_ptr<TwitterLoginPopupDelegate>(weak_from_this()));
    VTShareManager::defaultManager()->presentModalViewControllerWithNavigationController(twitterLoginPopup_, true);
}

void VTTwitterShareManager::twitterLoginPopupDidAuthorize(TwitterLoginPopup& /*popup*/)
{
    VTShareManager::defaultManager()->dismissModalViewControllerAnimated(false);
    twitterLoginPopup_.reset();
    {
        // An upload or tweet may be signing on the global queue.
        std::lock_guard guard(signingMutex_);
        twitterOAuth_->saveOAuthTwitterContextToUserDefaults();
    }
    evaluatePostAuthorizationBlock();
}

void VTTwitterShareManager::twitterLoginPopupDidCancel(TwitterLoginPopup& /*popup*/)
{
    VTShareManager::defaultManager()->dismissModalViewControllerAnimated(true);
    twitterLoginPopup_.reset();
}

void VTTwitterShareManager::logout()
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    for (std::string_view key : kTwitterAccountKeys)
        defaults.removeObjectForKey(key);
    defaults.synchronize();
    const std::string webHost = requiredTwitterHost(kTwitterWebHostSetting, "sign-out's cookie clearing");
    if (std::optional<fnd::URL> web = webHost.empty() ? std::nullopt : fnd::URL::parse("http://" + webHost + "/")) {
        // The web view's cookies follow the shared storage.
        net::HTTPCookieStorage& storage = net::HTTPCookieStorage::sharedHTTPCookieStorage();
        for (const net::HTTPCookie& cookie : storage.cookiesForURL(*web))
            storage.deleteCookie(cookie);
    }
    // A signature under way is made wholly with the account or wholly without.
    std::lock_guard guard(signingMutex_);
    twitterOAuth_->forget();
}

// ---- the upload

void VTTwitterShareManager::uploadImage(const gfx::ImageRef& image, const std::string& caption)
{
    fnd::DispatchQueue::global()->async([self = shared_from_this(), image, caption, completion = completionBlock(),
                                         metadata = VTShareManager::defaultManager()->metadataForCurrentImage()] {
        std::optional<fnd::Data> jpeg = image ? shareJPEGData(*image, metadata, kJPEGQuality) : std::nullopt;
        std::optional<std::string> link = jpeg ? self->uploadPhoto(*jpeg, caption) : std::nullopt;
        const bool posted = link && self->postStatus(caption.empty() ? *link : caption + " " + *link);
        fnd::DispatchQueue::main()->async([self, posted, caption] {
            if (posted)
                self->failedCaption_.reset();
            else
                self->failedCaption_ = caption;
            VTShareManager::defaultManager()->hideWaitingAlert();
            VTShareManager::showOneButtonAlert(
                "", posted ? "Image uploaded to Twitter" : "Can't upload image. Try again later");
        });
        if (completion)
            completion(*VTShareManager::defaultManager(), posted);
    });
}

std::optional<std::string> VTTwitterShareManager::uploadPhoto(const fnd::Data& jpeg, const std::string& caption)
{
    const std::string host = requiredTwitterHost(kTwitterImageHostSetting, "photo upload");
    const std::string key = requiredTwitterSetting(kTwitterImageHostKeySetting, "photo upload");
    const std::optional<fnd::URL> url =
        host.empty() ? std::nullopt : fnd::URL::parse("http://" + host + std::string(kTwitterImageUploadPath));
    // The image host checks the user's credentials with this signed request.
    const std::string verifyURL = twitterAPIURL(kTwitterVerifyCredentialsPath);
    if (!url || key.empty() || verifyURL.empty())
        return std::nullopt;
    net::URLRequest request(*url);
    request.setHTTPMethod("POST");
    request.setValueForHTTPHeaderField(verifyURL, "X-Auth-Service-Provider");
    request.setValueForHTTPHeaderField(signedHeader("GET", verifyURL, {}), "X-Verify-Credentials-Authorization");
    request.setValueForHTTPHeaderField("multipart/form-data; boundary=" + std::string(kTwitterImageUploadBoundary),
                                       "Content-Type");
    request.setHTTPBody(imageUploadBody(key, caption, jpeg));
    std::optional<fnd::Data> reply = send(std::move(request), "the photo upload");
    if (!reply)
        return std::nullopt;
    const std::optional<fnd::Value> json = JSONValue(*reply);
    const fnd::Value link = json && json->isDictionary() ? (*json)["url"] : fnd::Value();
    if (!link.isString() || link.string().empty()) {
        net::logRequestFailure("Twitter", *url,
                               std::string("the photo upload: ") +
                                   (json ? "the reply holds no photo link" : "the reply is not JSON"));
        return std::nullopt;
    }
    return link.string();
}

// ---- tweets

bool VTTwitterShareManager::postStatus(const std::string& status)
{
    const std::string url = twitterAPIURL(kTwitterStatusUpdatePath);
    const std::optional<fnd::URL> parsed = fnd::URL::parse(url);
    if (!parsed)
        return false;
    net::URLRequest request(*parsed);
    request.setHTTPMethod("POST");
    request.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    request.setValueForHTTPHeaderField(signedHeader("POST", url, {{"status", status}}), "Authorization");
    fnd::Data body;
    appendText(body, "status=" + encodedURLParameterString(status));
    request.setHTTPBody(std::move(body));
    return send(std::move(request), "the status update").has_value();
}

void VTTwitterShareManager::followProductAccount()
{
    const std::string url = twitterAPIURL(kTwitterFollowPath);
    const std::string name(kTwitterProductScreenName);
    const std::optional<fnd::URL> parsed =
        fnd::URL::parse(url + "?follow=true&screen_name=" + encodedURLParameterString(name));
    if (!parsed)
        return;
    net::URLRequest request(*parsed);
    request.setHTTPMethod("POST");
    request.setValueForHTTPHeaderField(signedHeader("POST", url, {{"follow", "true"}, {"screen_name", name}}),
                                       "Authorization");
    // Whether it worked changes nothing for the user.
    send(std::move(request), "the follow request");
}

void VTTwitterShareManager::tweetMessage(const std::string& text) { sendTweet(text, nullptr); }

void VTTwitterShareManager::sendTweet(const std::string& text, std::function<void()> afterFailure)
{
    const std::string message = text.empty() ? defaultMessage() : text;
    fnd::DispatchQueue::global()->async([self = shared_from_this(), message, afterFailure = std::move(afterFailure)] {
        const bool posted = self->postStatus(message);
        self->followProductAccount();
        if (posted)
            return;
        fnd::DispatchQueue::main()->async([afterFailure] {
            VTShareManager::showOneButtonAlert("", "Can't tweet. Try again later.");
            if (afterFailure)
                afterFailure();
        });
    });
}

void VTTwitterShareManager::likeApp() { tweetMessageWithUI(defaultMessage()); }

void VTTwitterShareManager::tweetMessageWithUI(const std::string& text)
{
    if (likePreUploadingViewController_ || editorClosing_)
        return;
    auto weak = weak_from_this();
    auto cancel = [weak] {
        if (auto self = weak.lock())
            self->closeMessageEditor();
    };
    auto done = [weak, cancel] {
        auto self = weak.lock();
        if (!self || !self->likePreUploadingViewController_)
            return;
        const std::string edited = self->likePreUploadingViewController_->editedMessage();
        cancel();
        // Nothing typed is lost: a tweet that does not go out brings the
        // editor back with its text.
        self->sendTweet(edited, [weak, edited] {
            if (auto again = weak.lock())
                again->reopenMessageEditor(edited);
        });
    };
    auto editor = LikePreUploadingViewController::controllerWithDoneBlock(std::move(done), std::move(cancel));
    likePreUploadingViewController_ = editor;
    editor->setServiceType(LikePreUploadingViewController::kServiceTwitter);
    editor->setMessage(text);
    VTShareManager::defaultManager()->presentModalViewController(editor, true);
}

void VTTwitterShareManager::closeMessageEditor()
{
    editorClosing_ = true;
    likePreUploadingViewController_.reset();
    VTShareManager::defaultManager()->dismissModalViewControllerAnimated(true, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->editorClosing_ = false;
        if (std::function<void()> reopen = std::exchange(self->afterEditorClosed_, nullptr))
            reopen();
    });
}

void VTTwitterShareManager::reopenMessageEditor(const std::string& text)
{
    // Nothing can be presented while the last editor is still going.
    if (editorClosing_)
        afterEditorClosed_ = [weak = weak_from_this(), text] {
            if (auto self = weak.lock())
                self->tweetMessageWithUI(text);
        };
    else
        tweetMessageWithUI(text);
}

// ---- requests

std::string VTTwitterShareManager::signedHeader(std::string_view method, const std::string& url,
                                                const OAuth::Parameters& params)
{
    std::lock_guard guard(signingMutex_);
    return twitterOAuth_->oAuthHeaderForMethod(method, url, params);
}

std::optional<fnd::Data> VTTwitterShareManager::send(net::URLRequest request, const std::string& what) const
{
    request.setTimeoutInterval(
        fnd::Settings::shared().real(kTwitterRequestTimeoutSetting, kTwitterDefaultRequestTimeout));
    net::URLConnection::SynchronousResult result =
        net::URLConnection::sendSynchronousRequest(request, kMaximumReplyBytes);
    const fnd::URL url = *request.url();  // every request here is made from a parsed URL
    if (result.error) {
        net::logRequestFailure("Twitter", url, what + ": " + net::requestFailureCause(*result.error));
        return std::nullopt;
    }
    const int status = result.response ? result.response->statusCode() : 0;
    if (status < 200 || status > 299) {
        net::logRequestFailure("Twitter", url, what + ": " + net::requestFailureCause(status));
        return std::nullopt;
    }
    return std::move(result.data);
}
