// The transport half of a request: one attempt's stream on a shared
// connection, its events, the status timer, time-outs and retries.
#include "webclient/WCHTTPRequest.h"

#include "webclient/WCHTTPRequestErrors.h"
#include "webclient/WCHTTPRequestShared.h"

#include "foundation/Thread.h"
#include "foundation/Timer.h"
#include "network/HTTPReadStream.h"
#include "network/NetworkErrors.h"
#include "network/PACFetch.h"
#include "uikit/Application.h"

#include <atomic>

namespace {

constexpr double kRequestStatusInterval = 0.25;
constexpr unsigned kRequestStreamEvents = net::kStreamEventOpenCompleted | net::kStreamEventHasBytesAvailable |
    net::kStreamEventErrorOccurred | net::kStreamEventEndEncountered;
constexpr size_t kRequestMaximumReadChunk = 262'144;
constexpr size_t kRequestReservedBodyLimit = size_t{64} << 20;
// Reads taken in one stream event while the stream still has bytes: each
// event costs a loop turn (a wake-up and a poll), which a fast stream would
// otherwise pay per chunk; the bound keeps the loop's timers and other
// sources waiting no longer than a few megabytes' work.
constexpr int kRequestReadsPerEvent = 16;

void showRequestNetworkActivity(bool visible)
{
    ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(visible);
}

bool isLostRequestConnection(const fnd::Error& error)
{
    return (error.domain == net::kPOSIXErrorDomain &&
            (error.code == net::kPOSIXNotConnected || error.code == net::kPOSIXBrokenPipe)) ||
        (error.domain == net::kCFNetworkErrorDomain && error.code == net::kCFErrorNetworkConnectionLost);
}

bool isRequestTLSFailure(const fnd::Error& error)
{
    return error.domain == net::kOSStatusErrorDomain && error.code >= -9818 && error.code <= -9800;
}

// Takes one scheduled stream off the count; the indicator goes off with the last.
void countRequestStreamUnscheduled()
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard guard(shared.connectionPoolLock);
    const int before = shared.activeStreamCount;
    shared.activeStreamCount = before > 0 ? before - 1 : 0;
    if (before == 1 && shared.shouldUpdateNetworkActivityIndicator)
        showRequestNetworkActivity(false);
}

}  // namespace

