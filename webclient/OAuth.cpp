#include "webclient/OAuth.h"

#include "webclient/OCHMAC_SHA1SignatureProvider.h"
#include "webclient/OCURLEncodingAdditions.h"
#include "webclient/SHA1.h"
#include "webclient/WCHTTPRequest.h"

#include "network/RequestFailure.h"

#include "foundation/Date.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

// "" when the host setting has another form (logged with its key and the
// file): glued behind the scheme, a URL would send its own scheme to the
// DNS as a host name.
std::string twitterURL(std::string_view setting, std::string_view fallback, std::string_view path)
{
    const fnd::Result<std::string> host = fnd::Settings::shared().host(setting, std::string(fallback));
    if (!host) {
        fnd::log("Twitter: " + host.error().localizedDescription() + "; nothing is sent");
        return {};
    }
    return "https://" + *host + std::string(path);
}

// The nonce's random part comes from a generator of this client's own,
// seeded once per process: reseeding the C library's generator with the
// time at every client would hand two clients made in the same second the
// same nonces, and would disturb whatever else draws from it.
long nextNonceRandom()
{
    static std::mutex mutex;
    static std::mt19937 generator{std::random_device{}()};
    std::lock_guard lock(mutex);
    return static_cast<long>(generator() & 0x7fffffff);
}

constexpr std::string_view kRequestTokenPath = "/oauth/request_token";
constexpr std::string_view kAccessTokenPath = "/oauth/access_token";
constexpr std::string_view kVerifyCredentialsPath = "/account/verify_credentials.json";

// The reply fields the client takes; "oauth_callback_confirmed" is expected
// and ignored, anything else is the peer's and only logged.
constexpr std::string_view kCallbackConfirmedField = "oauth_callback_confirmed";

bool isTwitterSuccessStatus(int32_t status) { return status >= 200 && status < 300; }

// The service understood the step and said no: its credentials (the PIN,
// the request token) are wrong, not the way there.
bool isTwitterRefusalStatus(int32_t status) { return status == 401 || status == 403; }

}  // namespace

std::string twitterSignInURL(std::string_view path)
{
    return twitterURL(kTwitterSignInHostSetting, kTwitterDefaultSignInHost, path);
}

std::string twitterAPIURL(std::string_view path)
{
    return twitterURL(kTwitterAPIHostSetting, kTwitterDefaultAPIHost, path);
}

struct OAuth::TokenReply {
    std::string token, tokenSecret;
    std::optional<std::string> userID, screenName;
};

OAuth::OAuth(std::string consumerKey, std::string consumerSecret)
    : consumerKey_(std::move(consumerKey)), consumerSecret_(std::move(consumerSecret))
{
}

// ---- fields

#define OAUTH_LOCKED_FIELD(Type, getter, setter, member)                                                               \
    Type OAuth::getter() const                                                                                         \
    {                                                                                                                  \
        std::lock_guard lock(mutex_);                                                                                  \
        return member;                                                                                                 \
    }                                                                                                                  \
    void OAuth::setter(Type value)                                                                                     \
    {                                                                                                                  \
        std::lock_guard lock(mutex_);                                                                                  \
        member = std::move(value);                                                                                     \
    }

OAUTH_LOCKED_FIELD(std::string, oauth_token, setOauth_token, token_)
OAUTH_LOCKED_FIELD(std::string, oauth_token_secret, setOauth_token_secret, tokenSecret_)
OAUTH_LOCKED_FIELD(std::string, user_id, setUser_id, userID_)
OAUTH_LOCKED_FIELD(std::string, screen_name, setScreen_name, screenName_)
OAUTH_LOCKED_FIELD(bool, oauth_token_authorized, setOauth_token_authorized, authorized_)
#undef OAUTH_LOCKED_FIELD

std::string OAuth::oauth_consumer_key() const { return consumerKey_; }

std::string OAuth::oauth_timestamp() const
{
    std::lock_guard lock(mutex_);
    return timestamp_;
}

std::string OAuth::oauth_nonce() const
{
    std::lock_guard lock(mutex_);
    return nonce_;
}

