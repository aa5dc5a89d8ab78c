#include "ShareManager/facebook/VTFacebookShareManager.h"

#include "ShareManager/VTShareManager.h"

#include "facebook/core/VTFacebookAppID.h"
#include "facebook/session/VTFacebookSession.h"

#include "uikit/AccessoryAlertView.h"
#include "uikit/ActivityIndicatorView.h"
#include "uikit/Application.h"

#include "foundation/Bundle.h"
#include "foundation/URL.h"
#include "foundation/UserDefaults.h"

#include <limits>
#include <utility>

namespace {

constexpr std::string_view kUploadedTitle = "Success!";
constexpr std::string_view kUploadedMessage = "Photo was uploaded to Facebook.";
constexpr std::string_view kPresetSharePreviewImageName = "preset_share_fx_logo.png";
const ui::Rect kUploadingSpinnerFrame(124, 45, 45, 45);

// The alert that stays up while a photo travels.
std::shared_ptr<ui::AlertView> showUploadingAlert()
{
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    spinner->setFrame(kUploadingSpinnerFrame);
    spinner->startAnimating();
    auto alert = std::make_shared<AccessoryAlertView>("Uploading...", "", spinner);
    alert->show();
    return alert;
}

void dismissUploadingAlert(ui::AlertView& alert)
{
    // An index no button has: the alert has none to press.
    alert.dismissWithClickedButtonIndex(std::numeric_limits<int>::max(), true);
}

// The system's Facebook account: its share sheet's failures are worth telling.
bool systemFacebookAvailable() { return VTFacebookSession::systemAccountAvailable(); }

}  // namespace

void ShowOKAlert(const std::string& title, const std::string& message)
{
    ui::AlertView::create(title, message, {}, fnd::localizedString("OK"))->show();
}

VTFacebookShareManager::VTFacebookShareManager(std::shared_ptr<VTFacebookClient> client) : client_(std::move(client))
{
    client_->setDefaultAppID(kFacebookAppID());
}

std::string VTFacebookShareManager::userName() const
{
    return fnd::UserDefaults::standard().stringForKey(kVTFacebookUserNameKey).value_or("");
}

void VTFacebookShareManager::loginToFacebook(LoginBlock block)
{
    client_->openWithReadPermissions({"user_about_me"}, [weak = weak_from_this(), block](VTFacebookSignIn signIn) {
        auto self = weak.lock();
        if (!self)
            return;
        if (!signIn) {
            // The user's own stop leaves them where they were, unbothered.
            if (!signIn.stoppedByUser)
                VTShareManager::defaultManager()->showFacebookLoginErrorAlert();
            return;
        }
        self->client_->startForMe([block](const std::optional<std::string>& name, const std::optional<fnd::Error>&) {
            // The sign-in stands, but an account the service did not name
            // could not be reached: the user hears so instead of a form
            // with no name whose upload fails too (the request logged why).
            if (!name || name->empty()) {
                VTShareManager::defaultManager()->showFacebookLoginErrorAlert();
                if (block)
                    block(false);
                return;
            }
            fnd::UserDefaults::standard().setObject(fnd::Value(*name), kVTFacebookUserNameKey);
            if (block)
                block(true);
        });
    });
}

void VTFacebookShareManager::logoutFromFacebook() { client_->logOut(); }

void VTFacebookShareManager::uploadImage(gfx::ImageRef image, std::optional<std::string> description,
                                         UploadCompletion completion)
{
    std::shared_ptr<ui::AlertView> alert = showUploadingAlert();
    VTFacebookClient::Request request;
    request.kind = VTFacebookClient::RequestKind::UploadPhoto;
    request.photo = std::move(image);
    if (description)
        request.parameters.set("caption", *description);
    client_->openWithWritePermissions(
        {"photo_upload"}, [weak = weak_from_this(), alert, request, completion](VTFacebookSignIn signIn) {
            auto self = weak.lock();
            if (!signIn || !self) {
                dismissUploadingAlert(*alert);
                if (!signIn.stoppedByUser)
                    VTShareManager::defaultManager()->showFacebookLoginErrorAlert();
                if (completion)
                    completion(false);
                return;
            }
            self->client_->startRequest(request, kRequestTimeout,
                                        [alert, completion](const std::optional<fnd::Error>& error) {
                                            dismissUploadingAlert(*alert);
                                            if (error)
                                                ShowOKAlert(fnd::localizedString("Error"),
                                                            fnd::localizedString(std::string(kUploadErrorMessage)));
                                            else
                                                ShowOKAlert(fnd::localizedString(std::string(kUploadedTitle)),
                                                            fnd::localizedString(std::string(kUploadedMessage)));
                                            if (completion)
                                                completion(!error);
                                        });
        });
}

