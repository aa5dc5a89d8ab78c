#pragma once

#include "ShareManager/ServiceShareRun.h"
#include "ShareManager/tumblr/TumblrAuthorizationViewController.h"
#include "ShareManager/tumblr/TumblrBlogSelectViewController.h"

#include "webclient/OCDataFetcher.h"
#include "webclient/OCToken.h"

#include "graphics/Image.h"

#include "foundation/Notification.h"
#include "foundation/ObservationToken.h"
#include "foundation/URL.h"
#include "foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A blog of the user's list: its address and its title.
inline constexpr std::string_view kTumblrUrlKey = "url";
inline constexpr std::string_view kTumblrBlogTitleKey = "title";

// The settings the Tumblr manager reads: the application's consumer key
// pair (secrets), the web host of the token steps (http) and the
// authorisation page (https), the API host (http), the service's own blog
// domain (the chooser shows its blogs by their bare names), the name of the
// application's URL type that carries the callback scheme, and the time-out
// of each request in seconds.
inline constexpr std::string_view kTumblrConsumerKeySetting = "tumblr_consumer_key";
inline constexpr std::string_view kTumblrConsumerSecretSetting = "tumblr_consumer_secret";
inline constexpr std::string_view kTumblrWebHostSetting = "tumblr_web_host";
inline constexpr std::string_view kTumblrAPIHostSetting = "tumblr_api_host";
inline constexpr std::string_view kTumblrBlogDomainSetting = "tumblr_blog_domain";
inline constexpr std::string_view kTumblrURLTypeNameSetting = "tumblr_url_type_name";
inline constexpr std::string_view kTumblrRequestTimeoutSetting = "tumblr_request_timeout";
inline constexpr std::string_view kTumblrDefaultURLTypeName = "com.kestrova.Kestrova.tumblr";
inline constexpr double kTumblrDefaultRequestTimeout = 10;

inline constexpr std::string_view kTumblrRequestTokenPath = "/oauth/request_token";
inline constexpr std::string_view kTumblrAuthorizePath = "/oauth/authorize";
inline constexpr std::string_view kTumblrAccessTokenPath = "/oauth/access_token";
inline constexpr std::string_view kTumblrUserInfoPath = "/v2/user/info";

// The signed-in account, kept in the user defaults.
inline constexpr std::string_view kTumblrAccessTokenKey = "tumblrAccessTokenKey";
inline constexpr std::string_view kTumblrAccessTokenSecretKey = "tumblrAccessTokenSecret";
inline constexpr std::string_view kTumblrUserBlogsKey = "tumblrUserBlogs";
inline constexpr std::string_view kTumblrUsernameKey = "tumblrUsername";
inline constexpr std::string_view kTumblrSelectedBlogNameKey = "tumblrSelectedBlogName";
inline constexpr std::string_view kTumblrSelectedBlogAddressKey = "tumblrSelectedBlogAddress";
inline constexpr std::string_view kTumblrSelectedBlogIndexKey = "tumblrSelectedBlogIndex";

// Signs the user in to Tumblr with OAuth 1.0a (a request token, the
// authorisation page in TumblrAuthorizationViewController, the callback
// coming back through "HandleOpenUrlNotification", an access token), learns
// the user's name and blogs, lets the user pick the blog (with several,
// TumblrBlogSelectViewController), keeps all of it in the user defaults, and
// posts a photo with a caption to the chosen blog.
//
// Main thread, except the post's transfer, which runs on the global queue
// with everything it needs taken when it starts.
class VTTumblrShareManager : public ServiceShareRun, public std::enable_shared_from_this<VTTumblrShareManager> {
public:
    static constexpr float kJPEGQuality = 1.0f;
    // What the service may answer, at most.
    static constexpr size_t kMaximumReplyBytes = 1 << 20;
    using Ticket = OCDataFetcher::Ticket;

    // Observes the share manager's open-URL notification and loads the
    // stored account.
    static std::shared_ptr<VTTumblrShareManager> create();

    bool isAuthorized() const { return isAuthorized_; }
    const std::string& username() const { return username_; }
    const fnd::Value::Array& userBlogs() const { return userBlogs_; }
    const std::string& selectedBlogURL() const { return selectedBlogURL_; }
    const std::string& selectedBlogTitle() const { return selectedBlogTitle_; }
    size_t selectedBlogIndex() const { return selectedBlogIndex_; }
    const std::string& OAuthVerifier() const { return OAuthVerifier_; }
    const std::optional<OCToken>& requestToken() const { return requestToken_; }
    const std::optional<OCToken>& accessToken() const { return accessToken_; }
    const std::shared_ptr<TumblrAuthorizationViewController>& authorizationViewController() const
    {
        return authorizationViewController_;
    }
    const std::shared_ptr<TumblrBlogSelectViewController>& selectBlogViewController() const
    {
        return selectBlogViewController_;
    }
    // The caption of the last post when it failed (for the next caption
    // form); nothing after a success.
    const std::optional<std::string>& failedCaption() const { return failedCaption_; }

