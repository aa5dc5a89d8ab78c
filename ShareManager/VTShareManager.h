#pragma once

#include "services/MailComposeViewController.h"

#include "graphics/Image.h"

#include "foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The signed-in Facebook user, kept in the user defaults; the options
// screen's reset removes them.
inline constexpr std::string_view kFacebookUserNameKey = "Facebook_user_name";
inline constexpr std::string_view kFacebookUserUIDKey = "Facebook_user_uid";

inline constexpr std::string_view kHandleOpenUrlNotification = "HandleOpenUrlNotification";
inline constexpr std::string_view kHandleOpenUrlKey = "HandleOpenUrlKey";
// Whether the Facebook consent alert is due: absent or YES asks (again).
inline constexpr std::string_view kShowVorteskaAlert = "kShowVorteskaAlert";
inline constexpr std::string_view kVTShareManagerDenyFBAuthorizationNotification =
    "kVTShareManagerDenyFBAuthorizationNotification";

// Sends the edited image (and texts) to every destination. One per process;
// every operation runs on the main thread and reports through its block.
class VTShareManager : public std::enable_shared_from_this<VTShareManager>,
                       public svc::MailComposeViewControllerDelegate {
public:
    // Called with the manager and whether the operation succeeded.
    using CompletionBlock = std::function<void(VTShareManager& manager, bool success)>;

    static std::shared_ptr<VTShareManager> defaultManager();
    // The same answer as Network's online check.
    static bool connectedToNetwork();

    // Posts "HandleOpenUrlNotification" (no object) with the URL under
    // "HandleOpenUrlKey", for the web sign-ins waiting for their callback.
    void postNotificationForUrl(const std::string& url);

    // The metadata written into every JPEG made from now on (a copy is
    // kept); null for none.
    void setMetadataForCurrentImage(const fnd::Value& metadata) { metadataForCurrentImage_ = metadata; }
    const fnd::Value& metadataForCurrentImage() const { return metadataForCurrentImage_; }

    // Whether the Facebook consent alert is due (no system Facebook account
    // exists here, so only the stored answer counts).
    bool shouldShowVorteskaFacebokAlert() const;
    // The consent alert: Ok stores NO and runs the block; Deny stores YES,
    // posts the deny notification and runs nothing.
    void showVorteskaFacebookAlertWithCompletionBlock(std::function<void()> block);

    // Writes the image into the Documents folder as "IMG_<yymmdd>_<n>.jpg"
    // (n the first free number from 1) in the background, with the kept
    // metadata, else as JPEG of quality 0.95; tells the user how it went and
    // calls the block, on the background queue, with the result.
    void saveImageToDocuments(gfx::ImageRef image, CompletionBlock block);

    // Opens the mail composer with the subject and body (and the image data
    // as "Lumetra_image.jpg" when given). Offline: the no-connection alert;
    // without a mail account: "Mail account is not configured.". The block
    // gets, once, whether the composer closed without an error.
    void sendMailWithSubject(const std::string& subject, const std::string& body, bool isHTML,
                             std::optional<fnd::Data> imageData, CompletionBlock completionBlock);
    void mailComposeController(svc::MailComposeViewController& controller, svc::MailComposeResult result,
                               const std::optional<fnd::Error>& error) override;

    // Posting to Twitter and Facebook: the network check and (for Facebook)
    // the consent alert first; the services themselves are not in this
    // version, which a one-button alert says. Nothing is sent anywhere.
    void tweetMessage(const std::string& message);
    void postPresetCodeToFacebook(const std::string& presetCode);

    static constexpr const char* kProductName = "Lumetra";

private:
    static void showServiceNotAvailableAlert(const std::string& service);

    fnd::Value metadataForCurrentImage_;
    // The block of the composer on screen, taken when that composer reports.
    CompletionBlock mailCompletionBlock_;
    const void* mailComposer_ = nullptr;  // compared only, never dereferenced
};
