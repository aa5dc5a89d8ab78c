#pragma once

#include "ShareManager/ShareTypes.h"
#include "ShareManager/UI/ImageServicePreUploadingViewController.h"

#include "postcard/screens/PCPostcardController.h"

#include "services/ComposeViewController.h"
#include "services/DocumentInteractionController.h"
#include "services/MailComposeViewController.h"
#include "services/PrintInteractionController.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/AlertView.h"
#include "uikit/Label.h"
#include "uikit/ProgressView.h"
#include "uikit/ViewController.h"
#include "uikit/Window.h"

#include "graphics/Image.h"

#include "foundation/ApplicationName.h"
#include "foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class VTFacebookShareManager;
class VTTwitterShareManager;
class VTFlickrShareManager;
class VTTumblrShareManager;

// The signed-in Facebook user, kept in the user defaults; the options
// screen's reset removes them.
inline constexpr std::string_view kFacebookUserNameKey = "Facebook_user_name";
inline constexpr std::string_view kFacebookUserUIDKey = "Facebook_user_uid";

// The program's name in texts and file names (the other edition's texts name
// that edition themselves).
inline constexpr std::string_view kVTShareManagerImageName = fnd::kApplicationName;
// Posted (no object) with an opened URL under the key, for the web sign-ins
// waiting for their callback.
inline constexpr std::string_view kVTShareManagerHandleOpenURLNotificationName = "HandleOpenUrlNotification";
inline constexpr std::string_view kVTShareManagerNotificationURLKey = "HandleOpenUrlKey";

// The product's store page, which the like panel's rating opens and texts link to.
inline constexpr std::string_view kVTShareManagerStorePageURLSetting = "store_page_url";
// The maker's content host, despite its name a URL root ("http://host"): the
// news banner's feed, the like page and the product icon of preset posts.
inline constexpr std::string_view kVTShareManagerNewsHostSetting = "news_host";
// The postcard service's key for this application: a secret, read at each
// use and never logged.
inline constexpr std::string_view kPostcardApplicationKeySetting = "postcard_application_key";

// The addresses texts link to, read from the settings at each use: the store
// page (`store_page_url`), the like page on the maker's content host
// (`news_host` + its path) and the product's site (`app_site_url`); empty
// when not configured.
std::string kVTShareManagerAppStoreURL();
std::string kVTShareManagerFacebookLikeAppURL();
std::string kVTShareManagerAppSiteURL();
// The product's icon on the maker's content host (`news_host` + its path),
// the picture of a preset post; empty when not configured.
std::string kVTShareManagerProductIconURL();
// Whether the Facebook consent alert is due: absent or YES asks (again).
inline constexpr std::string_view kShowVorteskaAlert = "kShowVorteskaAlert";
inline constexpr std::string_view kVTShareManagerDenyFBAuthorizationNotification =
    "kVTShareManagerDenyFBAuthorizationNotification";

