#pragma once

#include "ShareManager/ServiceShareRun.h"
#include "ShareManager/UI/LikePreUploadingViewController.h"
#include "ShareManager/twitter/CustomLoginPopup.h"

#include "webclient_ui/TwitterLoginPopupDelegate.h"

#include "webclient/OAuth.h"

#include "network/URLConnection.h"
#include "network/URLRequest.h"

#include "graphics/Image.h"

#include "foundation/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class VTShareManager;

// The settings the Twitter manager reads (besides the OAuth client's hosts):
// the application's consumer key pair (secrets), the image host that takes
// the photos (host[:port], reached over HTTP) and its API key (a secret), the
// web host whose cookies a sign-out clears, and the time-out of each request
// in seconds (an inactivity limit).
inline constexpr std::string_view kTwitterConsumerKeySetting = "twitter_consumer_key";
inline constexpr std::string_view kTwitterConsumerSecretSetting = "twitter_consumer_secret";
inline constexpr std::string_view kTwitterImageHostSetting = "twitter_image_host";
inline constexpr std::string_view kTwitterImageHostKeySetting = "twitter_image_host_key";
inline constexpr std::string_view kTwitterWebHostSetting = "twitter_web_host";
inline constexpr std::string_view kTwitterRequestTimeoutSetting = "twitter_request_timeout";
inline constexpr double kTwitterDefaultRequestTimeout = 60;

inline constexpr std::string_view kTwitterImageUploadPath = "/2/upload.json";
inline constexpr std::string_view kTwitterVerifyCredentialsPath = "/1/account/verify_credentials.json";
inline constexpr std::string_view kTwitterStatusUpdatePath = "/1/statuses/update.json";
inline constexpr std::string_view kTwitterFollowPath = "/1/friendships/create.json";
inline constexpr std::string_view kTwitterImageUploadBoundary = "0xKhTmLbOuNdArY---This_Is_ThE_BoUnDaRyy---pqo";
// The product's own account, which a tweet follows.
inline constexpr std::string_view kTwitterProductScreenName = "Lumetra";

// Posts to Twitter without the system's share sheet: signs the user in with
// the PIN popup (the account kept in the user defaults), uploads the image to
// an image host that checks the user's Twitter credentials (OAuth Echo) and
// posts a status with the caption and the photo's link, posts plain tweets,
// and signs out.
//
// Main thread, except the work the uploads and tweets hand to the global
// queue: that work takes everything it needs when it starts, so a new run
// that replaces the manager's image and blocks changes nothing of it, and it
// signs under the manager's lock (the OAuth client signs one request at a time).
class VTTwitterShareManager : public ServiceShareRun,
                              public TwitterLoginPopupDelegate,
                              public std::enable_shared_from_this<VTTwitterShareManager> {
public:
    static constexpr float kJPEGQuality = 0.7f;
    // What the image host and the API may answer, at most.
    static constexpr size_t kMaximumReplyBytes = 1 << 20;

    // The OAuth client with the settings' consumer pair and the stored account.
    static std::shared_ptr<VTTwitterShareManager> create();

    const std::shared_ptr<OAuth>& twitterOAuth() const { return twitterOAuth_; }
    const std::shared_ptr<CustomLoginPopup>& twitterLoginPopup() const { return twitterLoginPopup_; }
    // The message editor while it is open.
    const std::shared_ptr<LikePreUploadingViewController>& likePreUploadingViewController() const
    {
        return likePreUploadingViewController_;
    }

    bool isTwitterAuthorized() const { return twitterOAuth_->oauth_token_authorized(); }
    std::string twitterUserName() const { return twitterOAuth_->screen_name(); }
    // The caption of the last upload when it failed (for the next caption
    // form); nothing after a success.
    const std::optional<std::string>& failedCaption() const { return failedCaption_; }

    // Presents the PIN popup in a navigation controller; without the consumer
    // key pair in the settings, the alert that names them instead.
    void login();
    // Forgets the account (user defaults, the web host's cookies, the client).
    void logout();
    // Takes the image, caption, completion block and the share manager's
    // metadata now, then on the global queue uploads the photo and posts
    // the caption with its link. The result alert comes on the main thread
    // once the waiting alert is gone; the completion block runs on the
    // global queue.
    void uploadImage(const gfx::ImageRef& image, const std::string& caption);
    // Opens the message editor with the text, unless one is open (or still
    // going). Post closes it and tweets what it holds; a tweet of it that
    // fails opens it again with that text. Cancel only closes it.
    void tweetMessageWithUI(const std::string& text);
    // The editor with the default message.
    void likeApp();
    // Posts the text (the default message when empty) and follows the
    // product's account, on the global queue; only a failed post is told.
    void tweetMessage(const std::string& text);
    // "Great photo editing app for #iPad <the product's site>".
    std::string defaultMessage() const;

    void twitterLoginPopupDidCancel(TwitterLoginPopup& popup) override;
    void twitterLoginPopupDidAuthorize(TwitterLoginPopup& popup) override;

private:
    explicit VTTwitterShareManager(std::shared_ptr<OAuth> oAuth) : twitterOAuth_(std::move(oAuth)) {}

    // ---- on the global queue
    // The photo's link from the image host, or nothing (logged).
    std::optional<std::string> uploadPhoto(const fnd::Data& jpeg, const std::string& caption);
    // Posts the status; true on a 2xx reply.
    bool postStatus(const std::string& status);
    void followProductAccount();
    // The "Authorization" value, made under the signing lock.
    std::string signedHeader(std::string_view method, const std::string& url, const OAuth::Parameters& params);
    // Sends with the configured time-out and the reply limit; the reply's
    // bytes when it is a 2xx, nothing (logged under `what`) otherwise.
    std::optional<fnd::Data> send(net::URLRequest request, const std::string& what) const;
    // The tweet; on failure the alert and then `afterFailure` on the main thread.
    void sendTweet(const std::string& text, std::function<void()> afterFailure);
    void closeMessageEditor();
    // The editor again with `text`, once the last one has gone.
    void reopenMessageEditor(const std::string& text);

    std::shared_ptr<OAuth> twitterOAuth_;
    std::shared_ptr<CustomLoginPopup> twitterLoginPopup_;
    std::shared_ptr<LikePreUploadingViewController> likePreUploadingViewController_;
    // The editor's dismissal is under way; what is to run once it has ended.
    bool editorClosing_ = false;
    std::function<void()> afterEditorClosed_;
    std::optional<std::string> failedCaption_;
    std::mutex signingMutex_;  // one signature at a time
};
