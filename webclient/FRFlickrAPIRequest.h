#pragma once

#include "webclient/FRFlickrAPIContext.h"
#include "webclient/RLHTTPRequest.h"

#include "foundation/Error.h"
#include "foundation/InputStream.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class FRFlickrAPIRequest;

// The library's own errors; the service's carry its domain (setting
// flickr_error_domain) and its code. The reason stands under
// FRFailureReasonKey.
inline constexpr std::string_view FRFlickrAPIRequestErrorDomain = "org.dovetal.FlickrClient";
inline constexpr int64_t FRFlickrAPIRequestConnectionError = 0x7FFF0001;
inline constexpr int64_t FRFlickrAPIRequestTimeoutError = 0x7FFF0002;
inline constexpr int64_t FRFlickrAPIRequestFaultyXMLResponseError = 0x7FFF0003;
inline constexpr int64_t FRFlickrAPIRequestOAuthError = 0x7FFF0004;
inline constexpr int64_t FRFlickrAPIRequestUnknownError = 0x7FFF0042;
inline constexpr std::string_view FRFailureReasonKey = "NSLocalizedFailureReason";
// Where an OAuth reply without the expected values stands in the error.
inline constexpr std::string_view FRFlickrAPIRequestOAuthErrorUserInfoKey = "OAuthError";
inline constexpr std::string_view FRErrorDomainSetting = "flickr_error_domain";
inline constexpr std::string_view FRDefaultErrorDomain = "com.flickr";
inline constexpr std::string_view FRUploadTempFilenamePrefix = "org.dovetal.FlickrClient.upload";

// Every message is optional; every call the request accepted ends in exactly
// one of the completion, failure or OAuth token messages (none after cancel).
class FRFlickrAPIRequestDelegate {
public:
    virtual ~FRFlickrAPIRequestDelegate() = default;
    // The reply's "rsp" element, whose "stat" is "ok".
    virtual void flickrAPIRequestDidCompleteWithResponse(FRFlickrAPIRequest& /*request*/,
                                                         const fnd::Value& /*response*/)
    {
    }
    virtual void flickrAPIRequestDidFailWithError(FRFlickrAPIRequest& /*request*/, const fnd::Error& /*error*/) {}
    virtual void flickrAPIRequestImageUploadSentBytes(FRFlickrAPIRequest& /*request*/, uint64_t /*sentBytes*/,
                                                      uint64_t /*totalBytes*/)
    {
    }
    // The OAuth token calls need these: a delegate without them is told a
    // failure instead.
    virtual bool respondsToFlickrAPIRequestDidObtainOAuthRequestToken() const { return false; }
    virtual void flickrAPIRequestDidObtainOAuthRequestToken(FRFlickrAPIRequest& /*request*/,
                                                            const std::string& /*token*/, const std::string& /*secret*/)
    {
    }
    virtual bool respondsToFlickrAPIRequestDidObtainOAuthAccessToken() const { return false; }
    virtual void flickrAPIRequestDidObtainOAuthAccessToken(FRFlickrAPIRequest& /*request*/,
                                                           const std::string& /*token*/, const std::string& /*secret*/,
                                                           const std::string& /*userFullName*/,
                                                           const std::string& /*userName*/,
                                                           const std::string& /*userNSID*/)
    {
    }
};

// One Flickr API call at a time: a signed GET or form POST of an API method,
// a photo upload (a multipart body assembled in a private temporary file and
// streamed from it with its exact length, so progress has a total), or an
// OAuth token call. Replies are mapped from XML; the service's error replies,
// garbage and transport failures each become one error.
//
// Made with std::make_shared; runs on the loop of the thread that starts it.
class FRFlickrAPIRequest : public RLHTTPRequestDelegate, public std::enable_shared_from_this<FRFlickrAPIRequest> {
public:
    using Arguments = FRFlickrAPIContext::Arguments;

    explicit FRFlickrAPIRequest(std::shared_ptr<FRFlickrAPIContext> context);
    ~FRFlickrAPIRequest() override;

    const std::shared_ptr<FRFlickrAPIContext>& context() const { return context_; }
    std::shared_ptr<FRFlickrAPIRequestDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<FRFlickrAPIRequestDelegate> delegate) { delegate_ = std::move(delegate); }
    const fnd::Value& sessionInfo() const { return sessionInfo_; }
    void setSessionInfo(fnd::Value info) { sessionInfo_ = std::move(info); }
    double requestTimeoutInterval() const { return HTTPRequest_->timeoutInterval(); }
    void setRequestTimeoutInterval(double seconds) { HTTPRequest_->setTimeoutInterval(seconds); }
    const std::shared_ptr<RLHTTPRequest>& HTTPRequest() const { return HTTPRequest_; }

    // True from an accepted start until its delegate message.
    bool isRunning() const;
    // Stops the call and removes its temporary file; the delegate hears nothing.
    void cancel();

    // Each answers false, doing nothing, while a call runs.
    bool callAPIMethodWithGET(std::string_view method, const Arguments& arguments = {});
    bool callAPIMethodWithPOST(std::string_view method, const Arguments& arguments = {});
    // False, writing nothing, without an auth token (or OAuth token and
    // secret). A failure to assemble the body is told on the next turn.
    bool uploadImageStream(std::unique_ptr<fnd::InputStream> imageStream, std::string_view suggestedFilename,
                           std::string_view MIMEType, const Arguments& arguments = {});
    bool fetchOAuthRequestTokenWithCallbackURL(const fnd::URL& callbackURL);
    bool fetchOAuthAccessTokenWithRequestToken(std::string_view requestToken, std::string_view verifier);

    // The transport's messages.
    void httpRequestDidComplete(RLHTTPRequest& request) override;
    void httpRequestDidFailWithError(RLHTTPRequest& request, std::string_view error) override;
    void httpRequestSentBytes(RLHTTPRequest& request, uint64_t sentBytes, uint64_t total) override;

    // The path of the current upload's temporary file, when there is one.
    const std::optional<std::string>& uploadTempFilename() const { return uploadTempFilename_; }

private:
    bool startGET(const std::optional<fnd::URL>& url);
    std::optional<std::vector<FRFlickrAPIContext::Pair>> uploadPairs(const Arguments& arguments) const;
    // Writes the multipart body; its size, or nothing (and the file gone).
    std::optional<uint64_t> writeUploadFile(const std::string& head, fnd::InputStream& imageStream,
                                            const std::string& tail);
    void failOnNextTurn(fnd::Error error);
    void handleOAuthReply(const std::string& tag, const std::string& reply);
    // A call whose transfer or reply failed: logged once with its address
    // and `cause`, then told.
    void failCall(fnd::Error error, const std::string& cause);
    void finishWithError(fnd::Error error);
    void removeUploadTempFile();
    void attachToTransport();

    std::shared_ptr<FRFlickrAPIContext> context_;
    std::shared_ptr<RLHTTPRequest> HTTPRequest_;
    std::weak_ptr<FRFlickrAPIRequestDelegate> delegate_;
    fnd::Value sessionInfo_;
    std::optional<std::string> uploadTempFilename_;
    // A failure told on the next turn, and the loop it waits on.
    fnd::RunLoop::CallId pendingFailure_ = 0;
    std::weak_ptr<fnd::RunLoop> pendingFailureLoop_;
};

// A library error with its reason.
fnd::Error FRFlickrAPIRequestError(int64_t code, std::string_view reason = {});
