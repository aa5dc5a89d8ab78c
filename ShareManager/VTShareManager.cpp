#include "ShareManager/VTShareManager.h"

#include "ShareManager/DocumentsExport.h"
#include "ShareManager/Network/Network.h"
#include "ShareManager/ShareServiceSetups.h"
#include "ShareManager/UI/VTUIAlertView.h"

#include "facebook/session/VTFacebookSession.h"

#include "uikit/AlertView.h"

#include "foundation/Bundle.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"
#include "foundation/Settings.h"
#include "foundation/UserDefaults.h"

#include <optional>

namespace {

constexpr std::string_view kAppSiteURLSetting = "app_site_url";
constexpr std::string_view kLikePagePath = "/appdata/lumetrax/like_btn.html";
constexpr std::string_view kProductIconPath = "/appdata/lumetrax/fx_icon.png";

}  // namespace

void VTShareManager::showOneButtonAlert(const std::string& title, const std::string& message)
{
    auto localized = [](const std::string& text) { return text.empty() ? text : fnd::localizedString(text); };
    ui::AlertView::create(localized(title), localized(message), {}, fnd::localizedString("OK"))->show();
}

void VTShareManager::showFacebookLoginErrorAlert() { VTFacebookSession::showLoginErrorAlert(); }

std::string kVTShareManagerAppStoreURL() { return fnd::Settings::shared().string(kVTShareManagerStorePageURLSetting); }

namespace {

// A file on the maker's content host; empty when the host is not configured
// or not a URL (logged).
std::string contentHostURL(std::string_view path)
{
    const fnd::Result<std::string> root =
        fnd::Settings::shared().url(kVTShareManagerNewsHostSetting, {"http", "https"});
    if (!root) {
        fnd::log("content host: " + root.error().localizedDescription());
        return {};
    }
    return root->empty() ? *root : *root + std::string(path);
}

}  // namespace

std::string kVTShareManagerFacebookLikeAppURL() { return contentHostURL(kLikePagePath); }

std::string kVTShareManagerProductIconURL() { return contentHostURL(kProductIconPath); }

std::string kVTShareManagerAppSiteURL() { return fnd::Settings::shared().string(kAppSiteURLSetting); }

VTShareManager::~VTShareManager()
{
    if (imageServicePreUploadingViewController_ && imageServicePreUploadingViewController_->isViewLoaded())
        imageServicePreUploadingViewController_->view()->removeFromSuperview();
}

std::shared_ptr<VTShareManager> VTShareManager::defaultManager()
{
    static const std::shared_ptr<VTShareManager> shared = std::make_shared<VTShareManager>();
    return shared;
}

bool VTShareManager::connectedToNetwork() { return Network::connectedToNetwork(); }

void VTShareManager::evaluateCompletionBlock(const CompletionBlock& block, bool result) const
{
    if (block)
        block(*defaultManager(), result);
}

void VTShareManager::showAlertLoginInSettingsToServiceNamed(const std::string& serviceName)
{
    showOneButtonAlert("Please login to " + serviceName + " in Settings app first.", "");
}

std::string VTShareManager::savedImageMessage(const std::string& place, const std::string& savedFile)
{
    return "Image saved to your " + place + " (" +
        fnd::Paths::abbreviatingWithTildeInPath(fnd::Paths::deletingLastPathComponent(savedFile)) + ")";
}

void VTShareManager::showNetworkErrorAlert() { showOneButtonAlert("Network Error", "Please, try again later"); }

void VTShareManager::postNotificationForUrl(const std::string& url)
{
    fnd::Value userInfo = fnd::Value::dictionary();
    userInfo.set(kVTShareManagerNotificationURLKey, url);
    fnd::NotificationCenter::defaultCenter().post(std::string(kVTShareManagerHandleOpenURLNotificationName),
                                                  static_cast<const void*>(nullptr), userInfo);
}