std::shared_ptr<OAuthTwitterCallbacks> OAuth::delegate() const
{
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void OAuth::setDelegate(std::weak_ptr<OAuthTwitterCallbacks> delegate)
{
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

void OAuth::clearDelegate(const std::weak_ptr<OAuthTwitterCallbacks>& delegate)
{
    std::lock_guard lock(mutex_);
    const bool same = !delegate_.owner_before(delegate) && !delegate.owner_before(delegate_);
    if (same)
        delegate_.reset();
}

void OAuth::setTimestampAndNonceForTesting(std::optional<std::pair<std::string, std::string>> fixed)
{
    std::lock_guard lock(mutex_);
    fixedTimestampAndNonce_ = std::move(fixed);
}

// ---- signing

std::string OAuth::sha1(std::string_view text)
{
    SHA1Context context;
    SHA1Init(&context);
    SHA1UpdateLarge(&context, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    uint8_t digest[kSHA1DigestLength];
    SHA1Final(digest, &context);
    std::string hex;
    char pair[3];
    for (uint8_t byte : digest) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

void OAuth::renewTimestampAndNonce()
{
    std::lock_guard lock(mutex_);
    if (fixedTimestampAndNonce_) {
        std::tie(timestamp_, nonce_) = *fixedTimestampAndNonce_;
        return;
    }
    const auto seconds = static_cast<long long>(std::floor(fnd::Date::now().timeIntervalSince1970()));
    timestamp_ = std::to_string(seconds);
    nonce_ = sha1(timestamp_ + std::to_string(nextNonceRandom()));
}

std::vector<std::pair<std::string, std::string>> OAuth::oauth_base_components() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, std::string>> components = {
        {"oauth_timestamp", timestamp_},
        {"oauth_nonce", nonce_},
        {"oauth_signature_method", oauth_signature_method()},
        {"oauth_consumer_key", consumerKey_},
        {"oauth_version", oauth_version()},
    };
    if (authorized_)
        components.emplace_back("oauth_token", token_);
    return components;
}

std::string OAuth::oauth_signature_base(std::string_view method, std::string_view url, const Parameters& escapedParams)
{
    renewTimestampAndNonce();
    // A std::map keeps names in code-unit order; a caller's parameter
    // replaces a base one of the same name. Base values are escaped like the
    // caller's, which changes nothing for the unreserved characters tokens
    // and keys are made of, and keeps any other value's "&" or "=" from
    // breaking the parameter text apart.
    Parameters all;
    for (auto& [name, value] : oauth_base_components())
        all[name] = encodedURLParameterString(value);
    for (const auto& [name, value] : escapedParams)
        all[name] = value;
    std::vector<std::string> pairs;
    for (const auto& [name, value] : all)
        pairs.push_back(name + "=" + value);
    return std::string(method) + "&" + encodedURLParameterString(url) + "&" +
        encodedURLParameterString(fnd::componentsJoinedByString(pairs, "&"));
}

std::string OAuth::oauth_authorization_header(std::string_view signature, const Parameters& escapedParams) const
{
    std::vector<std::string> items = {"OAuth realm=\"\""};
    const auto item = [](std::string_view name, std::string_view value) {
        return std::string(name) + "=\"" + std::string(value) + "\"";
    };
    for (const auto& [name, value] : oauth_base_components())
        if (!escapedParams.contains(name))  // the caller's value is the one signed
            items.push_back(item(name, encodedURLParameterString(value)));
    for (const auto& [name, value] : escapedParams)
        items.push_back(item(name, value));
    items.push_back(item("oauth_signature", encodedURLParameterString(signature)));
    return fnd::componentsJoinedByString(items, ", ");
}

std::string OAuth::oAuthHeaderForMethod(std::string_view method, std::string_view url, const Parameters& params)
{
    const std::string tokenSecret = oauth_token_authorized() ? oauth_token_secret() : std::string();
    return oAuthHeaderForMethod(method, url, params, tokenSecret);
}

std::string OAuth::oAuthHeaderForMethod(std::string_view method, std::string_view url, const Parameters& params,
                                        std::string_view tokenSecret)
{
    Parameters escaped;
    for (const auto& [name, value] : params)
        escaped[name] = encodedURLParameterString(value);
    const std::string base = oauth_signature_base(method, url, escaped);
    const std::string key = encodedURLParameterString(consumerSecret_) + "&" + encodedURLParameterString(tokenSecret);
    const std::string signature = OCHMAC_SHA1SignatureProvider().signClearText(base, key);
    return oauth_authorization_header(signature, escaped);
}

// ---- the network steps

std::optional<OAuth::TokenReply> OAuth::fetchTokenReply(std::string_view step, const std::string& url,
                                                        const std::string& header)
{
    {
        std::lock_guard lock(mutex_);
        lastStepRefused_ = false;
        lastStepUnanswered_ = false;
    }
    const std::optional<fnd::URL> address = fnd::URL::parse(url);
    if (!address)
        return std::nullopt;  // the host setting's fault, logged where it was read
    auto request = WCHTTPRequest::requestWithURL(address);
    request->setRequestMethod("GET");
    request->addRequestHeader("Authorization", header);
    request->startSynchronous();
    const std::string what = "the " + std::string(step) + ": ";
    if (auto error = request->error()) {
        net::logRequestFailure("Twitter", url, what + net::requestFailureCause(*error));
        // A 401 ends as an authentication failure of the request itself.
        std::lock_guard lock(mutex_);
        lastStepRefused_ = isTwitterRefusalStatus(request->responseStatusCode());
        lastStepUnanswered_ = request->responseStatusCode() == 0;
        return std::nullopt;
    }
    // An error page is no token reply, whatever its text holds.
    if (const int32_t status = request->responseStatusCode(); !isTwitterSuccessStatus(status)) {
        net::logRequestFailure("Twitter", url, what + net::requestFailureCause(status));
        std::lock_guard lock(mutex_);
        lastStepRefused_ = isTwitterRefusalStatus(status);
        return std::nullopt;
    }
    auto reply = parseTokenReply(request->responseString().value_or(""));
    if (!reply)
        net::logRequestFailure("Twitter", url, what + "the reply carries no token and token secret");
    return reply;
}

std::optional<OAuth::TokenReply> OAuth::parseTokenReply(std::string_view text) const
{
    // Only the named fields are taken, into a reply that replaces the
    // object's fields only once it is whole: a peer names no other field.
    // The reply is form-encoded, so a value is stored as it decodes; a value
    // that does not decode is not taken (without a token and a secret the
    // reply is refused).
    std::optional<std::string> token, secret;
    TokenReply reply;
    for (const std::string& part : fnd::componentsSeparatedByString(text, "&")) {
        const size_t equals = part.find('=');
        if (equals == std::string::npos)
            continue;  // a plain-text line, not a field
        const std::string name = part.substr(0, equals);
        std::optional<std::string> decoded = decodedFormValue(std::string_view(part).substr(equals + 1));
        if (!decoded) {
            fnd::log("Twitter: the reply's field \"" + name + "\" is not form-encoded; it is ignored");
            continue;
        }
        std::string value = std::move(*decoded);
        if (name == "oauth_token")
            token = std::move(value);
        else if (name == "oauth_token_secret")
            secret = std::move(value);
        else if (name == "user_id")
            reply.userID = std::move(value);
        else if (name == "screen_name")
            reply.screenName = std::move(value);
        else
            setValueForUndefinedKey(value, name);
    }
    if (!token || !secret || token->empty() || secret->empty())
        return std::nullopt;
    reply.token = std::move(*token);
    reply.tokenSecret = std::move(*secret);
    return reply;
}

void OAuth::setValueForUndefinedKey(std::string_view value, std::string_view key) const
{
    if (key == kCallbackConfirmedField)
        return;
    fnd::log("Got unknown key from provider response. Key: \"" + std::string(key) + "\", value: \"" +
             std::string(value) + "\"");
}

void OAuth::synchronousRequestTwitterToken()
{
    {
        std::lock_guard lock(mutex_);
        authorized_ = false;
        token_.clear();
        tokenSecret_.clear();
    }
    const std::string url = twitterSignInURL(kRequestTokenPath);
    const std::string header = oAuthHeaderForMethod("GET", url, {{"oauth_callback", "oob"}});
    auto reply = fetchTokenReply("request token", url, header);
    if (reply) {
        std::lock_guard lock(mutex_);
        token_ = std::move(reply->token);
        tokenSecret_ = std::move(reply->tokenSecret);
    }
    if (auto receiver = delegate()) {
        if (reply)
            receiver->requestTwitterTokenDidSucceed(*this);
        else
            receiver->requestTwitterTokenDidFail(*this);
    }
}

void OAuth::synchronousAuthorizeTwitterTokenWithVerifier(std::string_view verifier)
{
    // Not authorised yet: the request token travels as a parameter only,
    // and its secret signs.
    const std::string url = twitterSignInURL(kAccessTokenPath);
    const std::string header = oAuthHeaderForMethod(
        "GET", url, {{"oauth_token", oauth_token()}, {"oauth_verifier", std::string(verifier)}}, oauth_token_secret());
    auto reply = fetchTokenReply("access token", url, header);
    if (reply) {
        // A failed step leaves the request token in place for another PIN.
        std::lock_guard lock(mutex_);
        token_ = std::move(reply->token);
        tokenSecret_ = std::move(reply->tokenSecret);
        if (reply->userID)
            userID_ = std::move(*reply->userID);
        if (reply->screenName)
            screenName_ = std::move(*reply->screenName);
        authorized_ = true;
    }
    if (auto receiver = delegate()) {
        if (reply)
            receiver->authorizeTwitterTokenDidSucceed(*this);
        else
            receiver->authorizeTwitterTokenDidFail(*this);
    }
}

bool OAuth::synchronousVerifyTwitterCredentials()
{
    const std::string url = twitterSignInURL(kVerifyCredentialsPath);
    const std::optional<fnd::URL> address = fnd::URL::parse(url);
    if (!address)
        return false;
    auto request = WCHTTPRequest::requestWithURL(address);
    request->setRequestMethod("GET");
    request->addRequestHeader("Authorization", oAuthHeaderForMethod("GET", url, {}));
    request->startSynchronous();
    return !request->error() && isTwitterSuccessStatus(request->responseStatusCode());
}

bool OAuth::lastStepRefused() const
{
    std::lock_guard lock(mutex_);
    return lastStepRefused_;
}

bool OAuth::lastStepUnanswered() const
{
    std::lock_guard lock(mutex_);
    return lastStepUnanswered_;
}

void OAuth::forget()
{
    std::lock_guard lock(mutex_);
    authorized_ = false;
    token_.clear();
    tokenSecret_.clear();
    userID_.clear();
    screenName_.clear();
}

std::string OAuth::description() const
{
    std::lock_guard lock(mutex_);
    return "OAuth context object with consumer key \"" + consumerKey_ + "\", token \"" + token_ +
        "\". Authorized: " + (authorized_ ? "YES" : "NO");
}
