#include "webclient/FRFlickrAPIRequest.h"

#include "webclient/MultipartText.h"

#include "webclient/FRFlickrHelpers.h"
#include "webclient/FRXMLMapper.h"

#include "network/RequestFailure.h"

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Settings.h"
#include "foundation/StringFormat.h"
#include "foundation/WeakSelf.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kUploadCopyBufferSize = 64 * 1024;
constexpr std::string_view kFetchOAuthRequestTokenTag = "FetchOAuthRequestToken";
constexpr std::string_view kFetchOAuthAccessTokenTag = "FetchOAuthAccessToken";

// Writes all of `size` bytes; false (errno set) when the file takes fewer.
bool writeAllToUploadFile(int fd, const uint8_t* bytes, size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool writeTextToUploadFile(int fd, const std::string& text)
{
    return writeAllToUploadFile(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

fnd::Error FRFlickrAPIRequestError(int64_t code, std::string_view reason)
{
    fnd::Error error{std::string(FRFlickrAPIRequestErrorDomain), code, fnd::Value::dictionary()};
    if (!reason.empty())
        error.userInfo.set(FRFailureReasonKey, fnd::Value(reason));
    return error;
}

FRFlickrAPIRequest::FRFlickrAPIRequest(std::shared_ptr<FRFlickrAPIContext> context)
    : context_(std::move(context)), HTTPRequest_(std::make_shared<RLHTTPRequest>())
{
}

FRFlickrAPIRequest::~FRFlickrAPIRequest()
{
    HTTPRequest_->setDelegate({});
    HTTPRequest_->cancelWithoutDelegateMessage();
    if (auto loop = pendingFailureLoop_.lock(); loop && pendingFailure_)
        loop->cancelPerform(pendingFailure_);
    removeUploadTempFile();
}

bool FRFlickrAPIRequest::isRunning() const { return HTTPRequest_->isRunning() || pendingFailure_ != 0; }

void FRFlickrAPIRequest::attachToTransport()
{
    // Not in the constructor: no owner holds this object there yet.
    HTTPRequest_->setDelegate(std::weak_ptr<RLHTTPRequestDelegate>(fnd::weakOf(this)));
}

void FRFlickrAPIRequest::cancel()
{
    HTTPRequest_->cancelWithoutDelegateMessage();
    if (auto loop = pendingFailureLoop_.lock(); loop && pendingFailure_)
        loop->cancelPerform(pendingFailure_);
    pendingFailure_ = 0;
    removeUploadTempFile();
}

bool FRFlickrAPIRequest::startGET(const std::optional<fnd::URL>& url)
{
    if (!url)
        return false;
    attachToTransport();
    HTTPRequest_->setContentType({});
    return HTTPRequest_->performMethod(RLHTTPRequestGETMethod, url);
}

bool FRFlickrAPIRequest::callAPIMethodWithGET(std::string_view method, const Arguments& arguments)
{
    if (isRunning())
        return false;
    HTTPRequest_->setSessionInfo({});
    Arguments all = arguments;
    all["method"] = std::string(method);
    const auto endpoint = fnd::URL::parse(context_->RESTAPIEndpoint());
    if (!context_->oauthToken().empty() && !context_->oauthTokenSecret().empty()) {
        return startGET(endpoint ? context_->oauthURLFromBaseURL(*endpoint, RLHTTPRequestGETMethod, all)
                                 : std::nullopt);
    }
    return startGET(fnd::URL::parse(context_->RESTAPIEndpoint() + "?" + context_->signedQueryFromArguments(all)));
}

bool FRFlickrAPIRequest::callAPIMethodWithPOST(std::string_view method, const Arguments& arguments)
{
    if (isRunning())
        return false;
    const auto endpoint = fnd::URL::parse(context_->RESTAPIEndpoint());
    if (!endpoint)
        return false;
    HTTPRequest_->setSessionInfo({});
    Arguments all = arguments;
    all["method"] = std::string(method);
    std::string body;
    if (!context_->oauthToken().empty() && !context_->oauthTokenSecret().empty()) {
        for (const auto& [name, value] :
             context_->signedOAuthHTTPQueryArguments(all, *endpoint, RLHTTPRequestPOSTMethod)) {
            body +=
                (body.empty() ? "" : "&") + FREscapedURLStringFromNSString(name) + "=" + FROAuthEscapedString(value);
        }
    } else {
        body = context_->signedQueryFromArguments(all);
    }
    attachToTransport();
    HTTPRequest_->setContentType(std::string(RLHTTPRequestWWWFormURLEncodedContentType));
    return HTTPRequest_->performMethod(RLHTTPRequestPOSTMethod, endpoint,
                                       std::vector<uint8_t>(body.begin(), body.end()));
}

std::optional<std::vector<FRFlickrAPIContext::Pair>> FRFlickrAPIRequest::uploadPairs(const Arguments& arguments) const
{
    if (!context_->oauthToken().empty() && !context_->oauthTokenSecret().empty()) {
        const auto endpoint = fnd::URL::parse(context_->uploadEndpoint());
        if (!endpoint)
            return std::nullopt;
        auto signedArguments = context_->signedOAuthHTTPQueryArguments(arguments, *endpoint, RLHTTPRequestPOSTMethod);
        return std::vector<FRFlickrAPIContext::Pair>(signedArguments.begin(), signedArguments.end());
    }
    if (context_->authToken().empty())
        return std::nullopt;
    return context_->signedArgumentComponentsFromArguments(arguments, false);
}

bool FRFlickrAPIRequest::uploadImageStream(std::unique_ptr<fnd::InputStream> imageStream,
                                           std::string_view suggestedFilename, std::string_view MIMEType,
                                           const Arguments& arguments)
{
    if (isRunning() || !imageStream)
        return false;
    const auto endpoint = fnd::URL::parse(context_->uploadEndpoint());
    auto pairs = uploadPairs(arguments);
    if (!endpoint || !pairs)
        return false;
    HTTPRequest_->setSessionInfo({});
    const std::string boundary = FRGenerateUUIDString();
    std::string head;
    for (const auto& [name, value] : *pairs) {
        head += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + escapedMultipartHeaderText(name) +
            "\"\r\n\r\n" + value + "\r\n";
    }
    const std::string filename = suggestedFilename.empty() ? FRGenerateUUIDString() : std::string(suggestedFilename);
    // The caller's file name and type go into part headers: escaped, so they cannot end a field or add a header.
    head += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"" +
        escapedMultipartHeaderText(filename) + "\"\r\n";
    head += "Content-Type: " + escapedMultipartHeaderText(MIMEType) + "\r\n\r\n";
    const std::string tail = "\r\n--" + boundary + "--";

    removeUploadTempFile();
    uploadTempFilename_ = fnd::Paths::appendingPathComponent(
        fnd::Paths::temporaryDirectory(), std::string(FRUploadTempFilenamePrefix) + "." + FRGenerateUUIDString());
    const auto size = writeUploadFile(head, *imageStream, tail);
    if (!size) {
        failOnNextTurn(FRFlickrAPIRequestError(FRFlickrAPIRequestUnknownError, "Unknown error"));
        return true;
    }
    attachToTransport();
    HTTPRequest_->setContentType("multipart/form-data; boundary=" + boundary);
    if (!HTTPRequest_->performMethod(RLHTTPRequestPOSTMethod, endpoint,
                                     fnd::InputStream::withFile(*uploadTempFilename_), *size)) {
        removeUploadTempFile();
        return false;
    }
    return true;
}

std::optional<uint64_t> FRFlickrAPIRequest::writeUploadFile(const std::string& head, fnd::InputStream& imageStream,
                                                            const std::string& tail)
{
    const std::string& path = *uploadTempFilename_;
    // It holds the user's token beside the photo: readable by the user only.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        fnd::log("FRFlickrAPIRequest: cannot create the upload file " + path + ": " + std::strerror(errno));
        uploadTempFilename_.reset();
        return std::nullopt;
    }
    std::string failure;
    if (!writeTextToUploadFile(fd, head)) {
        failure = std::string("cannot write the form fields: ") + std::strerror(errno);
    } else if (imageStream.status() == fnd::InputStream::Status::NotOpen && !imageStream.open()) {
        failure = "cannot open the image stream";
    } else {
        auto buffer = std::make_unique<uint8_t[]>(kUploadCopyBufferSize);
        for (;;) {
            ssize_t count = imageStream.read(buffer.get(), kUploadCopyBufferSize);
            if (count < 0) {
                failure = "cannot read the image stream: " +
                    (imageStream.error() ? imageStream.error()->localizedDescription() : std::string("unknown error"));
                break;
            }
            if (count == 0)
                break;
            if (!writeAllToUploadFile(fd, buffer.get(), static_cast<size_t>(count))) {
                failure = std::string("cannot write the image: ") + std::strerror(errno);
                break;
            }
        }
        imageStream.close();
        if (failure.empty() && !writeTextToUploadFile(fd, tail))
            failure = std::string("cannot write the closing boundary: ") + std::strerror(errno);
    }
    struct stat status {};
    if (failure.empty() && ::fstat(fd, &status) != 0)
        failure = std::string("cannot read the upload file's size: ") + std::strerror(errno);
    if (::close(fd) != 0 && failure.empty())
        failure = std::string("cannot finish the upload file: ") + std::strerror(errno);
    if (!failure.empty()) {
        fnd::log("FRFlickrAPIRequest: " + failure + " (" + path + ")");
        removeUploadTempFile();
        return std::nullopt;
    }
    return static_cast<uint64_t>(status.st_size);
}

void FRFlickrAPIRequest::failOnNextTurn(fnd::Error error)
{
    fnd::RunLoop& loop = fnd::RunLoop::current();
    pendingFailureLoop_ = loop.weak_from_this();
    pendingFailure_ = loop.performAfterDelay(
        0, fnd::weakOf(this),
        [error](FRFlickrAPIRequest& request) {
            request.pendingFailure_ = 0;
            request.finishWithError(error);
        },
        {}, fnd::kCommonRunLoopModes);
}

bool FRFlickrAPIRequest::fetchOAuthRequestTokenWithCallbackURL(const fnd::URL& callbackURL)
{
    if (isRunning())
        return false;
    const auto base = fnd::URL::parse(context_->webRoot() + "/services/oauth/request_token");
    if (!base)
        return false;
    HTTPRequest_->setSessionInfo(fnd::Value(kFetchOAuthRequestTokenTag));
    return startGET(context_->oauthURLFromBaseURL(*base, RLHTTPRequestGETMethod,
                                                  {{"oauth_callback", callbackURL.absoluteString()}}));
}

bool FRFlickrAPIRequest::fetchOAuthAccessTokenWithRequestToken(std::string_view requestToken, std::string_view verifier)
{
    if (isRunning())
        return false;
    const auto base = fnd::URL::parse(context_->webRoot() + "/services/oauth/access_token");
    if (!base)
        return false;
    HTTPRequest_->setSessionInfo(fnd::Value(kFetchOAuthAccessTokenTag));
    return startGET(context_->oauthURLFromBaseURL(
        *base, RLHTTPRequestGETMethod,
        {{"oauth_token", std::string(requestToken)}, {"oauth_verifier", std::string(verifier)}}));
}

void FRFlickrAPIRequest::httpRequestDidComplete(RLHTTPRequest& request)
{
    auto keepAlive = shared_from_this();
    const std::string tag = request.sessionInfo().string();
    if (!tag.empty()) {
        request.setSessionInfo({});
        const auto& body = request.receivedData();
        return handleOAuthReply(tag, std::string(body.begin(), body.end()));
    }
    const auto mapped = FRXMLMapper::dictionaryMappedFromXMLData(request.receivedData());
    const fnd::Value response = mapped ? (*mapped)["rsp"] : fnd::Value();
    if (response["stat"].string() == "ok") {
        removeUploadTempFile();
        if (auto delegate = delegate_.lock())
            delegate->flickrAPIRequestDidCompleteWithResponse(*this, response);
        return;
    }
    const fnd::Value& err = response["err"];
    const std::string& code = err["code"].string();
    const int status = request.statusCode();
    const std::string statusCause =
        status >= 200 && status < 300 ? std::string() : net::requestFailureCause(status) + ", ";
    if (code.empty()) {
        return failCall(FRFlickrAPIRequestError(FRFlickrAPIRequestFaultyXMLResponseError),
                        statusCause + (mapped ? "the reply is not the service's" : "the reply is not XML"));
    }
    fnd::Error error{fnd::Settings::shared().string(FRErrorDomainSetting, std::string(FRDefaultErrorDomain)),
                     err["code"].integerValue(), fnd::Value::dictionary()};
    const std::string& message = err["msg"].string();
    if (!message.empty())
        error.userInfo.set(FRFailureReasonKey, fnd::Value(message));
    failCall(std::move(error), statusCause + "the service refused it: error " + code + " \"" + message + "\"");
}

void FRFlickrAPIRequest::failCall(fnd::Error error, const std::string& cause)
{
    if (const auto& url = HTTPRequest_->requestURL())
        net::logRequestFailure("Flickr", *url, cause);
    finishWithError(std::move(error));
}

void FRFlickrAPIRequest::handleOAuthReply(const std::string& tag, const std::string& reply)
{
    const auto values = FRExtractURLQueryParameter(reply).value_or(std::map<std::string, std::string>{});
    auto has = [&](std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (!values.contains(name))
                return false;
        }
        return true;
    };
    auto oauthFailure = [&] {
        fnd::Error error = FRFlickrAPIRequestError(FRFlickrAPIRequestOAuthError);
        error.userInfo.set(FRFlickrAPIRequestOAuthErrorUserInfoKey, fnd::Value(reply));
        return error;
    };
    auto delegate = delegate_.lock();
    removeUploadTempFile();
    if (tag == kFetchOAuthRequestTokenTag && has({"oauth_token", "oauth_token_secret"})) {
        if (delegate && delegate->respondsToFlickrAPIRequestDidObtainOAuthRequestToken()) {
            return delegate->flickrAPIRequestDidObtainOAuthRequestToken(*this, values.at("oauth_token"),
                                                                        values.at("oauth_token_secret"));
        }
        fnd::log("FRFlickrAPIRequest: Delegate must implement the method "
                 "-flickrAPIRequest:didObtainOAuthRequestToken:secret: to handle OAuth request token callback");
    } else if (tag == kFetchOAuthAccessTokenTag &&
               has({"fullname", "oauth_token", "oauth_token_secret", "user_nsid", "username"})) {
        if (delegate && delegate->respondsToFlickrAPIRequestDidObtainOAuthAccessToken()) {
            return delegate->flickrAPIRequestDidObtainOAuthAccessToken(
                *this, values.at("oauth_token"), values.at("oauth_token_secret"), values.at("fullname"),
                values.at("username"), values.at("user_nsid"));
        }
        fnd::log("FRFlickrAPIRequest: Delegate must implement "
                 "-flickrAPIRequest:didObtainOAuthAccessToken:secret:userFullName:userName:userNSID: to handle the "
                 "obtained access token");
    }
    const int status = HTTPRequest_->statusCode();
    failCall(oauthFailure(),
             status >= 200 && status < 300 ? std::string("the token reply lacks its values")
                                           : net::requestFailureCause(status));
}

void FRFlickrAPIRequest::httpRequestDidFailWithError(RLHTTPRequest& request, std::string_view error)
{
    auto keepAlive = shared_from_this();
    if (error == RLHTTPRequestConnectionError) {
        const auto& streamError = request.streamError();
        return failCall(FRFlickrAPIRequestError(FRFlickrAPIRequestConnectionError, "Network connection error"),
                        streamError ? net::requestFailureCause(*streamError) : std::string(error));
    }
    if (error == RLHTTPRequestTimeoutError) {
        return failCall(FRFlickrAPIRequestError(FRFlickrAPIRequestTimeoutError, "Request timeout"),
                        "no progress for " + fnd::format("%g", request.timeoutInterval()) + " s");
    }
    failCall(FRFlickrAPIRequestError(FRFlickrAPIRequestUnknownError, "Unknown error"), std::string(error));
}

void FRFlickrAPIRequest::httpRequestSentBytes(RLHTTPRequest& /*request*/, uint64_t sentBytes, uint64_t total)
{
    if (!uploadTempFilename_)
        return;
    if (auto delegate = delegate_.lock())
        delegate->flickrAPIRequestImageUploadSentBytes(*this, sentBytes, total);
}

void FRFlickrAPIRequest::finishWithError(fnd::Error error)
{
    removeUploadTempFile();
    if (auto delegate = delegate_.lock())
        delegate->flickrAPIRequestDidFailWithError(*this, error);
}

void FRFlickrAPIRequest::removeUploadTempFile()
{
    if (!uploadTempFilename_)
        return;
    const std::string path = std::move(*uploadTempFilename_);
    uploadTempFilename_.reset();
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        fnd::log("FRFlickrAPIRequest: cannot remove the upload file " + path + ": " + std::strerror(errno));
}