size_t WCHTTPRequest::readChunkSize(uint64_t contentLength)
{
    if (contentLength > kRequestMaximumReadChunk)
        return kRequestMaximumReadChunk;
    if (contentLength > 65'536)
        return 65'536;
    return 16'384;
}

void WCHTTPRequest::startRequest()
{
    if (isCancelled())
        return;
    requestStarted();

    setDownloadComplete(false);
    setComplete(false);
    setTotalBytesRead(0);
    setLastBytesRead(0);
    if (redirectCount() == 0)
        setOriginalURL(url());
    if (lastBytesSent() > 0)
        removeUploadProgressSoFar();
    setLastBytesSent(0);
    setContentLength(0);
    setResponseHeaders(std::nullopt);
    if (!downloadDestinationPath())
        setRawResponseData(std::make_shared<fnd::Data>());
    setReadStreamIsScheduled(false);

    const fnd::URL target = *url();
    if (auto script = findProxy(target)) {
        lookUpProxy(target, *script);
        return;
    }
    openAttempt(target);
}

void WCHTTPRequest::openAttempt(const fnd::URL& target)
{
    std::shared_ptr<WCReadStream> stream;
    {
        auto& shared = WCHTTPRequestShared::get();
        WCReadStreamFactory factory;
        {
            std::lock_guard guard(shared.settingsMutex);
            factory = shared.readStreamFactory;
        }
        stream = factory(*request_, makePostBodyStream());
    }
    if (!stream) {
        failToStart("Unable to create read stream");
        return;
    }
    setReadStream(stream);
    if (!validatesSecureCertificate() && target.scheme() == "https")
        stream->setValidatesCertificateChain(false);

    applyProxy(*stream, target);

    expirePersistentConnections();
    auto previous = chooseConnection(target, *stream);

    if (!readStreamIsScheduled() && !isHeldBackByThrottling())
        scheduleReadStream();

    std::weak_ptr<WCHTTPRequest> weak = self();
    const WCReadStream* identity = stream.get();
    stream->setClient(kRequestStreamEvents, [weak, identity](unsigned event) {
        if (auto request = weak.lock())
            request->handleStreamEvent(identity, event);
    });
    bool opened = stream->open();
    if (previous)
        closeStreamOnItsLoop(previous->stream, previous->streamLoop, previous->streamMode);
    if (!opened) {
        setConnectionCanBeReused(false);
        destroyReadStream();
        failToStart("Unable to start HTTP connection");
        return;
    }
    resetProgressForAttempt();
    setLastActivityTime(now());
    auto timer = fnd::Timer::create(kRequestStatusInterval, true, std::weak_ptr<WCHTTPRequest>(self()),
                                    [](WCHTTPRequest& request) { request.updateStatus(); });
    setStatusTimer(timer);
    requestLoop().addTimer(timer, runLoopMode());
}

void WCHTTPRequest::failToStart(const std::string& message)
{
    failWithError(WCRequestError(WCInternalErrorWhileBuildingRequestType, message));
}

std::shared_ptr<WCConnectionRecord> WCHTTPRequest::chooseConnection(const fnd::URL& target, WCReadStream& stream)
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard guard(shared.connectionPoolLock);
    if (target.host().empty() || target.scheme().empty()) {
        setConnectionInfo(nullptr);
        setShouldAttemptPersistentConnection(false);
    }
    if (!shouldAttemptPersistentConnection())
        return nullptr;
    const int port = target.port().value_or(0);
    auto fits = [&](const WCConnectionRecord& record) {
        return record.host == target.host() && record.scheme == target.scheme() && record.port == port;
    };
    auto record = connectionInfo();
    if (record) {
        // The record this request used last may have gone to another request
        // meanwhile (while this one waited for credentials, say): taking it
        // back would close that request's stream under it.
        if (!fits(*record) || (record->request && record->request != requestID())) {
            record = nullptr;
        } else if (record->expires && *record->expires <= now()) {
            std::erase(shared.connectionPool, record);
            record = nullptr;
        }
    }
    if (!record)
        for (const auto& candidate : shared.connectionPool)
            if (!candidate->request && fits(*candidate))
                record = candidate;
    // What the record held before this attempt, closed once the new stream is open.
    std::shared_ptr<WCConnectionRecord> previous;
    if (record && record->stream)
        previous = std::make_shared<WCConnectionRecord>(*record);
    if (!record) {
        record = std::make_shared<WCConnectionRecord>();
        record->id = ++shared.lastConnectionID;
        record->host = target.host();
        record->port = port;
        record->scheme = target.scheme();
        shared.connectionPool.push_back(record);
    }
    if (!requestID())
        setRequestID(++shared.lastRequestID);
    record->request = requestID();
    record->stream = readStream();
    record->streamLoop = runLoop_;
    record->streamMode = runLoopMode();
    setConnectionInfo(record);
    stream.setShouldPersistConnection(true);
    stream.setConnectionID(record->id);
    return previous;
}

std::optional<int64_t> WCHTTPRequest::connectionID() const
{
    auto record = connectionInfo();
    if (!record)
        return std::nullopt;
    return record->id;
}

std::vector<std::shared_ptr<WCConnectionRecord>> WCHTTPRequest::connectionPool()
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard guard(shared.connectionPoolLock);
    return shared.connectionPool;
}

void WCHTTPRequest::expirePersistentConnections()
{
    auto& shared = WCHTTPRequestShared::get();
    const double now = fnd::RunLoop::current().now();
    std::vector<std::shared_ptr<WCConnectionRecord>> expired;
    {
        std::lock_guard guard(shared.connectionPoolLock);
        std::erase_if(shared.connectionPool, [&](const std::shared_ptr<WCConnectionRecord>& record) {
            bool gone = !record->request && record->expires && *record->expires <= now;
            if (gone)
                expired.push_back(record);
            return gone;
        });
    }
    for (const auto& record : expired)
        if (record->stream)
            closeStreamOnItsLoop(record->stream, record->streamLoop, record->streamMode);
}

