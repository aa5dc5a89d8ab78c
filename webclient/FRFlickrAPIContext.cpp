#include "webclient/FRFlickrAPIContext.h"

#include "webclient/FRFlickrHelpers.h"
#include "webclient/FRXMLMapper.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/StringUtils.h"

#include <ctime>

namespace {

constexpr std::string_view kHTTPPrefix = "http://";
// The characters the OAuth escaping adds to the URL escaping's own.
constexpr std::string_view kOAuthExtraEscapedCharacters = "`~!@#$^&*()=+[]\\{}|;':\",/<>?";

std::string joinedPairs(const std::vector<FRFlickrAPIContext::Pair>& pairs)
{
    std::string query;
    for (const auto& [name, value] : pairs) {
        if (!query.empty())
            query += '&';
        query += name + "=" + value;
    }
    return query;
}

std::string oauthQuery(const FRFlickrAPIContext::Arguments& arguments)
{
    std::vector<FRFlickrAPIContext::Pair> pairs;
    for (const auto& [name, value] : arguments)
        pairs.emplace_back(name, FROAuthEscapedString(value));
    return joinedPairs(pairs);
}

}  // namespace

std::string FROAuthEscapedString(std::string_view text)
{
    return FREscapedURLStringFromNSStringWithExtraEscapedChars(text, kOAuthExtraEscapedCharacters);
}

FRFlickrAPIContext::FRFlickrAPIContext(std::string key, std::string sharedSecret)
{
    retakeSettings(std::move(key), std::move(sharedSecret));
}

void FRFlickrAPIContext::retakeSettings(std::string key, std::string sharedSecret)
{
    key_ = std::move(key);
    sharedSecret_ = std::move(sharedSecret);
    // A root the settings give that is not "http://" leaves the default.
    photoSource_ = FRDefaultPhotoSource;
    photoWebPageSource_ = FRDefaultPhotoWebPageSource;
    const fnd::Settings& settings = fnd::Settings::shared();
    RESTAPIEndpoint_ = settings.string(FRRESTEndpointSetting, std::string(FRDefaultRESTEndpoint));
    authEndpoint_ = settings.string(FRAuthEndpointSetting, std::string(FRDefaultAuthEndpoint));
    uploadEndpoint_ = settings.string(FRUploadEndpointSetting, std::string(FRDefaultUploadEndpoint));
    webRoot_ = settings.string(FRWebRootSetting, std::string(FRDefaultWebRoot));
    setPhotoSource(settings.string(FRPhotoSourceSetting, std::string(FRDefaultPhotoSource)));
    setPhotoWebPageSource(settings.string(FRPhotoWebPageSourceSetting, std::string(FRDefaultPhotoWebPageSource)));
}

void FRFlickrAPIContext::setPhotoSource(std::string source)
{
    if (fnd::hasPrefix(source, kHTTPPrefix))
        photoSource_ = std::move(source);
}

void FRFlickrAPIContext::setPhotoWebPageSource(std::string source)
{
    if (fnd::hasPrefix(source, kHTTPPrefix))
        photoWebPageSource_ = std::move(source);
}

std::optional<fnd::URL> FRFlickrAPIContext::loginURLFromFrobDictionary(const fnd::Value* frobDictionary,
                                                                       std::string_view permission) const
{
    Arguments arguments{{"perms", std::string(permission)}};
    if (frobDictionary) {
        std::string frob = textContent((*frobDictionary)["frob"]);
        if (!frob.empty())
            arguments["frob"] = frob;
    }
    return fnd::URL::parse(authEndpoint_ + "?" + signedQueryFromArguments(arguments));
}

std::vector<FRFlickrAPIContext::Pair>
FRFlickrAPIContext::signedArgumentComponentsFromArguments(const Arguments& arguments, bool useURIEscape) const
{
    Arguments all = arguments;
    if (!key_.empty())
        all["api_key"] = key_;
    if (!authToken_.empty())
        all["auth_token"] = authToken_;
    std::string signature = sharedSecret_;
    std::vector<Pair> pairs;
    for (const auto& [name, value] : all) {  // the map is in code-unit order
        signature += name + value;
        pairs.emplace_back(name, useURIEscape ? FREscapedURLStringFromNSString(value) : value);
    }
    pairs.emplace_back("api_sig", FRMD5HexStringFromNSString(signature));
    return pairs;
}

std::string FRFlickrAPIContext::signedQueryFromArguments(const Arguments& arguments) const
{
    return joinedPairs(signedArgumentComponentsFromArguments(arguments, true));
}

std::optional<fnd::URL> FRFlickrAPIContext::photoSourceURLFromDictionary(const fnd::Value& photo,
                                                                         std::optional<std::string_view> size) const
{
    for (const char* attribute : {"server", "id", "secret"}) {
        if (!photo.contains(attribute)) {
            fnd::log(std::string("FRFlickrAPIContext: Must have ") + attribute + " attribute");
            return std::nullopt;
        }
    }
    std::string url(kHTTPPrefix);
    const std::string& farm = photo["farm"].string();
    if (!farm.empty())
        url += "farm" + farm + ".";
    url += photoSource_.substr(kHTTPPrefix.size());
    url += photo["server"].string() + "/" + photo["id"].string() + "_" + photo["secret"].string();
    url += size ? "_" + std::string(*size) + ".jpg" : std::string(".jpg");
    return fnd::URL::parse(url);
}

std::optional<fnd::URL> FRFlickrAPIContext::photoWebPageURLFromDictionary(const fnd::Value& photo) const
{
    return fnd::URL::parse(photoWebPageSource_ + photo["owner"].string() + "/" + photo["id"].string());
}

std::optional<fnd::URL> FRFlickrAPIContext::userAuthorizationURLWithRequestToken(std::string_view token,
                                                                                 std::string_view permission) const
{
    std::string url = webRoot_ + "/services/oauth/authorize?oauth_token=" + std::string(token);
    if (!permission.empty())
        url += "&perms=" + std::string(permission);
    return fnd::URL::parse(url);
}

FRFlickrAPIContext::Arguments FRFlickrAPIContext::signedOAuthHTTPQueryArguments(const Arguments& arguments,
                                                                                const fnd::URL& baseURL,
                                                                                std::string_view method) const
{
    Arguments all = arguments;
    all["oauth_nonce"] = FRGenerateUUIDString().substr(0, 8);
    all["oauth_timestamp"] = std::to_string(static_cast<unsigned long>(std::time(nullptr)));
    all["oauth_version"] = "1.0";
    all["oauth_signature_method"] = "HMAC-SHA1";
    all["oauth_consumer_key"] = key_;
    if (!all.contains("oauth_token") && !oauthToken_.empty())
        all["oauth_token"] = oauthToken_;
    const std::string signingKey = sharedSecret_ + "&" + oauthTokenSecret_;
    const std::string baseString = std::string(method) + "&" + FROAuthEscapedString(baseURL.absoluteString()) + "&" +
        FROAuthEscapedString(oauthQuery(all));
    all["oauth_signature"] = FRHMACSha1Base64(signingKey, baseString);
    return all;
}

std::optional<fnd::URL> FRFlickrAPIContext::oauthURLFromBaseURL(const fnd::URL& baseURL, std::string_view method,
                                                                const Arguments& arguments) const
{
    return fnd::URL::parse(baseURL.absoluteString() + "?" +
                           oauthQuery(signedOAuthHTTPQueryArguments(arguments, baseURL, method)));
}
