#pragma once

#include "foundation/URL.h"
#include "foundation/Value.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The settings that place the Flickr service, and their defaults: the
// signed endpoints over https; the photo roots stay "http://" since the
// photo URL is built from what follows those 7 characters.
inline constexpr std::string_view FRRESTEndpointSetting = "flickr_rest_endpoint";
inline constexpr std::string_view FRAuthEndpointSetting = "flickr_auth_endpoint";
inline constexpr std::string_view FRUploadEndpointSetting = "flickr_upload_endpoint";
inline constexpr std::string_view FRPhotoSourceSetting = "flickr_photo_source";
inline constexpr std::string_view FRPhotoWebPageSourceSetting = "flickr_photo_page_source";
inline constexpr std::string_view FRWebRootSetting = "flickr_web_root";
inline constexpr std::string_view FRDefaultRESTEndpoint = "https://api.flickr.com/services/rest/";
inline constexpr std::string_view FRDefaultAuthEndpoint = "https://www.flickr.com/services/auth/";
inline constexpr std::string_view FRDefaultUploadEndpoint = "https://api.flickr.com/services/upload/";
inline constexpr std::string_view FRDefaultPhotoSource = "http://static.flickr.com/";
inline constexpr std::string_view FRDefaultPhotoWebPageSource = "http://www.flickr.com/photos/";
inline constexpr std::string_view FRDefaultWebRoot = "https://www.flickr.com";

// What every call to the Flickr API needs: the application's key and shared
// secret, the user's token and the endpoints. Signs argument sets with
// "api_sig" (MD5 of the secret and the sorted arguments) or, on the OAuth
// path, with an HMAC-SHA1 "oauth_signature".
class FRFlickrAPIContext {
public:
    using Arguments = std::map<std::string, std::string>;
    using Pair = std::pair<std::string, std::string>;

    // The endpoints start from the settings file.
    FRFlickrAPIContext(std::string key, std::string sharedSecret);

    // Takes a key pair and the settings file's endpoints and photo roots
    // again, as a new context would; the user's tokens stay. A client calls
    // it before each sign-in and upload, so that a setting the user corrects
    // while the editor runs counts at the next one.
    void retakeSettings(std::string key, std::string sharedSecret);

    const std::string& key() const { return key_; }
    const std::string& sharedSecret() const { return sharedSecret_; }
    const std::string& authToken() const { return authToken_; }
    void setAuthToken(std::string token) { authToken_ = std::move(token); }
    const std::string& RESTAPIEndpoint() const { return RESTAPIEndpoint_; }
    void setRESTAPIEndpoint(std::string endpoint) { RESTAPIEndpoint_ = std::move(endpoint); }
    const std::string& photoSource() const { return photoSource_; }
    // Ignored unless it starts with "http://".
    void setPhotoSource(std::string source);
    const std::string& photoWebPageSource() const { return photoWebPageSource_; }
    // Ignored unless it starts with "http://".
    void setPhotoWebPageSource(std::string source);
    const std::string& authEndpoint() const { return authEndpoint_; }
    void setAuthEndpoint(std::string endpoint) { authEndpoint_ = std::move(endpoint); }
    const std::string& uploadEndpoint() const { return uploadEndpoint_; }
    void setUploadEndpoint(std::string endpoint) { uploadEndpoint_ = std::move(endpoint); }
    const std::string& oauthToken() const { return oauthToken_; }
    void setOAuthToken(std::string token) { oauthToken_ = std::move(token); }
    const std::string& oauthTokenSecret() const { return oauthTokenSecret_; }
    void setOAuthTokenSecret(std::string secret) { oauthTokenSecret_ = std::move(secret); }
    // Where the OAuth pages live (scheme and host).
    const std::string& webRoot() const { return webRoot_; }

    // The web sign-in URL: the frob of the dictionary's "frob" element (when
    // there is one) and the permission, signed.
    std::optional<fnd::URL> loginURLFromFrobDictionary(const fnd::Value* frobDictionary,
                                                       std::string_view permission) const;
    // The arguments with "api_key" and "auth_token" (when not empty) in
    // name order, values escaped when asked, and "api_sig" last; the
    // signature always covers the unescaped values.
    std::vector<Pair> signedArgumentComponentsFromArguments(const Arguments& arguments, bool useURIEscape) const;
    std::string signedQueryFromArguments(const Arguments& arguments) const;

    // A photo's file and page; nothing (and a log line) for a photo without
    // "server", "id" or "secret".
    std::optional<fnd::URL> photoSourceURLFromDictionary(const fnd::Value& photo,
                                                         std::optional<std::string_view> size) const;
    std::optional<fnd::URL> photoWebPageURLFromDictionary(const fnd::Value& photo) const;

    // The OAuth path.
    std::optional<fnd::URL> userAuthorizationURLWithRequestToken(std::string_view token,
                                                                 std::string_view permission) const;
    Arguments signedOAuthHTTPQueryArguments(const Arguments& arguments, const fnd::URL& baseURL,
                                            std::string_view method) const;
    std::optional<fnd::URL> oauthURLFromBaseURL(const fnd::URL& baseURL, std::string_view method,
                                                const Arguments& arguments) const;

private:
    std::string key_;
    std::string sharedSecret_;
    std::string authToken_;
    std::string RESTAPIEndpoint_;
    std::string photoSource_;
    std::string photoWebPageSource_;
    std::string authEndpoint_;
    std::string uploadEndpoint_;
    std::string oauthToken_;
    std::string oauthTokenSecret_;
    std::string webRoot_;
};

// The OAuth escaping: everything but letters, digits, "-", "." and "_".
std::string FROAuthEscapedString(std::string_view text);