// Sends the edited image (and texts) to every destination. One per process;
// every operation runs on the main thread and reports through its block.
// Sharing screens are presented through it (over whatever modal screen is on
// top), the runs show their waiting alert through it, and the caption form of
// the web services is laid over the screen by it.
class VTShareManager : public std::enable_shared_from_this<VTShareManager>,
                       public svc::MailComposeViewControllerDelegate,
                       public svc::PrintInteractionControllerDelegate,
                       public svc::DocumentInteractionControllerDelegate,
                       public ImageServicePreUploadingViewControllerDelegate,
                       public PCPostcardControllerDelegate {
public:
    // Called with the manager and whether the operation succeeded.
    using CompletionBlock = std::function<void(VTShareManager& manager, bool success)>;

    VTShareManager() = default;
    ~VTShareManager() override;
    VTShareManager(const VTShareManager&) = delete;
    VTShareManager& operator=(const VTShareManager&) = delete;

    static std::shared_ptr<VTShareManager> defaultManager();
    // The same answer as Network's online check.
    static bool connectedToNetwork();

    // Calls the block at once, on this thread, with the shared manager; a
    // null block does nothing.
    void evaluateCompletionBlock(const CompletionBlock& block, bool result) const;

    // ---- the presenter
    // The key window, else the first of the application's windows.
    ui::Window* applicationWindow() const;
    // The end of the modal chain from that window's root: the controller a
    // sharing screen comes up over.
    std::shared_ptr<ui::ViewController> modalViewControllerPresenter() const;
    // Presents through the presenter and remembers it for the dismissal.
    // Without a presenter (no window, or one without a root) nothing is
    // presented and the inconsistency is logged.
    void presentModalViewController(const std::shared_ptr<ui::ViewController>& controller, bool animated);
    // The same with the controller as the root of a new navigation controller.
    void presentModalViewControllerWithNavigationController(const std::shared_ptr<ui::ViewController>& controller,
                                                            bool animated);
    // Dismisses what the remembered presenter presented; the completion runs
    // once it has gone (at once when nothing is presented, or when what it
    // showed is a card of the modal hook's, which animates out on its own).
    void dismissModalViewControllerAnimated(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ui::ViewController> savedModalViewControllerPresenter() const
    {
        return savedModalViewControllerPresenter_.lock();
    }

    // ---- the waiting alert
    // A buttonless alert with the title and a spinner; with progress also a
    // text line ("Preparing...") and a bar (0). A waiting alert still up is
    // taken down first.
    void showWaitingAlertWithProgress(bool progress, const std::string& title);
    // The upload has sent `fraction` of `imageLength` bytes: the bar shows the
    // fraction, the line "<sent> kb of <total> kb", or "Finishing upload..."
    // once everything is sent.
    void showImageUploadProgress(float fraction, unsigned imageLength);
    void hideWaitingAlert();
    bool hasWaitingAlert() const { return waitingAlert_ != nullptr; }
    const std::shared_ptr<ui::AlertView>& waitingAlert() const { return waitingAlert_; }
    const std::shared_ptr<ui::Label>& waitingAlertBytesSentLabel() const { return waitingAlertBytesSentLabel_; }
    const std::shared_ptr<ui::ProgressView>& waitingAlertUploadProgressView() const
    {
        return waitingAlertUploadProgressView_;
    }

    // ---- the caption step of the web services
    // Lays the caption form for the service over the screen shown now (the
    // root's modal screen when there is one). While a form is up, does
    // nothing. Once the upload block has run the form is taken away.
    // `initialCaption` replaces the service's default caption.
    void startPreUploadingForService(ImageServiceType type, gfx::ImageRef image, UploadBlock uploadBlock,
                                     std::optional<std::string> initialCaption = {});
    const std::shared_ptr<ImageServicePreUploadingViewController>& imageServicePreUploadingViewController() const
    {
        return imageServicePreUploadingViewController_;
    }
    // The form's messages; a form other than the one up is ignored.
    void imageServicePreUploadingViewControllerDidFinish(ImageServicePreUploadingViewController& form) override;
    void imageServicePreUploadingLogOutForService(ImageServiceType type,
                                                  ImageServicePreUploadingViewController& form) override;
    std::string imageServicePreUploadingUserNameForService(ImageServiceType type,
                                                           ImageServicePreUploadingViewController& form) override;
    void imageServicePreUploadingStartUploadingForService(ImageServiceType type, const std::string& description,
                                                          int resolutionImage,
                                                          ImageServicePreUploadingViewController& form) override;

    // ---- alerts
    // "Please login to <service> in Settings app first." with "OK".
    static void showAlertLoginInSettingsToServiceNamed(const std::string& serviceName);
    // "Network Error" / "Please, try again later" / "OK".
    static void showNetworkErrorAlert();
    // "Image saved to your <place> (<the file's folder>)": a save says where
    // the picture went.
    static std::string savedImageMessage(const std::string& place, const std::string& savedFile);
    // VTFacebookSession::showLoginErrorAlert: a Facebook sign-in failed.
    void showFacebookLoginErrorAlert();

    // Posts kVTShareManagerHandleOpenURLNotificationName (no object) with the
    // URL under kVTShareManagerNotificationURLKey.
    void postNotificationForUrl(const std::string& url);

    // The metadata written into every JPEG made from now on (a copy is
    // kept); null for none.
    void setMetadataForCurrentImage(const fnd::Value& metadata) { metadataForCurrentImage_ = metadata; }
    const fnd::Value& metadataForCurrentImage() const { return metadataForCurrentImage_; }

    // Whether the Facebook consent alert is due: the stored answer (absent
    // asks), but never with a system Facebook account.
    bool shouldShowVorteskaFacebokAlert() const;
    // The consent alert: Ok stores NO and runs the block; Deny stores YES,
    // posts the deny notification and runs nothing.
    void showVorteskaFacebookAlertWithCompletionBlock(std::function<void()> block);

    // Writes the image into the Documents folder as "IMG_<yymmdd>_<n>.jpg"
    // (n the first free number from 1) in the background, with the kept
    // metadata, else as JPEG of quality 0.95, behind the waiting alert
    // "Saving..."; tells the user how it went and calls the block, on the
    // background queue, with the result.
    void saveImageToDocuments(gfx::ImageRef image, CompletionBlock block);

    // Saves the image to the photo album behind the waiting alert "Saving...":
    // with the kept metadata through the assets library, the caller waiting
    // (the main loop turning) until it has answered; without, through the
    // album writer, answering later. Tells the user how it went; the block
    // gets whether the save succeeded.
    void saveImageToPhotoAlbum(gfx::ImageRef image, CompletionBlock completionBlock);
    // The album save's end (`saved`: the file written, or why none was): the
    // alert, naming the album's folder, `contextInfo` (that save's own block)
    // with the outcome, and the waiting alert taken down.
    void imageDidFinishSavingWithError(const gfx::ImageRef& image, const fnd::Result<fnd::URL>& saved,
                                       const CompletionBlock& contextInfo);
    // The block of the album save started last.
    const CompletionBlock& saveToPhotoAlbumCompletionBlock() const { return saveToPhotoAlbumCompletionBlock_; }

    // Puts the image on the general pasteboard in the background behind the
    // waiting alert "Copying...", says so, and calls the block with YES on
    // the background queue.
    void copyImageToClipboard(gfx::ImageRef image, CompletionBlock completionBlock);

    // Mails the image as "<program>_image.jpg" (with the kept metadata, else
    // JPEG of quality 0.7) under a body naming the program, linked to the
    // store page when `store_page_url` is set.
    void uploadImageToMail(gfx::ImageRef image, CompletionBlock completionBlock);
    // Mails the program's name and store page to a friend (subject the
    // program's name, no attachment; no link when `store_page_url` is unset).
    void recommendViaEmail();

    // The print panel for the image (job "<program> printing", one-sided),
    // pointing into `presentationView` when given. The block gets YES when
    // the job completed or the user cancelled; a failure is logged and told.
    void printImage(gfx::ImageRef image, CompletionBlock completionBlock, ui::View* presentationView);
    void printImage(gfx::ImageRef image, CompletionBlock completionBlock)
    {
        printImage(std::move(image), std::move(completionBlock), nullptr);
    }

    // Opens the store page (`store_page_url`; without it, the alert that
    // names it), online only.
    void reviewAppOnAppStore();

    // Hands the image to Instagram: refused (NO) below 612 points a side or
    // without Instagram; else "image.igo" in Documents (with the kept
    // metadata, else JPEG of quality 1.0) offered in the open-in menu to the
    // applications of Instagram's own type, and when there are none
    // "image.ig" to those of its general photo type. The block hears once:
    // YES when an application got the file, NO otherwise.
    void shareImageWithInstagram(gfx::ImageRef image, CompletionBlock completionBlock, ui::View* presentationView);
    void shareImageWithInstagram(gfx::ImageRef image, CompletionBlock completionBlock, ui::View* presentationView,
                                 bool showFullList);
    void documentInteractionControllerDidDismissOpenInMenu(svc::DocumentInteractionController& controller) override;
    void documentInteractionControllerDidEndSendingToApplication(svc::DocumentInteractionController& controller,
                                                                 const std::string& application) override;
    const std::shared_ptr<svc::DocumentInteractionController>& documentInteractionController() const
    {
        return documentInteractionController_;
    }
    const CompletionBlock& shareWithInstagramCompletionBlock() const { return shareWithInstagramCompletionBlock_; }

    // Hands the image to the postcard client with the service's key (setting
    // `postcard_application_key`). With more than one window the client comes
    // up a second later, under a clear cover that keeps touches off meanwhile.
    // The block gets YES when an order went through, NO when the user left or
    // the client could not start. Without the service's settings
    // (`postcard_api_host`, `postcard_application_key`, `postcard_hello_key`)
    // the alert that names them comes instead and the block gets NO.
    void shareImageWithPostcard(gfx::ImageRef image, CompletionBlock completionBlock);
    void postcardControllerDidFinish(PCPostcardController& controller) override;
    void postcardControllerDidCancel(PCPostcardController& controller) override;
    void postcardControllerDidFailInitiationWithError(PCPostcardController& controller,
                                                      const fnd::Error& error) override;
    const CompletionBlock& shareWithSencerelyCompletionBlock() const { return shareWithSencerelyCompletionBlock_; }

    // The other edition of the product, reached through the photo hand-off's
    // named pasteboard (setting `photo_handoff_pasteboard`) and its URL
    // scheme (`lumetra_handoff_scheme`): "<scheme>://image".
    static std::string shareToLumetraURL();
    static bool canShareToLumetra();
    // Puts the image on the hand-off pasteboard (persistent) in the
    // background behind "Exporting...", then opens the other edition; the
    // block gets YES. Nothing without the other edition.
    void shareImageWithLumetra(gfx::ImageRef image, CompletionBlock completionBlock);
    // Offers the other edition's store page (`lumetra_store_page_url`).
    static void proposeToBuyLumetra();

    // Opens the mail composer with the subject and body (and the image data
    // as "<program>_image.jpg" when given). Without the mail server and
    // sender in the settings: the alert that names them; offline: the
    // no-connection alert. The block gets, once, whether the composer closed
    // without an error.
    void sendMailWithSubject(const std::string& subject, const std::string& body, bool isHTML,
                             std::optional<fnd::Data> imageData, CompletionBlock completionBlock);
    void mailComposeController(svc::MailComposeViewController& controller, svc::MailComposeResult result,
                               const std::optional<fnd::Error>& error) override;

    // The send-to screen of the partner applications in a new navigation
    // controller, through the presenter. The screen closes itself and hands
    // the image over; the block is never called.
    void shareImageWithPhotoAppLink(gfx::ImageRef image, CompletionBlock completionBlock);

    // ---- Facebook (VTShareManagerFacebook.cpp)
    // Each operation checks the settings first (missing: the alert naming
    // them and nothing more), then the network (offline: the no-connection
    // alert and nothing more), then does its work at once or, while the
    // consent alert is due, only after its Ok.
    // Made on first use and kept.
    std::shared_ptr<VTFacebookShareManager> facebookShareManager();
    // Replaces the kept manager (null: made anew on next use) and forgets a
    // failed upload's caption.
    void setFacebookShareManagerForTesting(std::shared_ptr<VTFacebookShareManager> manager);
    // Sign-in, then the system share sheet with the image, else the caption
    // form whose Upload sends the photo. Nothing while a caption form is up;
    // the block is never called. A failed upload's caption comes back in the
    // next form.
    void uploadImageToFacebook(gfx::ImageRef image, CompletionBlock completionBlock);
    // Sign-in, then the application's like message; the like page opens once it went out.
    void likeAppOnFacebook();
    // Sign-in, then the preset code's message.
    void postPresetCodeToFacebook(const std::string& presetCode);
    // With the system's compose class: its Facebook sheet with the message
    // (or, without an account, the Settings log-in alert); without it,
    // sign-in and then the message through the share sheet or the editor.
    void postMesasageToFacebook(const std::string& message);
    void logoutFromFacebook();
    std::string defaultFacebookMessage() const;
    // Makes the consent alert due again.
    void resetVorteskaFacebookAlert();

    // ---- the Twitter, Flickr and Tumblr managers (VTShareManagerServices.cpp)
    // Made on first use and kept for the process.
    const std::shared_ptr<VTTwitterShareManager>& twitterShareManager();
    const std::shared_ptr<VTFlickrShareManager>& flickrShareManager();
    const std::shared_ptr<VTTumblrShareManager>& tumblrShareManager();
    // The caption form's sign-out and user name for Twitter, Flickr and
    // Tumblr (whose sign-out starts a new sign-in at once); false or nothing
    // for the other services.
    bool logOutOfWebService(ImageServiceType type);
    std::optional<std::string> webServiceUserName(ImageServiceType type);
    // A one-button ("OK") alert, its texts through the string table.
    static void showOneButtonAlert(const std::string& title, const std::string& message);

    // ---- the Twitter, Flickr and Tumblr runs (VTShareManagerServiceRuns.cpp)
    // Without the service's settings: the alert naming them and nothing more;
    // offline: the no-connection alert and nothing more (the service manager
    // keeps what it had). Otherwise the service manager gets the image, the
    // block and the run's upload and sign-in follow-up; signed in, the
    // caption form comes at once, else after the sign-in. The form starts
    // with the caption of the service's last failed upload. Upload shows
    // "Uploading..." (Flickr with its progress) and hands the resized image
    // and caption to the service manager, which tells the user and calls
    // the block. With the system's compose class Twitter goes through its
    // sheet with the image and "(taken with #<program>)" instead (without a
    // Twitter account: the Settings log-in alert); the block is not called.
    void uploadImageToTwitter(gfx::ImageRef image, CompletionBlock completionBlock);
    void uploadImageToFlickr(gfx::ImageRef image, CompletionBlock completionBlock);
    // The Tumblr manager keeps the sign-in follow-up, so that signing out
    // from the form (which signs in again) brings the form back.
    void uploadImageToTumblr(gfx::ImageRef image, CompletionBlock completionBlock);
    // The application's default tweet, and a given text, in the message
    // editor after the sign-in (or in the system's sheet); the Twitter
    // manager's image and blocks are cleared first.
    void likeAppOnTwitter();
    void tweetMessage(const std::string& message);
    std::string defaultTwitterMessage();
    std::string tumblrUsername();
    void logoutFromTwitter();
    void logoutFromFlickr();
    void logoutFromTumblrWithLoginAgain(bool loginAgain);
    std::string tumblrBlogToPostURL();
    std::string tumblrBlogTitle();
    // Asks Tumblr for the user's blogs again, which lets the user choose anew.
    void changeSelectedTumblrBlog();

private:
    // With the system's compose class: its sheet for the service with the
    // text (and the image, when given) presented, or without an account the
    // Settings log-in alert for `serviceName`. False (nothing done) when the
    // system has no such class.
    bool presentComposeSheet(svc::ComposeServiceType type, const std::string& serviceName, const std::string& text,
                             gfx::ImageRef image);
    // The message runs of Twitter: the sheet, else the Twitter manager
    // emptied of image and blocks and `work` once the user is signed in.
    void runTwitterMessage(const std::string& text, std::function<void(VTTwitterShareManager& twitter)> work);
    // Calls the postcard block once with the outcome and forgets it.
    void finishPostcard(bool success);
    bool writeInstagramFile(const gfx::Image& image, const std::string& path) const;
    // Takes the form's view away and forgets the form, when it is the one up.
    bool dropPreUploadingForm(const ImageServicePreUploadingViewController& form);
    // The web services' operations start here: false (and the no-connection
    // alert) when offline.
    static bool networkReachable();
    // Facebook's operations start here: false (and the alert that names what
    // to set) without the settings, else as `networkReachable`.
    static bool facebookReachable();
    // Runs the work now, or behind the consent alert while it is due.
    void runAfterFacebookConsent(std::function<void()> work);
    // Signs in, then runs the work with the Facebook manager.
    void runSignedInToFacebook(std::function<void(VTFacebookShareManager& facebook)> work);

    fnd::Value metadataForCurrentImage_;
    // The block of the composer on screen, taken when that composer reports.
    CompletionBlock mailCompletionBlock_;
    CompletionBlock saveToPhotoAlbumCompletionBlock_;
    CompletionBlock shareWithInstagramCompletionBlock_;
    CompletionBlock shareWithSencerelyCompletionBlock_;
    std::shared_ptr<svc::DocumentInteractionController> documentInteractionController_;
    const void* mailComposer_ = nullptr;  // compared only, never dereferenced

    // The presenter of the last modal screen; a presenter gone since has
    // nothing left to dismiss.
    std::weak_ptr<ui::ViewController> savedModalViewControllerPresenter_;
    std::shared_ptr<ui::AlertView> waitingAlert_;
    std::shared_ptr<ui::Label> waitingAlertBytesSentLabel_;
    std::shared_ptr<ui::ProgressView> waitingAlertUploadProgressView_;
    std::shared_ptr<ImageServicePreUploadingViewController> imageServicePreUploadingViewController_;

    std::shared_ptr<VTFacebookShareManager> facebookShareManager_;
    // The caption of the last Facebook upload, while that upload failed.
    std::optional<std::string> failedFacebookCaption_;
    std::shared_ptr<VTTwitterShareManager> twitterShareManager_;
    std::shared_ptr<VTFlickrShareManager> flickrShareManager_;
    std::shared_ptr<VTTumblrShareManager> tumblrShareManager_;
};
