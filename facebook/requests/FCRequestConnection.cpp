#include "facebook/requests/FCRequestConnection.h"

#include "facebook/cache/FCDataDiskCache.h"
#include "facebook/core/FCErrorDomain.h"
#include "facebook/core/FCMisuse.h"
#include "facebook/core/FCUtility.h"
#include "facebook/requests/FCRequestReply.h"
#include "facebook/session/FCSession.h"
#include "facebook/transfers/FCURLConnection.h"

#include "network/RequestFailure.h"

#include "foundation/Log.h"
#include "foundation/StringFormat.h"
#include "foundation/StringUtils.h"

#include <set>

namespace {

constexpr const char* kAddAfterStartMessage = "Requests must be added before starting or cancelling.";
constexpr const char* kStartAgainMessage = "Cannot call start again after calling start or cancel.";
constexpr const char* kSetRequestAfterStartMessage = "Cannot set urlRequest after starting or cancelling.";
constexpr const char* kNonTextMimeTypeMessage =
    "Response is a non-text MIME type; endpoints that return images and other binary data should be fetched using "
    "NSURLRequest and NSURLConnection";

// A caller that uses the connection out of order (FCMisuse.h).
void reportMisuse(const std::string& message) { reportFCMisuse("FCRequestConnection: " + message); }

bool isSuccessStatus(int status) { return status >= 200 && status < 300; }

std::string_view textOf(const fnd::Data* data)
{
    return data ? std::string_view(reinterpret_cast<const char*>(data->data()), data->size()) : std::string_view();
}

// The service's code of an invalid or expired token.
bool isInvalidSessionCode(int64_t code) { return code == 190 || code == 2500; }

// The address a failure line names: host and path. The query is left out
// whole: a single request's URL carries its parameters, and a POST's are what
// the user wrote (a photo's caption, a status), which no log keeps.
fnd::URL withoutQuery(const fnd::URL& url)
{
    const std::string address = url.absoluteString();
    return fnd::URL::parse(address.substr(0, address.find_first_of("?#"))).value_or(url);
}

}  // namespace

std::shared_ptr<FCRequestConnection> FCRequestConnection::initWithTimeout(double timeout)
{
    return std::make_shared<FCRequestConnection>(PrivateTag{}, timeout);
}

FCRequestConnection::FCRequestConnection(PrivateTag, double timeout)
    : timeout_(timeout), logger_(FCLoggingBehaviorFCRequests)
{
}

void FCRequestConnection::addRequest(std::shared_ptr<FCRequest> request, FCRequestHandler handler,
                                     std::optional<std::string> batchEntryName)
{
    if (state_ != Created) {
        reportMisuse(kAddAfterStartMessage);
        return;
    }
    requests_.push_back({std::move(request), std::move(handler), std::move(batchEntryName)});
}

void FCRequestConnection::setUrlRequest(net::URLRequest request)
{
    if (state_ != Created && state_ != RequestGiven) {
        reportMisuse(kSetRequestAfterStartMessage);
        return;
    }
    state_ = RequestGiven;
    internalUrlRequest_ = std::move(request);
}

