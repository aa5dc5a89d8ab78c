#include "webclient/RLHTTPRequest.h"

#include "network/RequestFailure.h"

#include "foundation/Log.h"

#include <algorithm>
#include <mutex>

namespace {

// The trackers look at progress this often.
constexpr double kRLTrackerInterval = 1.0;

std::mutex rlProxySettingsMutex;
std::shared_ptr<net::ProxySettings> rlProxySettingsOverride;

std::shared_ptr<net::ProxySettings> rlRequestProxySettings()
{
    std::lock_guard lock(rlProxySettingsMutex);
    return rlProxySettingsOverride;
}

}  // namespace

RLHTTPRequest::RLHTTPRequest() : readBuffer_(kDefaultReadBufferSize, 0) {}

RLHTTPRequest::~RLHTTPRequest() { cleanUp(); }

void RLHTTPRequest::setProxySettings(std::shared_ptr<net::ProxySettings> settings)
{
    std::lock_guard lock(rlProxySettingsMutex);
    rlProxySettingsOverride = std::move(settings);
}

void RLHTTPRequest::setRequestHeader(std::map<std::string, std::string> header)
{
    if (header != requestHeader_)
        requestHeader_ = std::move(header);
}

void RLHTTPRequest::setTimeoutInterval(double seconds)
{
    if (seconds != timeoutInterval_)
        timeoutInterval_ = seconds;
}

void RLHTTPRequest::setUserAgent(std::string userAgent)
{
    if (userAgent != userAgent_)
        userAgent_ = std::move(userAgent);
}

void RLHTTPRequest::setContentType(std::string contentType)
{
    if (contentType != contentType_)
        contentType_ = std::move(contentType);
}

void RLHTTPRequest::setReadBufferSize(size_t size)
{
    if (isRunning()) {
        fnd::log("RLHTTPRequest: cannot set the read buffer size while the request is running");
        return;
    }
    if (size == 0) {
        fnd::log("RLHTTPRequest: the read buffer size must be above 0");
        return;
    }
    readBuffer_.assign(size, 0);
}

bool RLHTTPRequest::performMethod(std::string_view method, const std::optional<fnd::URL>& url,
                                  const std::vector<uint8_t>& data)
{
    return start(method, url, data, nullptr, 0);
}

bool RLHTTPRequest::performMethod(std::string_view method, const std::optional<fnd::URL>& url,
                                  std::unique_ptr<fnd::InputStream> stream, uint64_t knownContentSize)
{
    return start(method, url, {}, std::move(stream), knownContentSize);
}

bool RLHTTPRequest::start(std::string_view method, const std::optional<fnd::URL>& url, const std::vector<uint8_t>& data,
                          std::unique_ptr<fnd::InputStream> stream, uint64_t knownContentSize)
{
    if (!url || readStream_)
        return false;
    auto message = net::HTTPMessage::request(std::string(method), *url);
    if (!message) {
        // The query may carry a signature or a token: only the loggable part.
        fnd::log("RLHTTPRequest: cannot make a " + std::string(method) + " request for " + url->host() +
                 net::loggablePath(*url) + ": " + message.error().localizedDescription());
        return false;
    }
    requestURL_ = url;
    statusCode_ = 0;
    streamError_.reset();
    if (!userAgent_.empty())
        message->setHeaderField("User-Agent", userAgent_);
    if (!contentType_.empty())
        message->setHeaderField("Content-Type", contentType_);
    if (stream) {
        const bool sizeGiven = knownContentSize != 0 && knownContentSize != kLengthNotGiven;
        if (sizeGiven)
            message->setHeaderField("Content-Length", std::to_string(knownContentSize));
        requestMessageBodySize_ = sizeGiven ? knownContentSize : kLengthNotGiven;
    } else {
        if (!data.empty())
            message->setHeaderField("Content-Length", std::to_string(data.size()));
        requestMessageBodySize_ = data.size();
        message->setBody(data);
    }
    // The caller's fields come last and win; a Content-Length among them
    // also sets how a streamed body is framed.
    for (const auto& [name, value] : requestHeader_)
        message->setHeaderField(name, value);

    auto readStream = net::HTTPReadStream::create(std::move(message.value()), std::move(stream));
    readStream->setShouldAutoredirect(true);
    if (auto settings = rlRequestProxySettings())
        readStream->setProxySettings(std::move(settings));
    std::weak_ptr<RLHTTPRequest> weak = weak_from_this();
    const net::HTTPReadStream* identity = readStream.get();
    readStream->setClient(net::kStreamEventHasBytesAvailable | net::kStreamEventErrorOccurred |
                              net::kStreamEventEndEncountered,
                          [weak, identity](unsigned event) {
                              if (auto self = weak.lock())
                                  self->handleEvent(identity, event);
                          });
    if (!receivedData_.empty())
        receivedData_ = {};

    fnd::RunLoop& loop = fnd::RunLoop::current();
    readStream->scheduleInRunLoop(loop, fnd::kCommonRunLoopModes);
    readStream_ = readStream;
    loop_ = loop.weak_from_this();
    expectedDataLength_ = kLengthNotGiven;
    if (!readStream->open()) {
        readStream->unscheduleFromRunLoop(loop, fnd::kCommonRunLoopModes);
        readStream_.reset();
        return false;
    }
    lastSentBytes_ = 0;
    lastSentDataUpdateTime_ = now();
    requestMessageBodyTracker_ = startTracker(&RLHTTPRequest::sendTrackerTick);
    if (shouldWaitUntilDone_)
        waitUntilDone(loop);
    return true;
}