bool WCHTTPRequest::isNetworkInUse()
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard guard(shared.connectionPoolLock);
    return shared.activeStreamCount != 0;
}

void WCHTTPRequest::setShouldUpdateNetworkActivityIndicator(bool update)
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard guard(shared.connectionPoolLock);
    shared.shouldUpdateNetworkActivityIndicator = update;
}

// --- scheduling ---

void WCHTTPRequest::scheduleReadStream()
{
    auto stream = readStream();
    if (!stream || readStreamIsScheduled())
        return;
    auto& shared = WCHTTPRequestShared::get();
    {
        std::lock_guard guard(shared.connectionPoolLock);
        ++shared.activeStreamCount;
        if (shared.shouldUpdateNetworkActivityIndicator)
            showRequestNetworkActivity(true);
    }
    setLastActivityTime(now());
    stream->scheduleInRunLoop(requestLoop(), runLoopMode());
    setReadStreamIsScheduled(true);
}

void WCHTTPRequest::unscheduleReadStream()
{
    auto stream = readStream();
    if (!stream || !readStreamIsScheduled())
        return;
    countRequestStreamUnscheduled();
    stream->unscheduleFromRunLoop(requestLoop(), runLoopMode());
    setReadStreamIsScheduled(false);
}

void WCHTTPRequest::destroyReadStream()
{
    auto stream = readStream();
    if (!stream)
        return;
    {
        std::lock_guard guard(WCHTTPRequestShared::get().connectionPoolLock);
        if (readStreamIsScheduled())
            countRequestStreamUnscheduled();
        setReadStreamIsScheduled(false);
    }
    // The stream's client checks that the stream is still this request's, so
    // dropping it here detaches it; a reusable one stays open for its record.
    setReadStream(nullptr);
    if (!connectionCanBeReused())
        closeStreamOnItsLoop(std::move(stream), runLoop_, runLoopMode());
}

void WCHTTPRequest::closeStreamOnItsLoop(std::shared_ptr<WCReadStream> stream, std::weak_ptr<fnd::RunLoop> loop,
                                         std::string mode)
{
    if (!stream)
        return;
    auto closed = std::make_shared<std::atomic<bool>>(false);
    auto close = [stream, loop, mode, closed] {
        if (closed->exchange(true))
            return;
        stream->setClient(0, nullptr);
        if (auto alive = loop.lock())
            stream->unscheduleFromRunLoop(*alive, mode);
        stream->close();
    };
    // A stream is used on its own loop's thread only: another thread hands
    // the close to that loop, in the stream's mode and in the common modes,
    // so that it also runs when that loop next turns for anything else.
    auto alive = loop.lock();
    if (!alive || alive->isCurrent()) {
        close();
        return;
    }
    alive->post(close, mode);
    if (mode != fnd::kCommonRunLoopModes)
        alive->post(close, fnd::kCommonRunLoopModes);
}

void WCHTTPRequest::setStatusTimer(std::shared_ptr<fnd::Timer> timer)
{
    auto previous = statusTimer();
    if (previous && previous != timer)
        previous->invalidate();
    setStatusTimerField(std::move(timer));
}

void WCHTTPRequest::cancelLoad()
{
    if (pacLookup_) {
        pacLookup_->cancel();
        pacLookup_.reset();
    }
    destroyReadStream();
    closePostBodyReadStream();
    if (rawResponseData())
        setRawResponseData(nullptr);
    else
        abandonFileDownload();
    setResponseHeaders(std::nullopt);
}

// --- events ---

void WCHTTPRequest::handleStreamEvent(const WCReadStream* stream, unsigned event)
{
    {
        std::lock_guard lock(cancelledLock_);
        if (readStream().get() != stream)
            return;
    }
    handleNetworkEvent(event);
}