void FCRequestConnection::startWithCacheIdentity(const std::optional<std::string>& cacheIdentity,
                                                 bool skipRoundtripIfCached)
{
    // Checked first, so that a second start adds and builds nothing.
    if (state_ != Created && state_ != RequestGiven) {
        reportMisuse(kStartAgainMessage);
        return;
    }
    if (requests_.size() == 1 && requests_.front().request->delegate().lock()) {
        deprecatedRequest_ = requests_.front().request;
        deprecatedRequest_->setState(FCRequest::kStateLoading);
    }

    std::optional<fnd::Result<net::URLRequest>> request;
    std::optional<fnd::URL> cacheKey;
    std::shared_ptr<const fnd::Data> cached;
    if (cacheIdentity) {
        request = urlRequest();
        const std::optional<fnd::URL> url = *request ? (*request)->url() : std::nullopt;
        const std::string address = url ? url->absoluteString() : std::string();
        cacheKey = fnd::URL::parse(fnd::format("FCRequestCache://%@/%@", *cacheIdentity, address));
        if (skipRoundtripIfCached && cacheKey)
            cached = FCDataDiskCache::sharedCache()->dataForURL(*cacheKey);
    } else if (!internalUrlRequest_) {
        bool anyRest = false;
        for (const FCRequestMetadata& metadata : requests_)
            anyRest = anyRest || metadata.request->restMethod().has_value();
        if (!anyRest && !batchAppID().empty())
            addPiggybackRequests();
    }
    if (!request)
        request = urlRequest();

    state_ = Started;
    if (!*request) {
        // Nothing can be sent: every handler hears why, as of a failed transfer.
        completeWithResponse(std::nullopt, nullptr, request->error());
        return;
    }
    sentURL_ = (*request)->url();
    requestStartTime_ = FCUtility::currentTimeInMilliseconds();
    if (cached) {
        isResultFromCache_ = true;
        completeWithResponse(std::nullopt, cached.get(), std::nullopt);
        return;
    }
    if (deprecatedRequest_) {
        if (auto delegate = deprecatedRequest_->delegate().lock())
            delegate->requestLoading(*deprecatedRequest_);
    }
    // The completion holds the connection until the reply has been handled.
    auto self = shared_from_this();
    connection_ = FCURLConnection::connectionWithRequest(
        **request, false,
        [self, cacheKey](FCURLConnection&, const std::optional<fnd::Error>& error,
                         const std::optional<net::HTTPURLResponse>& response, const fnd::Data* data) {
            if (cacheKey && response && response->statusCode() == 200 && data)
                FCDataDiskCache::sharedCache()->setData(*data, *cacheKey);
            self->completeWithResponse(response, data, error);
        });
}

void FCRequestConnection::cancel()
{
    auto keepAlive = shared_from_this();
    // Cancelling the transfer ends it with code 1, which every handler gets.
    if (connection_)
        connection_->cancel();
    connection_.reset();
    state_ = Cancelled;
}

void FCRequestConnection::completeWithReplyForTesting(const std::optional<net::HTTPURLResponse>& response,
                                                      const fnd::Data& data)
{
    state_ = Started;
    completeWithResponse(response, &data, std::nullopt);
}

void FCRequestConnection::completeWithResponse(const std::optional<net::HTTPURLResponse>& response,
                                               const fnd::Data* data, const std::optional<fnd::Error>& transportError)
{
    if (state_ != Started) {
        reportMisuse(fnd::format("Unexpected state %d in completeWithResponse", static_cast<int>(state_)));
        return;
    }
    state_ = Completed;
    // Before anything is logged: a reply may carry a new token.
    FCLogger::registerTokensInReply(textOf(data));

    std::optional<fnd::Error> error = transportError;
    // Without a response the reply came from the cache, which keeps only
    // successes; a transfer that failed before any response has no status.
    int status = response ? response->statusCode() : (transportError ? 0 : 200);
    if (response) {
        urlResponse_ = response;
        if (!error && response->MIMEType() && fnd::hasPrefix(*response->MIMEType(), "image"))
            error = FCRequestReply::error(FCErrorNonTextMimeTypeReturned, status, nullptr, std::nullopt,
                                          kNonTextMimeTypeMessage);
    }

    fnd::Value results;
    if (!error) {
        fnd::Result<fnd::Value> parsed = FCRequestReply::parseJSONResponse(textOf(data), status, requests_.size() > 1);
        if (parsed)
            results = std::move(*parsed);
        else
            error = parsed.error();
    }
    logFailures(transportError, status, results);
    if ((response || !data) && (error ? error->domain != FacebookSDKDomain : !isSuccessStatus(status)))
        error = FCRequestReply::error(FCErrorHTTPError, status, results.isNull() ? nullptr : &results, error);
    if (!error && results.count() != requests_.size()) {
        fnd::log(fnd::format("Expected %d results, got %d", requests_.size(), results.count()));
        error = FCRequestReply::error(FCErrorProtocolMismatch, status, &results, std::nullopt);
    }
    logResponse(error, data, results);

    auto keepAlive = shared_from_this();
    if (deprecatedRequest_)
        completeDeprecated(data, results, error);
    else
        completeWithResults(results, error);
    connection_.reset();
}