void RLHTTPRequest::waitUntilDone(fnd::RunLoop& loop)
{
    std::string mode = loop.currentMode();
    if (mode.empty())
        mode = fnd::kDefaultRunLoopMode;
    // A wait inside a wait needs no wake-up: the outer wait tests its
    // condition again after every turn.
    auto keepAlive = weak_from_this().lock();
    loop.runUntil([this] { return !isRunning(); }, std::numeric_limits<double>::infinity(), mode);
}

std::shared_ptr<fnd::Timer> RLHTTPRequest::startTracker(void (RLHTTPRequest::*tick)(const fnd::Timer&))
{
    auto loop = loop_.lock();
    std::weak_ptr<RLHTTPRequest> weak = weak_from_this();
    auto timer = fnd::Timer::create(kRLTrackerInterval, true, [weak, tick](fnd::Timer& firing) {
        if (auto self = weak.lock())
            (self.get()->*tick)(firing);
        else
            firing.invalidate();
    });
    loop->addTimer(timer, fnd::kCommonRunLoopModes);
    loop->addTimer(timer, fnd::kDefaultRunLoopMode);
    // The first look is at once, the others every interval after it.
    std::weak_ptr<fnd::Timer> weakTimer = timer;
    loop->post([weakTimer] {
        if (auto alive = weakTimer.lock())
            alive->fire();
    });
    return timer;
}

double RLHTTPRequest::now() const
{
    auto loop = loop_.lock();
    return loop ? loop->now() : 0;
}

bool RLHTTPRequest::delegateTakesBytes() const
{
    auto delegate = delegate_.lock();
    return delegate && delegate->respondsToHttpRequestWriteReceivedBytes();
}

void RLHTTPRequest::handleEvent(const net::HTTPReadStream* stream, unsigned event)
{
    if (readStream_.get() != stream)
        return;  // from a stream this request has already let go
    // A delegate may drop its last reference to the request in a message.
    auto keepAlive = shared_from_this();
    switch (event) {
    case net::kStreamEventHasBytesAvailable: handleBytesAvailable(); break;
    case net::kStreamEventEndEncountered: handleEnd(); break;
    case net::kStreamEventErrorOccurred: handleError(); break;
    default: break;
    }
}

void RLHTTPRequest::responseBegins()
{
    auto stream = readStream_;
    // The body may have gone out between two looks of the tracker.
    lastSentBytes_ = std::max(lastSentBytes_, stream->bodyBytesWritten());
    if (auto delegate = delegate_.lock())
        delegate->httpRequestSentBytes(*this, lastSentBytes_, lastSentBytes_);
    if (requestMessageBodyTracker_) {
        requestMessageBodyTracker_->invalidate();
        requestMessageBodyTracker_.reset();
    }
    const fnd::URL finalURL = stream->finalURL();
    const net::HTTPMessage header = stream->responseHeader().value_or(net::HTTPMessage::response());
    statusCode_ = header.statusCode();
    expectedDataLength_ = header.contentLength().value_or(kLengthNotGiven);
    receivedContentType_ = header.headerField("Content-Type");
    if (auto delegate = delegate_.lock())
        delegate->httpRequestDidReceiveStatusCode(*this, static_cast<unsigned>(header.statusCode()), finalURL, header);
}

