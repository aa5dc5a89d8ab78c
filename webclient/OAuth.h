#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class OAuth;

// Where the results of the two sign-in steps go. Every message is optional;
// each is sent on the thread that ran the step.
class OAuthTwitterCallbacks {
public:
    virtual ~OAuthTwitterCallbacks() = default;
    virtual void requestTwitterTokenDidSucceed(OAuth& /*oAuth*/) {}
    virtual void requestTwitterTokenDidFail(OAuth& /*oAuth*/) {}
    virtual void authorizeTwitterTokenDidSucceed(OAuth& /*oAuth*/) {}
    virtual void authorizeTwitterTokenDidFail(OAuth& /*oAuth*/) {}
};

// The settings naming the Twitter hosts (a host, optionally with ":port"),
// both reached over HTTPS: the sign-in host answers the token and
// verification calls, the API host shows the authorisation page.
inline constexpr std::string_view kTwitterSignInHostSetting = "twitter_signin_host";
inline constexpr std::string_view kTwitterAPIHostSetting = "twitter_api_host";
inline constexpr std::string_view kTwitterDefaultSignInHost = "api.twitter.com";
inline constexpr std::string_view kTwitterDefaultAPIHost = "api.twitter.com";

// "https://<host><path>" for the configured sign-in or API host; "" when
// the setting is not a host (logged).
std::string twitterSignInURL(std::string_view path);
std::string twitterAPIURL(std::string_view path);

// An OAuth 1.0a client for Twitter: the application's consumer key pair and
// the user's token, the "Authorization" header value (HMAC-SHA1) for any
// request, and the two steps of the PIN sign-in (a request token for the
// out-of-band callback "oob", then the access token for the PIN).
//
// Every field is read and written under one lock, so any thread may read
// them; signing also writes the timestamp and nonce, so one object signs on
// one thread at a time.
class OAuth {
public:
    OAuth(std::string consumerKey, std::string consumerSecret);  // initWithConsumerKey:andConsumerSecret:

    // ---- fields
    std::string oauth_consumer_key() const;
    std::string oauth_signature_method() const { return "HMAC-SHA1"; }
    std::string oauth_version() const { return "1.0"; }
    // Of the last signature made.
    std::string oauth_timestamp() const;
    std::string oauth_nonce() const;

    std::string oauth_token() const;
    void setOauth_token(std::string token);
    std::string oauth_token_secret() const;
    void setOauth_token_secret(std::string secret);
    std::string user_id() const;
    void setUser_id(std::string userID);
    std::string screen_name() const;
    void setScreen_name(std::string screenName);
    bool oauth_token_authorized() const;
    void setOauth_token_authorized(bool authorized);

    std::shared_ptr<OAuthTwitterCallbacks> delegate() const;
    void setDelegate(std::weak_ptr<OAuthTwitterCallbacks> delegate);
    // Clears the delegate when it is still `delegate` (alive or not): what
    // a receiver that goes away calls, leaving a newer delegate in place.
    void clearDelegate(const std::weak_ptr<OAuthTwitterCallbacks>& delegate);

    // ---- signing
    // Parameters by name, values as given (escaped here).
    using Parameters = std::map<std::string, std::string>;
    // Signed with the token secret once authorised, with an empty one before.
    std::string oAuthHeaderForMethod(std::string_view method, std::string_view url, const Parameters& params);
    std::string oAuthHeaderForMethod(std::string_view method, std::string_view url, const Parameters& params,
                                     std::string_view tokenSecret);

    // What the header is made of, for the tests and the curious.
    // The base string for parameters whose values are already escaped;
    // renews timestamp and nonce.
    std::string oauth_signature_base(std::string_view method, std::string_view url, const Parameters& escapedParams);
    // "oauth_timestamp", "oauth_nonce", "oauth_signature_method",
    // "oauth_consumer_key", "oauth_version" and, once authorised,
    // "oauth_token", in that order, with their unescaped values.
    std::vector<std::pair<std::string, std::string>> oauth_base_components() const;
    std::string oauth_authorization_header(std::string_view signature, const Parameters& escapedParams) const;
    // Lower-case hexadecimal SHA-1 of the text's UTF-8 bytes.
    static std::string sha1(std::string_view text);

    // Every later signature uses this timestamp and nonce instead of the
    // clock and a fresh random nonce; nothing puts the clock back.
    void setTimestampAndNonceForTesting(std::optional<std::pair<std::string, std::string>> fixed);

    // ---- the network steps (block the calling thread)
    // Step one: a request token for the out-of-band callback.
    void synchronousRequestTwitterToken();
    // Step two: the request token and the PIN for the access token.
    void synchronousAuthorizeTwitterTokenWithVerifier(std::string_view verifier);
    // A signed GET of the sign-in host's "/account/verify_credentials.json";
    // true on a 2xx reply.
    bool synchronousVerifyTwitterCredentials();
    // Whether the last step that failed was refused by the service (401 or
    // 403: a wrong or stale PIN) rather than not answered as asked; what
    // tells the user to correct the PIN instead of their connection.
    bool lastStepRefused() const;
    // Whether the last step that failed got no answer at all (the service
    // down, or no way to it): what tells the user to check the connection.
    bool lastStepUnanswered() const;

    // Not authorised, token, secret, user id and screen name empty; the
    // user defaults keep what they hold.
    void forget();
    // "OAuth context object with consumer key "K", token "T". Authorized: YES"
    std::string description() const;
    // A reply field this client does not take: logged (unless it is
    // "oauth_callback_confirmed") and dropped.
    void setValueForUndefinedKey(std::string_view value, std::string_view key) const;

    // ---- the user defaults (fnd::UserDefaults::standard(), never forced to disk)
    void loadOAuthContextFromUserDefaults();
    void loadOAuthTwitterContextFromUserDefaults();
    // Token, secret and the authorised flag (an integer), of this object or `context`.
    void saveOAuthContextToUserDefaults() const;
    static void saveOAuthContextToUserDefaults(const OAuth& context);
    // The same, then user id and screen name.
    void saveOAuthTwitterContextToUserDefaults() const;
    static void saveOAuthTwitterContextToUserDefaults(const OAuth& context);

private:
    struct TokenReply;
    // The step's request, run to its end; the reply's fields when it is a
    // 2xx carrying a token and its secret, nothing (logged) otherwise.
    std::optional<TokenReply> fetchTokenReply(std::string_view step, const std::string& url, const std::string& header);
    std::optional<TokenReply> parseTokenReply(std::string_view text) const;
    void renewTimestampAndNonce();

    const std::string consumerKey_;
    const std::string consumerSecret_;

    mutable std::mutex mutex_;  // guards everything below
    std::string timestamp_;
    std::string nonce_;
    std::string token_;
    std::string tokenSecret_;
    std::string userID_;
    std::string screenName_;
    bool authorized_ = false;
    bool lastStepRefused_ = false;
    bool lastStepUnanswered_ = false;
    std::weak_ptr<OAuthTwitterCallbacks> delegate_;
    std::optional<std::pair<std::string, std::string>> fixedTimestampAndNonce_;
};