void FCRequestConnection::logFailures(const std::optional<fnd::Error>& transportError, int status,
                                      const fnd::Value& results) const
{
    if (!sentURL_)
        return;  // answered from the cache
    const fnd::URL url = withoutQuery(*sentURL_);
    if (transportError) {
        // The caller's own cancel is no failure.
        if (!(transportError->domain == FacebookSDKDomain && transportError->code == FCErrorOperationCancelled))
            net::logRequestFailure("Facebook", url, net::requestFailureCause(*transportError));
        return;
    }
    if (!isSuccessStatus(status)) {
        net::logRequestFailure("Facebook", url, net::requestFailureCause(status));
        return;
    }
    if (!results.isArray())
        return;
    // Each entry of a batch is a request of its own, under the batch's address.
    for (size_t index = 0; index < results.count(); ++index) {
        const fnd::Value& entry = results[index];
        const fnd::Value& code = entry["code"];
        const std::string which =
            results.count() > 1 && index < requests_.size() ? "entry " + std::to_string(index) + " of the batch: " : "";
        if (code.isNumber() && (code.integerValue() < 200 || code.integerValue() >= 300))
            net::logRequestFailure("Facebook", url, which + net::requestFailureCause(int(code.integerValue())));
        else if (entry["body"].isDictionary() && entry["body"].contains(FCRequestReply::kNonJSONResultKey))
            net::logRequestFailure("Facebook", url, which + "the reply is not JSON");
    }
}

void FCRequestConnection::logResponse(const std::optional<fnd::Error>& error, const fnd::Data* data,
                                      const fnd::Value& results)
{
    if (!logger_.isActive())
        return;
    if (error) {
        logger_.appendFormat("Response <#%d> <Error>:\n%@\n\n", logger_.loggerSerialNumber(),
                             error->localizedDescription());
    } else {
        logger_.appendFormat("Response <#%d>\nDuration: %lu msec\nSize: %d kB\nResponse Body:\n%@\n\n",
                             logger_.loggerSerialNumber(),
                             static_cast<unsigned long>(FCUtility::currentTimeInMilliseconds() - requestStartTime_),
                             (data ? data->size() : 0) / 1024, results.description());
    }
    logger_.emitToNSLog();
}

void FCRequestConnection::completeWithResults(const fnd::Value& results,
                                              const std::optional<fnd::Error>& connectionError)
{
    // Handlers may add to nothing here, but they may drop the last owner of a request.
    const std::vector<FCRequestMetadata> requests = requests_;
    for (size_t index = 0; index < requests.size(); ++index) {
        const FCRequestMetadata& metadata = requests[index];
        std::optional<fnd::Error> error = connectionError;
        std::optional<FCGraphValue> result;
        if (!error) {
            fnd::Result<fnd::Value> body = FCRequestReply::bodyOfEntry(results[index]);
            if (body)
                result = FCGraphObject::graphObjectWrappingObject(FCGraphValue(std::move(*body)));
            else
                error = body.error();
        }
        if (error && metadata.request->session())
            keepSessionHealthy(metadata.request->session(), *error, index);
        if (!metadata.completionHandler)
            continue;
        // A handler sees the result of its own call, not the whole reply.
        if (error) {
            const fnd::Value* parsed = error->userInfo.find(FCErrorParsedJSONResponseKey);
            if (parsed && parsed->isArray()) {
                fnd::Value first = parsed->count() > 0 ? (*parsed)[0] : fnd::Value();
                error->userInfo.set(FCErrorParsedJSONResponseKey, std::move(first));
            }
        }
        metadata.completionHandler(*this, error ? std::nullopt : result, error);
    }
}

void FCRequestConnection::keepSessionHealthy(const std::shared_ptr<FCSession>& session, const fnd::Error& error,
                                             size_t index)
{
    // The whole reply (one request, or a failed batch) holds this request's
    // result at its index; a batch entry's own error holds just that result,
    // so that a dead token found inside a batch closes its session too.
    const fnd::Value* parsed = error.userInfo.find(FCErrorParsedJSONResponseKey);
    if (!parsed || (parsed->isArray() && index >= parsed->count()))
        return;
    const std::optional<int64_t> code =
        FCRequestReply::serviceErrorCodeOfEntry(parsed->isArray() ? (*parsed)[index] : *parsed);
    const bool systemAccountLogin = session->loginType() == FCSessionLoginTypeSystemAccount;
    // The account store's credentials went stale with the token: renewing
    // them lets the next system-account login succeed without the user.
    if (code == 200 && systemAccountLogin)
        FCSession::renewSystemAuthorization();
    if (code && isInvalidSessionCode(*code)) {
        session->closeAndClearTokenInformation(error);
        if (systemAccountLogin)
            FCSession::renewSystemAuthorization();
        return;
    }
    if (session->shouldExtendAccessToken()) {
        auto extension = FCRequestConnection::init();
        extension->addRequestToExtendTokenForSession(session);
        extension->start();
    }
}