bool VTFacebookShareManager::uploadImageWithNativeDialog(gfx::ImageRef image, const std::string& description)
{
    std::shared_ptr<ui::ViewController> presenter = VTShareManager::defaultManager()->modalViewControllerPresenter();
    if (!presenter)
        return false;
    return client_->presentShareDialog(*presenter, description, std::move(image), std::nullopt,
                                       [](FCNativeDialogResult result, const std::optional<fnd::Error>&) {
                                           if (result == FCNativeDialogResultSucceeded)
                                               ShowOKAlert(fnd::localizedString(std::string(kUploadedTitle)),
                                                           fnd::localizedString(std::string(kUploadedMessage)));
                                           else if (result == FCNativeDialogResultError && systemFacebookAvailable())
                                               ShowOKAlert(fnd::localizedString("Error"),
                                                           fnd::localizedString(std::string(kUploadErrorMessage)));
                                       });
}

void VTFacebookShareManager::likeApp()
{
    FCRequestParameters parameters;
    parameters.set("link", kVTShareManagerAppStoreURL());
    postMessageWithUI(
        defaultMessage(), [] { ui::Application::sharedApplication().openURL(likeURL()); }, std::move(parameters));
}

void VTFacebookShareManager::postMessageWithUI(const std::string& message)
{
    postMessageWithUI(message, nullptr, std::nullopt);
}

void VTFacebookShareManager::postMessageWithUI(const std::string& message, Callback callback,
                                               std::optional<FCRequestParameters> postParameters)
{
    if (isDisplayingDialog_)
        return;
    isDisplayingDialog_ = true;
    const bool facebookAvailable = systemFacebookAvailable();
    std::optional<std::string> link;
    if (postParameters)
        if (const auto* value = postParameters->find("link"); value && std::holds_alternative<std::string>(*value))
            link = std::get<std::string>(*value);

    bool shown = false;
    if (std::shared_ptr<ui::ViewController> presenter =
            VTShareManager::defaultManager()->modalViewControllerPresenter())
        shown = client_->presentShareDialog(*presenter, message, nullptr, link,
                                            [weak = weak_from_this(), callback, facebookAvailable](
                                                FCNativeDialogResult result, const std::optional<fnd::Error>& error) {
                                                if (auto self = weak.lock())
                                                    self->isDisplayingDialog_ = false;
                                                if (error && facebookAvailable)
                                                    ShowOKAlert(fnd::localizedString("Error"),
                                                                fnd::localizedString(std::string(kPostErrorMessage)));
                                                else if (result == FCNativeDialogResultSucceeded && callback)
                                                    callback();
                                            });
    else
        isDisplayingDialog_ = false;  // nothing to show a sheet over: as a sheet that failed at once
    if (!shown && !likePreUploadingViewController_)
        openMessageEditor(message, std::move(callback), std::move(postParameters));
}

void VTFacebookShareManager::openMessageEditor(const std::string& message, Callback callback,
                                               std::optional<FCRequestParameters> postParameters)
{
    isDisplayingDialog_ = true;
    auto weak = weak_from_this();
    auto cancel = [weak] {
        if (auto self = weak.lock())
            self->closeMessageEditor();
    };
    auto done = [weak, callback, postParameters, cancel] {
        auto self = weak.lock();
        if (!self || !self->likePreUploadingViewController_)
            return;
        const std::string edited = self->likePreUploadingViewController_->editedMessage();
        // The editor goes first: the post's answer may bring it back.
        cancel();
        // A post that does not go out brings the editor back with the text,
        // so nothing typed is lost and Post can be pressed again.
        self->publish(edited, callback, postParameters, [weak, edited, callback, postParameters](bool failed) {
            if (failed)
                ShowOKAlert(fnd::localizedString("Error"), fnd::localizedString(std::string(kPostErrorMessage)));
            if (auto again = weak.lock())
                again->reopenMessageEditor(edited, callback, postParameters);
        });
    };
    auto editor = LikePreUploadingViewController::controllerWithDoneBlock(std::move(done), std::move(cancel));
    likePreUploadingViewController_ = editor;
    editor->setServiceType(LikePreUploadingViewController::kServiceFacebook);
    editor->setMessage(message);
    VTShareManager::defaultManager()->presentModalViewController(editor, true);
}

