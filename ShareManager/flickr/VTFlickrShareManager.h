#pragma once

#include "ShareManager/ServiceShareRun.h"
#include "ShareManager/flickr/FlickrAuthDialogViewController.h"

#include "webclient/FRFlickrAPIContext.h"
#include "webclient/FRFlickrAPIRequest.h"

#include "graphics/Image.h"

#include "foundation/Notification.h"
#include "foundation/ObservationToken.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class VTShareManager;

// The signed-in Flickr user, kept in the user defaults.
inline constexpr std::string_view kFlickrAuthTokenKey = "FlickrAuthToken";
inline constexpr std::string_view kFlickrUserNameKey = "FlickrUserName";
// The application's key pair at Flickr (secrets: never logged).
inline constexpr std::string_view kFlickrAPIKeySetting = "flickr_api_key";
inline constexpr std::string_view kFlickrSharedSecretSetting = "flickr_shared_secret";
// What the one request object is doing, in its session information.
inline constexpr std::string_view kGetAuthTokenStep = "kGetAuthTokenStep";
inline constexpr std::string_view kUploadStep = "kUploadStep";

// Signs the user in to Flickr through the web sign-in (the page in
// FlickrAuthDialogViewController, the one-time frob coming back through the
// application's callback URL and "HandleOpenUrlNotification", exchanged for
// a token) and uploads the image, telling the share manager of the progress
// and the outcome. Main thread only; made with create().
class VTFlickrShareManager : public ServiceShareRun,
                             public FRFlickrAPIRequestDelegate,
                             public FlickrAuthDialogViewControllerDelegate,
                             public std::enable_shared_from_this<VTFlickrShareManager> {
public:
    static constexpr double kRequestTimeout = 60.0;
    static constexpr float kJPEGQuality = 0.7f;

    // Observes the share manager's open-URL notification.
    static std::shared_ptr<VTFlickrShareManager> create();

    // ---- the API objects, made on first use with the settings' key pair;
    // each sign-in and upload takes the key pair and endpoints afresh
    const std::shared_ptr<FRFlickrAPIContext>& flickrApiContext() const { return flickrApiContext_; }
    const std::shared_ptr<FRFlickrAPIRequest>& flickrApiRequest();
    // The sign-in dialog while it is shown.
    const std::shared_ptr<FlickrAuthDialogViewController>& flickrAuthViewController() const
    {
        return flickrAuthViewController_;
    }

    // A non-empty token is stored.
    bool isFlickrAuthorized() const;
    std::string flickrUserName() const;
    // The caption of the last upload when it failed (for the next caption
    // form); nothing after a success.
    const std::optional<std::string>& failedCaption() const { return failedCaption_; }

    // Presents the sign-in dialog with the service's sign-in page for write
    // permission. Without the key pair configured it says so (the network
    // error alert) and the completion block hears NO.
    void loginToFlickr();
    // The open-URL notification: a URL with a "frob" query parameter is the
    // sign-in's callback; any other belongs to someone else.
    void handleOpenURL(const fnd::Notification& notification);
    // Exchanges the URL's frob for a token and closes the dialog; ignored
    // unless the sign-in dialog is shown.
    void assignFrobFromURL(const fnd::URL& url);
    // Uploads the image as "<program>_image.jpg" with the caption as its title and
    // "Sent from <program>" as its description.
    void uploadImage(const gfx::ImageRef& image, const std::string& caption);
    // Forgets the token and the user name and the API host's cookies.
    void logoutFromFlickr();
    void clearFlickrCookies();

    // ---- FRFlickrAPIRequestDelegate
    void flickrAPIRequestDidCompleteWithResponse(FRFlickrAPIRequest& request, const fnd::Value& response) override;
    void flickrAPIRequestDidFailWithError(FRFlickrAPIRequest& request, const fnd::Error& error) override;
    void flickrAPIRequestImageUploadSentBytes(FRFlickrAPIRequest& request, uint64_t sentBytes,
                                              uint64_t totalBytes) override;
    // ---- FlickrAuthDialogViewControllerDelegate: the user cancelled.
    void viewControllerDidFinish(FlickrAuthDialogViewController& dialog) override;

private:
    VTFlickrShareManager() = default;
    bool hasKeyPair() const;
    // Before a sign-in or an upload: the key pair and endpoints as the
    // settings file has them now, into the API objects (made when missing),
    // so that a key the user corrects counts at the next try. False (and
    // logged) without a complete key pair.
    bool takeSettings();
    void setStep(std::string_view step);
    bool isStep(std::string_view step) const;
    void closeDialog();
    void storeToken(const fnd::Value& response);
    // The upload or token call failed: the alert for `authenticationFailed`
    // or a network error, and NO.
    void fail(bool authenticationFailed);

    std::shared_ptr<FRFlickrAPIContext> flickrApiContext_;
    std::shared_ptr<FRFlickrAPIRequest> flickrApiRequest_;
    std::shared_ptr<FlickrAuthDialogViewController> flickrAuthViewController_;
    std::optional<std::string> uploadingCaption_;
    std::optional<std::string> failedCaption_;
    fnd::ObservationToken openURLObservation_;
};