void FCRequestConnection::addPiggybackRequests()
{
    std::set<FCSession*> seen;
    std::vector<std::shared_ptr<FCSession>> sessions;
    for (const FCRequestMetadata& metadata : requests_) {
        const auto& session = metadata.request->session();
        if (session && seen.insert(session.get()).second)
            sessions.push_back(session);
    }
    for (const auto& session : sessions) {
        if (requests_.size() >= kMaximumBatchSize)
            return;
        if (session->shouldExtendAccessToken())
            addRequestToExtendTokenForSession(session);
    }
}

void FCRequestConnection::addRequestToExtendTokenForSession(const std::shared_ptr<FCSession>& session)
{
    auto request = FCRequest::initWithSessionRestMethod(session, kExtendTokenRestMethod, FCRequestParameters(), "GET");
    std::weak_ptr<FCSession> weakSession = session;
    addRequest(request,
               [weakSession](FCRequestConnection&, const std::optional<FCGraphValue>& result,
                             const std::optional<fnd::Error>& error) {
                   auto extended = weakSession.lock();
                   const FCGraphObject* reply = result ? result->graphObject() : nullptr;
                   if (!extended || error || !reply)
                       return;
                   const FCGraphValue token = reply->objectForKey("access_token");
                   if (!token.isNull() && !(token.plainValue() && token.plainValue()->isString()))
                       return;
                   const std::optional<double> expiresAt = reply->realForKey("expires_at");
                   if (!expiresAt || *expiresAt == 0)
                       return;
                   extended->refreshAccessToken(token.isNull() ? std::string() : token.plainValue()->string(),
                                                fnd::Date::fromTimeIntervalSince1970(*expiresAt));
               });
}

void FCRequestConnection::completeDeprecated(const fnd::Data* data, const fnd::Value& results,
                                             const std::optional<fnd::Error>& connectionError)
{
    FCRequest& request = *deprecatedRequest_;
    auto delegate = request.delegate().lock();
    std::optional<fnd::Error> error = connectionError;
    fnd::Value payload;
    if (!error) {
        if (delegate && urlResponse_)
            delegate->requestDidReceiveResponse(request, *urlResponse_);
        if (delegate && data)
            delegate->requestDidLoadRawResponse(request, *data);
        fnd::Result<fnd::Value> body = FCRequestReply::bodyOfEntry(results[0]);
        if (body)
            payload = std::move(*body);
        else
            error = body.error();
    }
    if (!error) {
        if (delegate)
            delegate->requestDidLoad(request, payload);
        request.setState(FCRequest::kStateFinished);
        return;
    }
    const fnd::Value* parsed = error->userInfo.find(FCErrorParsedJSONResponseKey);
    if (parsed && parsed->isArray() && parsed->count() > 0) {
        const std::optional<int64_t> code = FCRequestReply::serviceErrorCodeOfEntry((*parsed)[0]);
        if (code && isInvalidSessionCode(*code)) {
            request.setSessionDidExpire(true);
            if (request.session())
                request.session()->close();
        }
    }
    request.setError(error);
    if (delegate)
        delegate->requestDidFailWithError(request, *error);
    request.setState(FCRequest::kStateFinished);
}

std::string FCRequestConnection::description() const
{
    std::string text = fnd::format("<%@: %p, %d request(s): (\n", "FCRequestConnection", static_cast<const void*>(this),
                                   static_cast<int>(requests_.size()));
    for (size_t index = 0; index < requests_.size(); ++index)
        text += (index ? ",\n" : "") + requests_[index].description();
    return text + "\n)>";
}

std::string FCRequestMetadata::description() const
{
    return fnd::format("<%@: %p, batchEntryName: %@, completionHandler: %p, request: %@>", "FCRequestMetadata",
                       static_cast<const void*>(this), batchEntryName.value_or("(null)"),
                       completionHandler ? static_cast<const void*>(&completionHandler) : nullptr,
                       request ? request->description() : std::string("(null)"));
}