void VTFacebookShareManager::closeMessageEditor()
{
    isDisplayingDialog_ = false;
    editorClosing_ = true;
    VTShareManager::defaultManager()->dismissModalViewControllerAnimated(true, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->editorClosing_ = false;
        if (Callback reopen = std::exchange(self->reopenAfterClosing_, nullptr))
            reopen();
    });
    likePreUploadingViewController_.reset();
}

void VTFacebookShareManager::reopenMessageEditor(const std::string& message, Callback callback,
                                                 std::optional<FCRequestParameters> postParameters)
{
    // Another post that came up meanwhile keeps the screen.
    auto reopen = [weak = weak_from_this(), message, callback, postParameters] {
        auto self = weak.lock();
        if (self && !self->isDisplayingDialog_ && !self->likePreUploadingViewController_)
            self->openMessageEditor(message, callback, postParameters);
    };
    // Nothing can be presented while the last editor is still sliding off.
    if (editorClosing_)
        reopenAfterClosing_ = std::move(reopen);
    else
        reopen();
}

void VTFacebookShareManager::postMessageWithPresetCode(const std::string& code)
{
    const std::string store = kVTShareManagerAppStoreURL();
    const std::optional<fnd::URL> storeURL = fnd::URL::parse(store);
    FCRequestParameters parameters;
    parameters.set("name", std::string(kVTShareManagerImageName) + " on iTunes");
    parameters.set("link", store);
    parameters.set("caption", storeURL ? storeURL->host() : std::string());
    parameters.set("picture", kVTShareManagerProductIconURL());
    parameters.set("accessToken", client_->activeSessionAccessToken());
    postMessageWithUI(presetCodeMessageWithPresetCode(code), nullptr, std::move(parameters));
}

void VTFacebookShareManager::postMessage(const std::string& message, Callback callback)
{
    postMessage(message, std::move(callback), std::nullopt);
}

void VTFacebookShareManager::postMessage(const std::string& message, Callback callback,
                                         std::optional<FCRequestParameters> postParameters)
{
    publish(message, std::move(callback), std::move(postParameters), [](bool failed) {
        if (failed)
            ShowOKAlert(fnd::localizedString("Error"), fnd::localizedString(std::string(kPostErrorMessage)));
    });
}

void VTFacebookShareManager::publish(const std::string& message, Callback callback,
                                     std::optional<FCRequestParameters> postParameters, NotPosted notPosted)
{
    VTFacebookClient::Request request;
    if (postParameters) {
        if (!postParameters->find("message"))
            postParameters->set("message", message);
        request.kind = VTFacebookClient::RequestKind::GraphPath;
        request.graphPath = "me/feed";
        request.httpMethod = "POST";
        request.parameters = std::move(*postParameters);
    } else {
        request.kind = VTFacebookClient::RequestKind::StatusUpdate;
        request.message = message;
    }
    client_->openWithWritePermissions(
        {"publish_stream"}, [weak = weak_from_this(), request, callback, notPosted](VTFacebookSignIn signIn) {
            auto self = weak.lock();
            if (!self)
                return;
            if (!signIn) {
                notPosted(!signIn.stoppedByUser);
                return;
            }
            self->client_->startRequest(request, kRequestTimeout,
                                        [callback, notPosted](const std::optional<fnd::Error>& error) {
                                            if (error)
                                                notPosted(true);
                                            else if (callback)
                                                callback();
                                        });
        });
}

std::string VTFacebookShareManager::likeURL() { return kVTShareManagerFacebookLikeAppURL(); }

std::string VTFacebookShareManager::defaultMessage()
{
    return "Great photo editing app " + std::string(kVTShareManagerImageName) + " " + kVTShareManagerAppSiteURL();
}

std::string VTFacebookShareManager::presetCodeMessageWithPresetCode(const std::string& code)
{
    return "Sharing my " + std::string(kVTShareManagerImageName) + " effect mix, check it on your pics: " + code;
}

gfx::ImageRef VTFacebookShareManager::presetSharePreviewImage()
{
    return gfx::Image::named(kPresetSharePreviewImageName);
}