    // Starts the sign-in: the request token, then the authorisation page.
    void login();
    // The open-URL notification: only a URL of the callback scheme is ours.
    void handleOpenURL(const fnd::Notification& notification);
    // Takes the callback's "oauth_verifier" and asks for the access token.
    void assignOAuthVerifierFromURL(const fnd::URL& url);
    void requestAccessToken();
    // The user's name and blogs, then the blog choice.
    void requestUserInfo();
    // Takes the image, caption, blog, token and completion block now, then
    // on the global queue posts the photo. The result alert reaches the main
    // thread before the waiting alert is hidden; the completion block runs
    // on the global queue. Only a 2xx reply is a success.
    void uploadImage(const gfx::ImageRef& image, const std::string& caption);
    // Forgets the account and the service's cookies; with `loginAgain` a new
    // sign-in starts at once.
    void logoutWithLoginAgain(bool loginAgain);
    // The scheme of the URL type named by the setting, lower case; nothing
    // when the application declares none of that name.
    std::optional<std::string> URLScheme() const;

    void saveUserData() const;
    void loadUserData();
    void clearUserData();
    void clearCookies() const;
    // Makes the remembered choice fit the current blog list.
    void verifyUserBlogs();

    // "http://a.example.com/" → "a.example.com": every "http://" removed,
    // then the "/" at both ends.
    static std::string blogAddressFromURL(std::string url);

    // ---- the fetcher's replies
    void requestTokenTicketDidFinishWithData(const Ticket& ticket, const fnd::Data& data);
    void requestTokenTicketDidFailWithError(const Ticket& ticket, const fnd::Error& error);
    void accessTokenTicketDidFinishWithData(const Ticket& ticket, const fnd::Data& data);
    void accessTokenTicketDidFailWithError(const Ticket& ticket, const fnd::Error& error);
    void userInfoTicketDidFinishWithData(const Ticket& ticket, const fnd::Data& data);
    void userInfoTicketDidFailWithError(const Ticket& ticket, const fnd::Error& error);

private:
    VTTumblrShareManager() = default;

    // A signed POST to `path` on the host of `hostSetting`, or nothing
    // (logged by the setting's name) when a setting it needs is unset.
    std::shared_ptr<OCMutableURLRequest> signedRequest(std::string_view hostSetting, const std::string& path,
                                                       std::optional<OCToken> token) const;
    // A token step failed before its call went out: logged as `what`, then
    // the sign-in failure alert (SignInFailure.h).
    void tokenStepFailed(const std::string& what);
    // The same for a call that went out: logged with its address and cause,
    // the alert saying whether Tumblr answered at all.
    void tokenStepFailed(const OCServiceTicket& ticket, const std::string& step, const std::string& cause);
    // The token of a `kind` ("request", "access") token reply; nothing when
    // the step failed (told as tokenStepFailed).
    std::optional<OCToken> tokenFromReply(const OCServiceTicket& ticket, const fnd::Data& data, std::string_view kind);
    void showAuthorizationPage();
    void showBlogChooser();
    void selectBlog(size_t index);
    // The authorisation screen slides out; a chooser due meanwhile comes up
    // once it has gone.
    void closeAuthorizationScreen();
    void closeSignInScreens();
    // Reads the user's name and blogs from the reply; false (logged) when
    // the reply is not what the service gives.
    bool readUserInfo(const OCServiceTicket& ticket, const fnd::Data& data);

    bool isAuthorized_ = false;
    std::string username_;
    fnd::Value::Array userBlogs_;
    std::string selectedBlogURL_;
    std::string selectedBlogTitle_;
    size_t selectedBlogIndex_ = 0;
    std::string OAuthVerifier_;
    std::optional<OCToken> requestToken_;
    std::optional<OCToken> accessToken_;
    std::shared_ptr<TumblrAuthorizationViewController> authorizationViewController_;
    std::shared_ptr<TumblrBlogSelectViewController> selectBlogViewController_;
    bool authorizationScreenClosing_ = false;
    bool blogChooserAwaitsClosing_ = false;
    std::optional<std::string> failedCaption_;
    fnd::ObservationToken openURLObservation_;
};