void RLHTTPRequest::handleBytesAvailable()
{
    auto stream = readStream_;
    if (!receivedDataTracker_) {
        responseBegins();
        if (readStream_ != stream)
            return;  // the delegate stopped or restarted the request
        lastReceivedBytes_ = 0;
        lastReceivedDataUpdateTime_ = now();
        receivedDataTracker_ = startTracker(&RLHTTPRequest::receiveTrackerTick);
    }
    ssize_t count = stream->read(readBuffer_.data(), readBuffer_.size());
    if (count < 1)
        return;
    const auto size = static_cast<size_t>(count);
    auto delegate = delegate_.lock();
    if (delegate && delegate->respondsToHttpRequestWriteReceivedBytes()) {
        lastReceivedBytes_ += size;
        lastReceivedDataUpdateTime_ = now();
        delegate->httpRequestWriteReceivedBytes(*this, readBuffer_.data(), size, expectedDataLength_);
        return;
    }
    receivedData_.insert(receivedData_.end(), readBuffer_.begin(), readBuffer_.begin() + count);
    lastReceivedBytes_ = receivedData_.size();
    lastReceivedDataUpdateTime_ = now();
    if (delegate)
        delegate->httpRequestReceivedBytes(*this, lastReceivedBytes_, expectedDataLength_);
}

void RLHTTPRequest::handleEnd()
{
    // A response without a body still reports its status, once.
    if (!receivedDataTracker_) {
        auto stream = readStream_;
        responseBegins();
        if (readStream_ != stream)
            return;
    }
    cleanUp();
    if (auto delegate = delegate_.lock())
        delegate->httpRequestDidComplete(*this);
}

void RLHTTPRequest::handleError()
{
    if (readStream_)
        streamError_ = readStream_->error();
    cleanUp();
    if (auto delegate = delegate_.lock())
        delegate->httpRequestDidFailWithError(*this, RLHTTPRequestConnectionError);
}

void RLHTTPRequest::sendTrackerTick(const fnd::Timer& timer)
{
    if (&timer != requestMessageBodyTracker_.get())
        return;
    const uint64_t written = readStream_->bodyBytesWritten();
    if (written > lastSentBytes_) {
        lastSentBytes_ = written;
        lastSentDataUpdateTime_ = now();
        if (auto delegate = delegate_.lock())
            delegate->httpRequestSentBytes(*this, lastSentBytes_, requestMessageBodySize_);
    } else if (now() - lastSentDataUpdateTime_ > timeoutInterval_) {
        // Also the wait for the response once the whole body has gone: this
        // tracker lives until the first response bytes arrive.
        timedOut();
    }
}

void RLHTTPRequest::receiveTrackerTick(const fnd::Timer& timer)
{
    if (&timer != receivedDataTracker_.get())
        return;
    if (now() - lastReceivedDataUpdateTime_ > timeoutInterval_)
        timedOut();
}

void RLHTTPRequest::timedOut()
{
    auto keepAlive = shared_from_this();
    cleanUp();
    if (auto delegate = delegate_.lock())
        delegate->httpRequestDidFailWithError(*this, RLHTTPRequestTimeoutError);
}

void RLHTTPRequest::cancel()
{
    auto keepAlive = weak_from_this().lock();
    cleanUp();
    if (auto delegate = delegate_.lock())
        delegate->httpRequestDidCancel(*this);
}

void RLHTTPRequest::cancelWithoutDelegateMessage() { cleanUp(); }

std::vector<uint8_t> RLHTTPRequest::getReceivedDataAndDetachFromRequest()
{
    std::vector<uint8_t> data = std::move(receivedData_);
    receivedData_ = {};
    receivedContentType_.reset();
    return data;
}

void RLHTTPRequest::cleanUp()
{
    if (readStream_) {
        if (auto loop = loop_.lock())
            readStream_->unscheduleFromRunLoop(*loop, fnd::kCommonRunLoopModes);
        readStream_->close();
        readStream_.reset();
    }
    for (auto* tracker : {&receivedDataTracker_, &requestMessageBodyTracker_}) {
        if (*tracker) {
            (*tracker)->invalidate();
            tracker->reset();
        }
    }
    requestMessageBodySize_ = 0;
    expectedDataLength_ = kLengthNotGiven;
    lastReceivedDataUpdateTime_ = 0;
    lastSentDataUpdateTime_ = 0;
    lastReceivedBytes_ = 0;
    lastSentBytes_ = 0;
}
