#include "facebook/transfers/FCURLConnection.h"

#include "facebook/cache/FCDataDiskCache.h"
#include "facebook/core/FCErrorDomain.h"
#include "facebook/core/FCHostSettings.h"
#include "facebook/core/FCLogger.h"
#include "facebook/core/FCSettings.h"
#include "facebook/transfers/FCURLConnectionBody.h"

#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"
#include "foundation/Utf16.h"

#include <mutex>
#include <utility>

namespace {

struct CDNSuffixes {
    std::mutex lock;
    std::optional<std::vector<std::string>> suffixes;
};

CDNSuffixes& cdnSuffixes()
{
    static CDNSuffixes shared;
    return shared;
}

uint64_t nowInMilliseconds() { return static_cast<uint64_t>(fnd::RunLoop::current().clock()->now() * 1000.0); }

}  // namespace

std::shared_ptr<FCURLConnection> FCURLConnection::connectionWithURL(const fnd::URL& url, Handler handler)
{
    return connectionWithRequest(net::URLRequest(url), true, std::move(handler));
}

std::shared_ptr<FCURLConnection> FCURLConnection::connectionWithRequest(const net::URLRequest& request,
                                                                        bool skipRoundtripIfCached, Handler handler)
{
    std::shared_ptr<FCURLConnection> connection(new FCURLConnection(skipRoundtripIfCached));
    connection->start(request, std::move(handler));
    FCSettings::autoPublishInstall(std::nullopt);
    return connection;
}

FCURLConnection::FCURLConnection(bool skipRoundtripIfCached) : skipRoundtripIfCached_(skipRoundtripIfCached) {}

void FCURLConnection::start(const net::URLRequest& request, Handler handler)
{
    if (auto cached = cachedData(request.url())) {
        FCLogger::singleShotLogEntry(FCLoggingBehaviorFCURLConnections,
                                     "FCURLConnection:\n  URL: '%@'\n  Served from the cache: %d kB\n\n",
                                     request.url()->absoluteString(), cached->size() / 1024);
        handler(*this, std::nullopt, std::nullopt, cached.get());
        return;
    }
    requestStartTime_ = nowInMilliseconds();
    loggerSerialNumber_ = FCLogger::newSerialNumber();
    handler_ = std::move(handler);
    FCLogger::singleShotLogEntry(FCLoggingBehaviorFCURLConnections, "FCURLConnection <#%d>:\n  URL: '%@'\n\n",
                                 loggerSerialNumber_,
                                 request.url() ? request.url()->absoluteString() : std::string("(none)"));
    // It reports on later turns of this loop, never inside this call.
    connection_ = net::URLConnection::connectionWithRequest(request, shared_from_this());
}

std::shared_ptr<const fnd::Data> FCURLConnection::cachedData(const std::optional<fnd::URL>& url) const
{
    if (!skipRoundtripIfCached_ || !url)
        return nullptr;
    return FCDataDiskCache::sharedCache()->dataForURL(*url);
}

void FCURLConnection::cancel()
{
    if (connection_)
        connection_->cancel();
    if (handler_) {
        invokeHandler(
            fnd::Error::make(std::string(FacebookSDKDomain), FCErrorOperationCancelled, "The transfer was cancelled."),
            std::nullopt, nullptr);
    }
}

void FCURLConnection::connectionDidReceiveResponse(net::URLConnection& connection, const net::HTTPURLResponse& response)
{
    response_ = response;
    data_.clear();
    if (FCReplyBodyExceedsBound(response.expectedContentLength()))
        failWithBodyTooLarge(connection);
}

void FCURLConnection::connectionDidReceiveData(net::URLConnection& connection, const fnd::Data& piece)
{
    if (!FCAppendToReplyBody(data_, piece))
        failWithBodyTooLarge(connection);
}

void FCURLConnection::failWithBodyTooLarge(net::URLConnection& connection)
{
    auto keepAlive = shared_from_this();  // the cancel lets the connection drop its delegate
    connection.cancel();
    data_.clear();
    invokeHandler(FCReplyBodyTooLargeError(connection.originalRequest().url()), std::nullopt, nullptr);
}