bool VTShareManager::shouldShowVorteskaFacebokAlert() const
{
    // The system's account asks its own consent.
    if (VTFacebookSession::systemAccountAvailable())
        return false;
    const fnd::Value stored = fnd::UserDefaults::standard().objectForKey(kShowVorteskaAlert);
    return stored.isNull() || fnd::UserDefaults::standard().boolForKey(kShowVorteskaAlert);
}

void VTShareManager::showVorteskaFacebookAlertWithCompletionBlock(std::function<void()> block)
{
    const std::string message = fnd::localizedString(
        std::string(kVTShareManagerImageName) +
        " requires connection to your Facebook account to conduct this operation. The app won't have access to your "
        "personal information and will not be able to access your account by itself.");
    VTUIAlertView::showWithTitle(
        fnd::localizedString("Info"), message, fnd::localizedString("Deny"),
        [] {
            // Ask again next time.
            fnd::UserDefaults::standard().setBool(true, kShowVorteskaAlert);
            fnd::NotificationCenter::defaultCenter().post(std::string(kVTShareManagerDenyFBAuthorizationNotification));
        },
        fnd::localizedString("Ok"),
        [block = std::move(block)] {
            fnd::UserDefaults::standard().setBool(false, kShowVorteskaAlert);
            if (block)
                block();
        });
}

void VTShareManager::saveImageToDocuments(gfx::ImageRef image, CompletionBlock block)
{
    showWaitingAlertWithProgress(false, "Saving...");
    fnd::DispatchQueue::global()->async([self = shared_from_this(), image = std::move(image),
                                         metadata = metadataForCurrentImage_, block = std::move(block)] {
        std::optional<std::string> savedPath;
        if (image)
            if (fnd::Result<std::string> written = writeImageToDocuments(*image, metadata))
                savedPath = written.value();
        const bool saved = savedPath.has_value();
        const std::string message =
            saved ? savedImageMessage("documents folder", *savedPath) : "Can't save image to your documents folder";
        fnd::DispatchQueue::main()->async([self, message] {
            self->hideWaitingAlert();
            ui::AlertView::create("", message, {}, "OK")->show();
        });
        if (block)
            block(*self, saved);
    });
}

void VTShareManager::sendMailWithSubject(const std::string& subject, const std::string& body, bool isHTML,
                                         std::optional<fnd::Data> imageData, CompletionBlock completionBlock)
{
    // The server and sender are read now: settings added while the editor
    // runs count at once, and without them no composer opens.
    if (!requireServiceSetup(service_setups::mail()))
        return;
    if (!connectedToNetwork()) {
        Network::showHaveNotConnectionToInternetAlert();
        return;
    }
    auto composer = std::make_shared<svc::MailComposeViewController>();
    mailCompletionBlock_ = std::move(completionBlock);
    mailComposer_ = composer.get();
    composer->setMailComposeDelegate(std::weak_ptr<svc::MailComposeViewControllerDelegate>(shared_from_this()));
    composer->setMessageBody(body, isHTML);
    composer->setSubject(subject);
    if (imageData)
        composer->addAttachmentData(std::move(*imageData), "image/jpeg",
                                    std::string(kVTShareManagerImageName) + "_image.jpg");
    presentModalViewController(composer, true);
}

void VTShareManager::mailComposeController(svc::MailComposeViewController& controller,
                                           svc::MailComposeResult /*result*/, const std::optional<fnd::Error>& error)
{
    // Once per mail, and only that mail's: a late second report, or the
    // report of a composer a newer mail replaced, finds no block (a composer
    // still up goes all the same).
    if (&controller != mailComposer_) {
        controller.dismissViewController(true);
        return;
    }
    dismissModalViewControllerAnimated(true);
    mailComposer_ = nullptr;
    if (CompletionBlock block = std::exchange(mailCompletionBlock_, nullptr))
        block(*this, !error.has_value());
}