void WCHTTPRequest::handleNetworkEvent(unsigned event)
{
    auto keep = self();
    {
        std::lock_guard lock(cancelledLock_);
        if (complete() || isCancelled())
            return;
        if (event == net::kStreamEventEndEncountered)
            handleStreamComplete();
        else if (event == net::kStreamEventErrorOccurred)
            handleStreamError();
        else if (event == net::kStreamEventHasBytesAvailable)
            readAvailableChunks();
        performThrottling();
    }
    if (downloadComplete() && needsRedirect())
        performRedirect();
    else if (downloadComplete() && authenticationNeeded() != 0)
        attemptToApplyCredentialsAndResume();
}

void WCHTTPRequest::readAvailableChunks()
{
    for (int reads = 0; reads < kRequestReadsPerEvent; ++reads) {
        const uint64_t before = totalBytesRead();
        handleBytesAvailable();
        // Throttled, each read is sized from the allowance left after the
        // one before: one read per event lets the throttling between
        // events hold the stream back in time.
        if (totalBytesRead() == before || complete() || error() || isCancelled() || isBandwidthThrottled())
            return;
        auto stream = readStream();
        if (!stream || !stream->hasBytesAvailable())
            return;
    }
}

void WCHTTPRequest::handleBytesAvailable()
{
    if (!hasResponseHeaders()) {
        readResponseHeaders();
        if (complete())
            return;
    }
    auto stream = readStream();
    if (!stream || !stream->hasBytesAvailable())
        return;
    uint8_t buffer[kRequestMaximumReadChunk];
    const ssize_t count = stream->read(buffer, throttledReadSize(readChunkSize(contentLength())));
    if (count < 0) {
        handleStreamError();
        return;
    }
    if (count == 0)
        return;
    const auto bytes = static_cast<size_t>(count);
    setTotalBytesRead(totalBytesRead() + bytes);
    setLastActivityTime(now());
    incrementBandwidthUsedInLastSecond(static_cast<uint32_t>(bytes));
    if (needsRedirect() && shouldRedirect() && allowResumeForFileDownloads())
        return;
    auto target = delegate().lock();
    if (target && target->respondsToRequestDidReceiveData()) {
        auto keep = self();
        invocateDelegate([keep, data = fnd::Data(buffer, buffer + bytes)](WCHTTPRequestDelegate& delegate) {
            if (auto selector = keep->didReceiveDataSelector())
                (delegate.*selector)(*keep, data);
        });
        return;
    }
    if (downloadDestinationPath()) {
        writeToDownloadFile(buffer, bytes);
        return;
    }
    // In memory the bytes go to one buffer, sized once from the announced length.
    if (auto raw = rawResponseData()) {
        if (raw->empty() && raw->capacity() < contentLength())
            raw->reserve(std::min<uint64_t>(contentLength(), kRequestReservedBodyLimit));
        raw->insert(raw->end(), buffer, buffer + bytes);
    }
}

void WCHTTPRequest::handleStreamComplete()
{
    setDownloadComplete(true);
    if (!hasResponseHeaders()) {
        readResponseHeaders();
        if (complete())
            return;
    }
    auto stream = readStream();
    auto& shared = WCHTTPRequestShared::get();
    std::optional<fnd::Error> fileError;
    {
        std::lock_guard guard(shared.progressUpdateLock);
        setLastBytesSent(totalBytesSent());
        if (stream)
            setTotalBytesSent(stream->bodyBytesWritten());
        setComplete(true);
        updateProgressIndicators();
        closePostBodyReadStream();
        if (downloadDestinationPath())
            fileError = finishFileDownload();
    }
    // Outside the lock every request's progress shares: the cache may copy
    // a whole large body.
    if (!fileError)
        storeResponseInCache();
    {
        std::lock_guard guard(shared.connectionPoolLock);
        if (!connectionCanBeReused())
            unscheduleReadStream();
        if (auto record = connectionInfo()) {
            record->request.reset();
            record->expires = now() + persistentConnectionTimeoutSeconds();
        }
    }
    if (authenticationNeeded() == 0)
        destroyReadStream();
    if (needsRedirect() || authenticationNeeded() != 0) {
        // The next attempt is a new exchange (another address, or with
        // credentials): it has its own retry on a fresh connection and its
        // own restarts after a time-out.
        setRetryCount(0);
        if (authenticationNeeded() != 0)
            setStatusTimer(nullptr);
        return;
    }
    if (fileError) {
        failWithError(fileError);
        return;
    }
    if (auto failure = removePostDataFile()) {
        failWithError(failure);
        return;
    }
    requestFinished();
    markAsFinished();
}