void FCURLConnection::connectionDidFinishLoading(net::URLConnection&)
{
    // Only a success is content: an error page kept here would be served
    // again as the picture or object it stands in for.
    if (response_ && response_->statusCode() >= 200 && response_->statusCode() < 300 && isCDNURL(response_->URL()))
        FCDataDiskCache::sharedCache()->setData(data_, response_->URL());
    invokeHandler(std::nullopt, response_, &data_);
}

void FCURLConnection::connectionDidFailWithError(net::URLConnection&, const fnd::Error& error)
{
    invokeHandler(error, std::nullopt, nullptr);
}

std::optional<net::URLRequest> FCURLConnection::connectionWillSendRequest(net::URLConnection& connection,
                                                                          const net::URLRequest& request,
                                                                          const net::HTTPURLResponse&)
{
    auto cached = cachedData(request.url());
    if (!cached)
        return request;
    auto keepAlive = shared_from_this();
    // Nothing of the redirect response itself may follow the cached answer.
    connection.cancel();
    net::HTTPHeaderFields fields;
    fields.set("Content-Type", kCachedResponseContentType);
    const net::HTTPURLResponse response(*request.url(), 200, std::move(fields), static_cast<int64_t>(cached->size()));
    invokeHandler(std::nullopt, response, cached.get());
    return std::nullopt;
}

void FCURLConnection::invokeHandler(const std::optional<fnd::Error>& error,
                                    const std::optional<net::HTTPURLResponse>& response, const fnd::Data* data)
{
    // Taken before the call, so a completion that raises is never called again.
    Handler handler = std::exchange(handler_, nullptr);
    if (!handler)
        return;
    auto keepAlive = shared_from_this();  // the completion may drop the last owner
    logEnd(error, response, data);
    handler(*this, error, response, data);
}

void FCURLConnection::logEnd(const std::optional<fnd::Error>& error,
                             const std::optional<net::HTTPURLResponse>& response, const fnd::Data* data) const
{
    if (!FCSettings::isLoggingBehaviorEnabled(FCLoggingBehaviorFCURLConnections))
        return;
    if (error) {
        FCLogger::singleShotLogEntry(FCLoggingBehaviorFCURLConnections, "FCURLConnection <#%d>:\n  Error: '%@'",
                                     loggerSerialNumber_, error->localizedDescription());
        return;
    }
    const std::string mimeType = response && response->MIMEType() ? *response->MIMEType() : std::string();
    const size_t size = data ? data->size() : 0;
    // The body may be written below: a token it hands out (an extended one)
    // must be hidden before anything registers it for the client's own use.
    if (data)
        FCLogger::registerTokensInReply(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    FCLogger logger(FCLoggingBehaviorFCURLConnections);
    logger.appendFormat("FCURLConnection <#%d>:\n  Duration: %lu msec\nResponse Size: %d kB\n  MIME type: %@\n",
                        loggerSerialNumber_, nowInMilliseconds() - requestStartTime_, size / 1024, mimeType);
    if (mimeType == "text/javascript" && data) {
        logger.appendFormat(
            "  Response:\n%@\n\n",
            fnd::sanitizedUtf8(std::string_view(reinterpret_cast<const char*>(data->data()), data->size())));
    }
    logger.emitToNSLog();
}

bool FCURLConnection::isCDNURL(const fnd::URL& url)
{
    const std::string host = fnd::lowercaseString(url.host());
    CDNSuffixes& shared = cdnSuffixes();
    std::lock_guard guard(shared.lock);
    if (!shared.suffixes)
        shared.suffixes = FCHostSettings::cdnSuffixes();
    for (const std::string& suffix : *shared.suffixes) {
        if (host.ends_with(suffix))
            return true;
    }
    return false;
}

void FCURLConnection::resetCDNSuffixesForTesting()
{
    CDNSuffixes& shared = cdnSuffixes();
    std::lock_guard guard(shared.lock);
    shared.suffixes.reset();
}
