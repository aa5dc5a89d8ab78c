#include "network/HTTPReadStream.h"
#include "network/Redirect.h"

#include "foundation/Thread.h"
#include "network/IPAddress.h"
#include "network/NetworkErrors.h"
#include "network/ProxySettings.h"
#include "network/StreamSignal.h"
#include "network/TLSSession.h"

#include <algorithm>
#include <cstring>
#include <poll.h>

namespace net {

namespace {

constexpr size_t kInputSize = 64 * 1024;
// The response is read from the socket only while fewer bytes than this wait
// for the client, so a slow reader holds the server back instead of memory.
constexpr size_t kPendingLimit = 256 * 1024;
constexpr size_t kBodyChunk = 64 * 1024;

uint64_t nextGeneration()
{
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

}  // namespace

void HTTPReadStream::PendingBodySink::bodyBytes(const uint8_t* data, size_t size)
{
    HTTPReadStream& s = stream_;
    if (s.swallowBody_ || size == 0)
        return;
    if (s.pendingEnd_ + size > s.pending_.size()) {
        std::memmove(s.pending_.data(), s.pending_.data() + s.pendingStart_, s.pendingEnd_ - s.pendingStart_);
        s.pendingEnd_ -= s.pendingStart_;
        s.pendingStart_ = 0;
    }
    std::memcpy(s.pending_.data() + s.pendingEnd_, data, size);
    s.pendingEnd_ += size;
    s.bytesOwed_ = true;
}

void HTTPReadStream::PendingBodySink::headerComplete(const HTTPMessage&)
{
    // A redirect about to be followed: its body is nobody's.
    stream_.swallowBody_ = stream_.redirectTarget().has_value();
}

struct HTTPReadStream::Schedule {
    std::weak_ptr<fnd::RunLoop> loop;
    std::string mode;
    fnd::RunLoop::SourceId signalSource = 0;
    fnd::RunLoop::SourceId socketSource = 0;
};

std::shared_ptr<HTTPReadStream> HTTPReadStream::create(HTTPMessage request, std::unique_ptr<fnd::InputStream> body)
{
    return std::shared_ptr<HTTPReadStream>(new HTTPReadStream(std::move(request), std::move(body)));
}

HTTPReadStream::HTTPReadStream(HTTPMessage request, std::unique_ptr<fnd::InputStream> body)
    : request_(std::move(request)), bodyStream_(std::move(body)), signal_(std::make_shared<StreamSignal>())
{
}

HTTPReadStream::~HTTPReadStream() { close(); }

void HTTPReadStream::setClient(unsigned events, Client client)
{
    clientEvents_ = client ? events : 0;
    client_ = std::move(client);
}

void HTTPReadStream::scheduleInRunLoop(fnd::RunLoop& loop, std::string_view mode)
{
    std::lock_guard lock(scheduleMutex_);
    for (const auto& schedule : schedules_) {
        if (schedule->loop.lock().get() == &loop && schedule->mode == mode)
            return;
    }
    auto schedule = std::make_unique<Schedule>();
    schedule->loop = loop.weak_from_this();
    schedule->mode = std::string(mode);
    addSourcesLocked(*schedule);
    schedules_.push_back(std::move(schedule));
}

void HTTPReadStream::unscheduleFromRunLoop(fnd::RunLoop& loop, std::string_view mode)
{
    std::lock_guard lock(scheduleMutex_);
    for (auto it = schedules_.begin(); it != schedules_.end(); ++it) {
        if ((*it)->loop.lock().get() == &loop && (*it)->mode == mode) {
            removeSourcesLocked(**it);
            schedules_.erase(it);
            return;
        }
    }
}

void HTTPReadStream::addSourcesLocked(Schedule& schedule)
{
    auto loop = schedule.loop.lock();
    if (!loop || closed_)
        return;
    std::weak_ptr<HTTPReadStream> weak = weak_from_this();
    schedule.signalSource = loop->addSource(
        signal_->fd(), fnd::kFdRead,
        [weak](int, unsigned) {
            if (auto self = weak.lock()) {
                self->signal_->drain();
                self->pump();
            }
        },
        schedule.mode);
    // The watched descriptor, not connection_: this may run on another
    // thread than the loop's, which changes connection_ without the lock.
    if (watchedFd_ >= 0 && socketEvents_) {
        schedule.socketSource = loop->addSource(
            watchedFd_, socketEvents_,
            [weak](int, unsigned) {
                if (auto self = weak.lock())
                    self->pump();
            },
            schedule.mode);
    }
}

void HTTPReadStream::removeSourcesLocked(Schedule& schedule)
{
    if (auto loop = schedule.loop.lock()) {
        if (schedule.signalSource)
            loop->removeSource(schedule.signalSource);
        if (schedule.socketSource)
            loop->removeSource(schedule.socketSource);
    }
    schedule.signalSource = 0;
    schedule.socketSource = 0;
}

void HTTPReadStream::watchSocket(unsigned events)
{
    std::lock_guard lock(scheduleMutex_);
    int fd = connection_ ? connection_->fd() : -1;
    // Most calls ask for what is already watched: leave the sources be.
    if (events == socketEvents_ && fd == watchedFd_)
        return;
    socketEvents_ = events;
    watchedFd_ = fd;
    std::weak_ptr<HTTPReadStream> weak = weak_from_this();
    for (auto& schedule : schedules_) {
        auto loop = schedule->loop.lock();
        if (!loop)
            continue;
        if (schedule->socketSource) {
            loop->removeSource(schedule->socketSource);
            schedule->socketSource = 0;
        }
        if (connection_ && events) {
            schedule->socketSource = loop->addSource(
                connection_->fd(), events,
                [weak](int, unsigned) {
                    if (auto self = weak.lock())
                        self->pump();
                },
                schedule->mode);
        }
    }
}

void HTTPReadStream::stopWatchingSocket() { watchSocket(0); }

void HTTPReadStream::signal()
{
    if (signal_)
        signal_->notify();
}

bool HTTPReadStream::open()
{
    if (status_ != Status::NotOpen)
        return false;
    status_ = Status::Opening;
    input_ = std::make_unique<uint8_t[]>(kInputSize);
    pending_.resize(kPendingLimit + kInputSize);
    if (!resolver_)
        resolver_ = Resolver::system();
    signal();
    return true;
}

ssize_t HTTPReadStream::read(uint8_t* buffer, size_t size)
{
    if (status_ == Status::Error || status_ == Status::NotOpen || status_ == Status::Closed)
        return -1;
    size_t count = std::min(size, pendingEnd_ - pendingStart_);
    std::memcpy(buffer, pending_.data() + pendingStart_, count);
    pendingStart_ += count;
    if (pendingStart_ == pendingEnd_)
        pendingStart_ = pendingEnd_ = 0;
    // More to hand out, room to read more or the end to report: look again
    // on the next turn.
    if (hasBytesAvailable())
        bytesOwed_ = true;
    signal();
    return static_cast<ssize_t>(count);
}

void HTTPReadStream::close()
{
    if (status_ == Status::Closed)
        return;
    status_ = Status::Closed;
    phase_ = Phase::Finished;
    {
        std::lock_guard lock(scheduleMutex_);
        closed_ = true;
        for (auto& schedule : schedules_)
            removeSourcesLocked(*schedule);
        schedules_.clear();
        socketEvents_ = 0;
        watchedFd_ = -1;
    }
    connection_.reset();
    client_ = nullptr;
    clientEvents_ = 0;
    if (bodyStream_)
        bodyStream_->close();
}

std::optional<HTTPMessage> HTTPReadStream::responseHeader() const
{
    if (!parser_ || !parser_->isHeaderComplete())
        return std::nullopt;
    return parser_->response();
}

// --- the state machine ---

void HTTPReadStream::pump()
{
    if (status_ == Status::Closed || status_ == Status::NotOpen)
        return;
    auto keepAlive = shared_from_this();
    step();
    deliverEvents();
}

void HTTPReadStream::step()
{
    // Each phase does what it can without blocking; one that moves on to the
    // next phase lets that one try at once.
    for (int guard = 0; guard < 16 && status_ != Status::Closed; ++guard) {
        Phase before = phase_;
        switch (phase_) {
        case Phase::Idle: startAttempt(); break;
        case Phase::Resolving: resolved(); break;
        case Phase::Connecting: connected(); break;
        case Phase::Socks: socksStep(); break;
        case Phase::Tunnel: tunnelStep(); break;
        case Phase::TLSHandshake: {
            IOResult result = connection_->handshake();
            if (result.status == IOResult::Done) {
                startSending();
            } else if (result.status == IOResult::Closed) {
                fail(fnd::Error::make(kOSStatusErrorDomain, kTLSErrorClosedAbort,
                                      "the peer closed during the TLS handshake"));
            } else {
                waitOrFail(result, "");
            }
            break;
        }
        case Phase::Sending: sendSome(); break;
        case Phase::Reading: readSome(); break;
        case Phase::Finished: return;
        }
        if (phase_ == before)
            return;
    }
}

bool HTTPReadStream::choosesProxy()
{
    if (proxy_) {
        chosenProxy_ = *proxy_;
    } else {
        auto settings = proxySettings_ ? proxySettings_ : ProxySettings::system();
        auto list = settings->proxiesForURL(request_.url());
        chosenProxy_ = list.empty() ? ProxyEntry::direct() : list.front();
    }
    if (chosenProxy_.pacURL) {
        // The script's answer is the caller's to work out (it must fetch the
        // script first); the stream only takes concrete entries.
        fail(fnd::Error::make(kKestrovaNetworkErrorDomain, kErrorProxyUnusable,
                              "the proxy is a PAC script (" + *chosenProxy_.pacURL + "); evaluate it first"));
        return false;
    }
    return true;
}

ConnectionKey HTTPReadStream::connectionKey() const
{
    const fnd::URL& url = request_.url();
    return {connectionID_, url.scheme(), url.host(), url.effectivePort(), chosenProxy_.description()};
}

void HTTPReadStream::startAttempt()
{
    if (!choosesProxy())
        return;
    parser_ = std::make_unique<HTTPResponseParser>(request_.method());
    swallowBody_ = false;
    tunnelRefused_ = false;
    requestSent_ = false;
    if (persistent_) {
        if (auto idle = ConnectionPool::shared().take(connectionKey())) {
            connection_ = std::move(idle);
            startSending();
            return;
        }
    }
    startResolving();
}

void HTTPReadStream::startResolving()
{
    phase_ = Phase::Resolving;
    addresses_.clear();
    nextAddress_ = 0;
    bool viaProxy = !chosenProxy_.isDirect();
    std::string host = viaProxy ? chosenProxy_.host : request_.url().host();
    int port = viaProxy ? chosenProxy_.port : request_.url().effectivePort();
    uint64_t generation = nextGeneration();
    resolveGeneration_ = generation;
    if (IPAddress::parse(host)) {
        signal_->setResolution(generation, Resolver::system()->resolve(host, port));
        return;
    }
    // The resolver may block for seconds: it runs on its own thread, which
    // holds the signal (not the stream), so closing the stream never waits.
    fnd::Thread::detach([signal = signal_, resolver = resolver_, host, port,
                         generation] { signal->setResolution(generation, resolver->resolve(host, port)); },
                        "net.resolve");
}

void HTTPReadStream::resolved()
{
    auto result = signal_->takeResolution(resolveGeneration_);
    if (!result)
        return;
    if (!*result)
        return fail(result->error());
    addresses_ = std::move(result->value());
    if (addresses_.empty()) {
        return fail(fnd::Error::make(kCFNetworkErrorDomain, kCFErrorCannotFindHost, "no address for the host"));
    }
    connectNext();
}

void HTTPReadStream::connectNext()
{
    while (nextAddress_ < addresses_.size()) {
        auto attempt = Connection::connect(addresses_[nextAddress_++]);
        if (attempt) {
            connection_ = std::move(attempt.value());
            phase_ = Phase::Connecting;
            watchSocket(fnd::kFdWrite);
            return;
        }
        lastConnectError_ = attempt.error();
    }
    fail(lastConnectError_.value_or(socketError(ECONNREFUSED, "cannot connect")));
}

void HTTPReadStream::connected()
{
    pollfd poller{connection_->fd(), POLLOUT, 0};
    if (::poll(&poller, 1, 0) <= 0)
        return;
    if (auto ok = connection_->finishConnect(); !ok) {
        lastConnectError_ = ok.error();
        stopWatchingSocket();
        connection_.reset();
        connectNext();
        return;
    }
    if (!chosenProxy_.isDirect())
        return startProxyHandshake();
    if (request_.url().scheme() == "https")
        return startTLS();
    startSending();
}

void HTTPReadStream::startTLS()
{
    auto session = TLSSession::create(connection_->fd(), request_.url().host(), validatesCertificate_);
    if (!session)
        return fail(session.error());
    connection_->startTLS(std::move(session.value()));
    phase_ = Phase::TLSHandshake;
}

void HTTPReadStream::startSending()
{
    openOwed_ = true;
    const bool absoluteForm = chosenProxy_.type != ProxyType::None && chosenProxy_.type != ProxyType::SOCKS &&
        request_.url().scheme() == "http";
    std::string target = request_.url().pathAndQuery();
    if (absoluteForm) {
        std::string absolute = request_.url().absoluteString();
        target = absolute.substr(0, absolute.find('#'));
    }
    const auto& method = request_.method();
    uint64_t bodyLength = request_.body().size();
    // A streamed body whose request declares its length goes out as exactly
    // that many bytes (servers that take no chunked uploads need this).
    if (bodyStream_ && (streamBodyLeft_ = request_.contentLength())) {
        framing_ = BodyFraming::Length;
        bodyLength = *streamBodyLeft_;
    } else if (bodyStream_) {
        if (request_.version() != kHTTPVersion1_1) {
            return fail(fnd::Error::make(kKestrovaNetworkErrorDomain, kErrorUnsupportedURL,
                                         "a body of unknown length needs HTTP/1.1 (chunked)"));
        }
        framing_ = BodyFraming::Chunked;
    } else if (!request_.body().empty() || method == "POST" || method == "PUT" || method == "PATCH") {
        framing_ = BodyFraming::Length;
    } else {
        framing_ = BodyFraming::None;
    }
    // Credentials for the proxy go only to a proxy that reads the request.
    outgoing_ = requestHead(request_, target, framing_, bodyLength,
                            absoluteForm ? std::string_view{} : std::string_view{"Proxy-Authorization"});
    outgoingSent_ = 0;
    bodyInOutgoing_ = {0, 0};
    const bool memoryBody = framing_ == BodyFraming::Length && !bodyStream_;
    memoryBody_ = memoryBody ? request_.body().data() : nullptr;
    memoryBodyLeft_ = memoryBody ? request_.body().size() : 0;
    bodyStreamEnded_ = false;
    bodyBytesWritten_ = 0;
    phase_ = Phase::Sending;
}

bool HTTPReadStream::fillOutgoing()
{
    if (!bodyStream_ || bodyStreamEnded_ || framing_ == BodyFraming::None)
        return false;
    if (!openBodyStream())
        return false;
    if (framing_ == BodyFraming::Length)
        return fillOutgoingWithLength();
    ssize_t count = bodyStream_->read(bodyChunk_.get(), kBodyChunk);
    if (count < 0) {
        fail(bodyStream_->error().value_or(
            fnd::Error::make(kKestrovaNetworkErrorDomain, kErrorUnsupportedURL, "cannot read the request body")));
        return false;
    }
    char size[24];
    int sizeLength = std::snprintf(size, sizeof size, "%zx\r\n", static_cast<size_t>(count));
    outgoing_.assign(size, static_cast<size_t>(sizeLength));
    bodyInOutgoing_ = {outgoing_.size(), outgoing_.size() + static_cast<size_t>(count)};
    outgoing_.append(reinterpret_cast<const char*>(bodyChunk_.get()), static_cast<size_t>(count));
    outgoing_ += "\r\n";
    if (count == 0) {
        outgoing_ += "\r\n";  // "0\r\n\r\n": the last chunk, no trailers
        bodyStreamEnded_ = true;
    }
    outgoingSent_ = 0;
    return true;
}

bool HTTPReadStream::openBodyStream()
{
    if (bodyStream_->status() == fnd::InputStream::Status::NotOpen && !bodyStream_->open()) {
        fail(bodyStream_->error().value_or(
            fnd::Error::make(kKestrovaNetworkErrorDomain, kErrorUnsupportedURL, "cannot open the request body")));
        return false;
    }
    if (!bodyChunk_)
        bodyChunk_ = std::make_unique<uint8_t[]>(kBodyChunk);
    return true;
}

bool HTTPReadStream::fillOutgoingWithLength()
{
    if (*streamBodyLeft_ == 0) {
        bodyStreamEnded_ = true;
        return false;
    }
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(kBodyChunk, *streamBodyLeft_));
    ssize_t count = bodyStream_->read(bodyChunk_.get(), wanted);
    if (count <= 0) {
        // The server counts on the declared length: a body that ends early
        // would leave it waiting for bytes that never come.
        fail(count < 0 ? bodyStream_->error().value_or(fnd::Error::make(
                             kKestrovaNetworkErrorDomain, kErrorUnsupportedURL, "cannot read the request body"))
                       : fnd::Error::make(kKestrovaNetworkErrorDomain, kErrorUnsupportedURL,
                                          "the request body ended " + std::to_string(*streamBodyLeft_) +
                                              " bytes before its Content-Length"));
        return false;
    }
    outgoing_.assign(reinterpret_cast<const char*>(bodyChunk_.get()), static_cast<size_t>(count));
    bodyInOutgoing_ = {0, outgoing_.size()};
    *streamBodyLeft_ -= static_cast<uint64_t>(count);
    outgoingSent_ = 0;
    return true;
}

void HTTPReadStream::sendSome()
{
    for (;;) {
        const uint8_t* data;
        size_t size;
        bool fromMemoryBody = false;
        if (outgoingSent_ < outgoing_.size()) {
            data = reinterpret_cast<const uint8_t*>(outgoing_.data()) + outgoingSent_;
            size = outgoing_.size() - outgoingSent_;
        } else if (memoryBodyLeft_ > 0) {
            data = memoryBody_;
            size = std::min(memoryBodyLeft_, kPendingLimit);
            fromMemoryBody = true;
        } else if (!fillOutgoing()) {
            if (phase_ != Phase::Sending)
                return;  // failed
            requestSent_ = true;
            phase_ = Phase::Reading;
            return;
        } else {
            continue;
        }
        IOResult result = connection_->write(data, size);
        if (result.status == IOResult::Done) {
            if (fromMemoryBody) {
                memoryBody_ += result.count;
                memoryBodyLeft_ -= result.count;
                bodyBytesWritten_ += result.count;
            } else {
                size_t from = outgoingSent_, to = outgoingSent_ + result.count;
                size_t overlapFrom = std::max(from, bodyInOutgoing_.first);
                size_t overlapTo = std::min(to, bodyInOutgoing_.second);
                if (overlapTo > overlapFrom)
                    bodyBytesWritten_ += overlapTo - overlapFrom;
                outgoingSent_ = to;
            }
            continue;
        }
        return waitOrFail(result, "the connection closed while sending");
    }
}

void HTTPReadStream::readSome()
{
    PendingBodySink sink(*this);
    for (;;) {
        if (phase_ != Phase::Reading)
            return;
        if (pendingEnd_ - pendingStart_ > kPendingLimit) {
            // The client has not caught up: stop reading until it does.
            watchSocket(0);
            return;
        }
        IOResult result = connection_->read(input_.get(), kInputSize);
        if (result.status == IOResult::Done) {
            feedParser(input_.get(), result.count, sink);
            continue;
        }
        if (result.status == IOResult::Closed) {
            if (auto end = parser_->finish(); !end)
                return fail(end.error());
            return responseEnded();
        }
        if (result.status == IOResult::Failed)
            return fail(*result.error);
        watchSocket(result.status == IOResult::WantRead ? fnd::kFdRead : fnd::kFdWrite);
        return;
    }
}

void HTTPReadStream::feedParser(const uint8_t* data, size_t size, PendingBodySink& sink)
{
    auto used = parser_->feed(data, size, sink);
    if (phase_ != Phase::Reading)
        return;  // failed while the header was judged
    if (!used)
        return fail(used.error());
    // Bytes after the response's end (fewer used than read) belong to no
    // request of ours: the parser then allows no reuse, and they go unread
    // with the socket, never to the next request on this connection id.
    if (parser_->isComplete())
        responseEnded();
}

std::optional<fnd::URL> HTTPReadStream::redirectTarget()
{
    if (!autoredirect_)
        return std::nullopt;
    auto target = net::redirectTarget(parser_->response(), request_.url());
    if (!target)
        return std::nullopt;
    if (redirects_ >= kMaxRedirects) {
        fail(fnd::Error::make(kCFNetworkErrorDomain, kCFErrorTooManyRedirects, "more than 10 redirects"));
        return std::nullopt;
    }
    int status = parser_->response().statusCode();
    if ((status == 307 || status == 308) && bodyStream_) {
        // The streamed body has been consumed; sending the request again
        // without it would deliver an empty body as if it were the real one.
        fail(fnd::Error::make(kKestrovaNetworkErrorDomain, kErrorRedirectBodyNotResendable,
                              "a " + std::to_string(status) + " redirect needs the streamed body sent again"));
        return std::nullopt;
    }
    return target;
}

void HTTPReadStream::responseEnded()
{
    phase_ = Phase::Finished;
    bool reusable = persistent_ && requestSent_ && !tunnelRefused_ && parser_->allowsReuse();
    stopWatchingSocket();
    if (reusable && connection_) {
        ConnectionPool::shared().putBack(connectionKey(), std::move(connection_));
    }
    connection_.reset();
    if (swallowBody_)
        followRedirect();
}

void HTTPReadStream::followRedirect()
{
    int status = parser_->response().statusCode();
    auto target = *net::redirectTarget(parser_->response(), request_.url());
    auto change = redirectChange(status, request_.method(), request_.url(), target);
    std::string method = request_.method();
    applyRedirectChange(change, method, request_.headerFields());
    request_.setMethod(std::move(method));
    if (change.becomesGET) {
        request_.setBody({});
        bodyStream_.reset();
    }
    request_.setURL(std::move(target));
    ++redirects_;
    swallowBody_ = false;
    phase_ = Phase::Idle;
}

void HTTPReadStream::waitOrFail(const IOResult& result, const char* closedWhat)
{
    if (result.status == IOResult::Failed) {
        fail(*result.error);
    } else if (result.status == IOResult::Closed) {
        fail(connectionLost(closedWhat));
    } else {
        watchSocket(result.status == IOResult::WantRead ? fnd::kFdRead : fnd::kFdWrite);
    }
}

void HTTPReadStream::fail(fnd::Error error)
{
    if (status_ == Status::Closed)
        return;
    error_ = std::move(error);
    status_ = Status::Error;
    phase_ = Phase::Finished;
    stopWatchingSocket();
    connection_.reset();
}

void HTTPReadStream::deliverEvents()
{
    auto emit = [this](unsigned event) {
        if (status_ == Status::Closed || !(clientEvents_ & event))
            return;
        auto client = client_;
        client(event);
    };
    if (status_ == Status::Opening && openOwed_)
        status_ = Status::Open;
    if (openOwed_ && !openSent_ && status_ != Status::Error) {
        openSent_ = true;
        emit(kStreamEventOpenCompleted);
    }
    if (bytesOwed_ && hasBytesAvailable() && status_ != Status::Error) {
        bytesOwed_ = false;
        emit(kStreamEventHasBytesAvailable);
    }
    if (status_ == Status::Error && !errorSent_) {
        errorSent_ = true;
        emit(kStreamEventErrorOccurred);
        return;
    }
    if (phase_ == Phase::Finished && (status_ == Status::Open || status_ == Status::Opening) && !hasBytesAvailable()) {
        status_ = Status::AtEnd;
        emit(kStreamEventEndEncountered);
    }
}

}  // namespace net