void WCHTTPRequest::handleStreamError()
{
    // A header that arrived whole before the failure still says what the
    // server answered (its status, its announced length).
    if (!hasResponseHeaders()) {
        readResponseHeaders();
        if (complete())
            return;
    }
    auto stream = readStream();
    std::optional<fnd::Error> streamError = stream ? stream->error() : std::nullopt;
    cancelLoad();
    if (!error()) {
        const fnd::Error cause =
            streamError.value_or(fnd::Error::make(net::kCFNetworkErrorDomain, 0, kWCConnectionFailureMessage));
        if (isLostRequestConnection(cause) && retryUsingNewConnection())
            return;
        std::string message = kWCConnectionFailureMessage;
        if (isRequestTLSFailure(cause))
            message += ": SSL problem (possibly a bad/expired/self-signed certificate)";
        failWithError(WCRequestError(WCConnectionFailureErrorType, message, cause));
    }
    checkRequestStatus();
}

bool WCHTTPRequest::retryUsingNewConnection()
{
    if (retryCount() != 0)
        return false;
    {
        auto& shared = WCHTTPRequestShared::get();
        std::lock_guard guard(shared.connectionPoolLock);
        if (auto record = connectionInfo()) {
            record->request.reset();
            std::erase(shared.connectionPool, record);
        }
        setConnectionInfo(nullptr);
    }
    setRetryCount(retryCount() + 1);
    startRequest();
    return true;
}

void WCHTTPRequest::invocateDelegate(std::function<void(WCHTTPRequestDelegate&)> invocation)
{
    auto keep = self();
    fnd::RunLoop::performOnMainThread(
        [keep, invocation = std::move(invocation)] {
            if (auto target = keep->delegate().lock())
                invocation(*target);
        },
        fnd::Thread::isMainThread());
}

// --- status and time-outs ---

void WCHTTPRequest::updateStatus()
{
    checkRequestStatus();
    if (!inProgress())
        setStatusTimer(nullptr);
}

void WCHTTPRequest::checkRequestStatus()
{
    auto keep = self();
    std::unique_lock lock(cancelledLock_);
    if (isCancelled() || complete())
        return;
    performThrottling();
    if (shouldTimeOut()) {
        if (retryCount() < numberOfTimesToRetryOnTimeout()) {
            // The next response decides afresh how it carries on the file.
            closeDownloadFile();
            // It has failed the request; the stream goes too, as when the
            // retries run out.
            if (!updatePartialDownloadSize()) {
                cancelLoad();
                return;
            }
            if (partialDownloadSize() > 0 && request_)
                request_->setHeaderField("Range", "bytes=" + std::to_string(partialDownloadSize()) + "-");
            setRetryCount(retryCount() + 1);
            unscheduleReadStream();
            lock.unlock();
            startRequest();
            return;
        }
        // The load goes first, so that a stored copy standing in for it stays.
        cancelLoad();
        failWithError(WCRequestTimedOutError());
        setComplete(true);
        return;
    }
    auto stream = readStream();
    if (stream && postLength() > 0) {
        setLastBytesSent(totalBytesSent());
        setTotalBytesSent(stream->bodyBytesWritten());
        if (totalBytesSent() > lastBytesSent()) {
            setLastActivityTime(now());
            incrementBandwidthUsedInLastSecond(static_cast<uint32_t>(totalBytesSent() - lastBytesSent()));
        }
    }
    if (stream)
        updateProgressIndicators();
}

bool WCHTTPRequest::shouldTimeOut()
{
    auto last = lastActivityTime();
    if (!readStream() || !readStreamIsScheduled() || !last)
        return false;
    const double elapsed = now() - *last;
    const double limit = timeOutSeconds();
    if (limit <= 0 || elapsed <= limit)
        return false;
    if (postLength() == 0)
        return true;
    if (uploadBufferSize() != 0 && totalBytesSent() > uploadBufferSize())
        return true;
    return elapsed > limit * 1.5;
}
