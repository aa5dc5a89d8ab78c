#pragma once

#include "ShareManager/UI/LikePreUploadingViewController.h"
#include "ShareManager/facebook/VTFacebookClient.h"

#include "facebook/requests/FCRequestParameters.h"

#include "uikit/AlertView.h"

#include "graphics/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// An alert with the title, the message (both already localised) and "OK",
// without a delegate, shown at once.
void ShowOKAlert(const std::string& title, const std::string& message);

// Everything the sharing screens do with Facebook through its client: sign
// the user in (remembering the name), upload a photo with a caption, offer
// the system share sheet, and post messages to the user's feed, through the
// message editor when the sheet cannot be shown. Owned by the share manager;
// main thread only, the client answering on the main thread.
class VTFacebookShareManager : public std::enable_shared_from_this<VTFacebookShareManager> {
public:
    using Callback = std::function<void()>;
    using LoginBlock = std::function<void(bool signedIn)>;
    // How a photo upload ended; the share manager keeps a failed one's caption.
    using UploadCompletion = std::function<void(bool uploaded)>;

    static constexpr double kRequestTimeout = 30;
    static constexpr std::string_view kUploadErrorMessage =
        "An error occurred while trying to upload image to Facebook. Please try again later";
    static constexpr std::string_view kPostErrorMessage =
        "An error occurred while trying to post your message. Please try again later";

    // Gives the client the product's Facebook identifier.
    explicit VTFacebookShareManager(std::shared_ptr<VTFacebookClient> client = VTFacebookClient::applicationClient());

    // A message post is on screen (the share sheet or the editor).
    bool isDisplayingDialog() const { return isDisplayingDialog_; }
    // The message editor on screen; null when none.
    const std::shared_ptr<LikePreUploadingViewController>& likePreUploadingViewController() const
    {
        return likePreUploadingViewController_;
    }
    // The stored name of the signed-in user; empty when none.
    std::string userName() const;

    // Signs in for reading; the block hears YES once signed in (the name
    // stored when the service gave it) and nothing when the sign-in failed,
    // which the login error alert says.
    void loginToFacebook(LoginBlock block);
    // The session's one sign-out: its token and the stored name forgotten.
    void logoutFromFacebook();

    // Uploads the photo (with the caption, when there is one) behind
    // "Uploading..." and tells the user how it went.
    void uploadImage(gfx::ImageRef image, std::optional<std::string> description, UploadCompletion completion = {});
    // The system share sheet with the image and the text; NO when it cannot
    // be shown.
    bool uploadImageWithNativeDialog(gfx::ImageRef image, const std::string& description);

    // Posts the default message linking the store, then opens the like page.
    void likeApp();
    // The share sheet, else the message editor, then the feed post; the
    // callback runs once the post went out. Ignored while a post is on screen.
    void postMessageWithUI(const std::string& message);
    void postMessageWithUI(const std::string& message, Callback callback,
                           std::optional<FCRequestParameters> postParameters);
    // The preset code's message with the store link, name, caption and picture.
    void postMessageWithPresetCode(const std::string& code);
    // The feed post itself (a status update without parameters).
    void postMessage(const std::string& message, Callback callback);
    void postMessage(const std::string& message, Callback callback, std::optional<FCRequestParameters> postParameters);

    static std::string likeURL();
    static std::string defaultMessage();
    static std::string presetCodeMessageWithPresetCode(const std::string& code);
    static gfx::ImageRef presetSharePreviewImage();

private:
    // A post that did not go out: `failed` is NO when the user stopped the
    // sign-in (nothing to tell them), YES when it failed.
    using NotPosted = std::function<void(bool failed)>;
    // The feed post; `notPosted` runs (instead of the callback) when the
    // publishing permission is not given or the call fails.
    void publish(const std::string& message, Callback callback, std::optional<FCRequestParameters> postParameters,
                 NotPosted notPosted);
    void openMessageEditor(const std::string& message, Callback callback,
                           std::optional<FCRequestParameters> postParameters);
    void closeMessageEditor();
    // A post from the editor that did not go out: the editor again with the
    // text, once the last one has gone.
    void reopenMessageEditor(const std::string& message, Callback callback,
                             std::optional<FCRequestParameters> postParameters);

    std::shared_ptr<VTFacebookClient> client_;
    bool isDisplayingDialog_ = false;
    std::shared_ptr<LikePreUploadingViewController> likePreUploadingViewController_;
    // The editor's dismissal is under way; what is to run once it has ended.
    bool editorClosing_ = false;
    Callback reopenAfterClosing_;
};
