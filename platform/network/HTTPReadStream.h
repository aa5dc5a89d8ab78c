#pragma once

#include "foundation/InputStream.h"
#include "foundation/RunLoop.h"
#include "network/ConnectionPool.h"
#include "network/HTTPMessage.h"
#include "network/HTTPResponseParser.h"
#include "network/ProxyEntry.h"
#include "network/RequestHead.h"
#include "network/Resolver.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace net {

class StreamSignal;
class ProxySettings;

// Stream events, as bits of a client's event mask: the foundation's, which
// its input streams report too.
using StreamEvent = fnd::StreamEvent;
using fnd::kStreamEventEndEncountered;
using fnd::kStreamEventErrorOccurred;
using fnd::kStreamEventHasBytesAvailable;
using fnd::kStreamEventOpenCompleted;

// Sends one HTTP request and reads the response body as a stream, driven by
// a run loop. Nothing it does blocks the loop: names resolve on a worker
// thread, connect and TLS handshake are non-blocking, the body is read from
// its stream only as fast as the socket takes it, and the response is read
// from the socket only as fast as the client reads it.
//
// Events reach the client only while the stream is scheduled and the loop
// turns in one of the scheduled modes; an unscheduled stream does no I/O at
// all. A persistent stream with a connection id reuses an idle socket opened
// by an earlier stream with the same id to the same place, and gives its
// socket back once its response has been read to the end.
//
// Use it on one thread (the scheduling loop's); scheduling may also be done
// from another thread.
class HTTPReadStream : public std::enable_shared_from_this<HTTPReadStream> {
public:
    enum class Status { NotOpen, Opening, Open, AtEnd, Closed, Error };
    using Client = std::function<void(unsigned event)>;

    static constexpr int kMaxRedirects = 10;

    // `body` is sent after the header, chunked (its length is not known),
    // or as exactly the bytes of the request's own Content-Length field when
    // it has one (a body that ends sooner is an error); without it, the
    // message's own body is sent with a Content-Length.
    static std::shared_ptr<HTTPReadStream> create(HTTPMessage request,
                                                  std::unique_ptr<fnd::InputStream> body = nullptr);
    ~HTTPReadStream();
    HTTPReadStream(const HTTPReadStream&) = delete;
    HTTPReadStream& operator=(const HTTPReadStream&) = delete;

    // --- properties (set before open) ---
    void setValidatesCertificateChain(bool validates) { validatesCertificate_ = validates; }
    void setShouldPersistConnection(bool persist) { persistent_ = persist; }
    void setConnectionID(int64_t id) { connectionID_ = id; }
    // A fixed proxy (a direct entry turns proxies off). Without one the
    // system settings choose per URL.
    void setProxy(ProxyEntry proxy) { proxy_ = std::move(proxy); }
    void setProxySettings(std::shared_ptr<ProxySettings> settings) { proxySettings_ = std::move(settings); }
    void setShouldAutoredirect(bool follow) { autoredirect_ = follow; }
    void setResolver(std::shared_ptr<Resolver> resolver) { resolver_ = std::move(resolver); }

    // --- client and scheduling ---
    void setClient(unsigned events, Client client);
    void scheduleInRunLoop(fnd::RunLoop& loop, std::string_view mode);
    void unscheduleFromRunLoop(fnd::RunLoop& loop, std::string_view mode);

    // --- stream ---
    bool open();
    bool hasBytesAvailable() const { return pendingEnd_ > pendingStart_; }
    // Body bytes: a count, 0 at the end (or when none are there yet), negative on error.
    ssize_t read(uint8_t* buffer, size_t size);
    void close();

    Status status() const { return status_; }
    const std::optional<fnd::Error>& error() const { return error_; }
    // The response header, once it has arrived whole (a refused CONNECT's
    // answer is the response).
    std::optional<HTTPMessage> responseHeader() const;
    // Request body bytes the kernel (or TLS) has accepted.
    uint64_t bodyBytesWritten() const { return bodyBytesWritten_; }
    const fnd::URL& finalURL() const { return request_.url(); }
    int redirectCount() const { return redirects_; }

private:
    enum class Phase { Idle, Resolving, Connecting, Socks, Tunnel, TLSHandshake, Sending, Reading, Finished };
    struct Schedule;
    class PendingBodySink;

    HTTPReadStream(HTTPMessage request, std::unique_ptr<fnd::InputStream> body);

    // The state machine, run from the loop's sources.
    void pump();
    void step();
    void startAttempt();
    void startResolving();
    void resolved();
    void connectNext();
    void connected();
    void startTLS();
    void startSending();
    void sendSome();
    bool fillOutgoing();
    bool openBodyStream();
    bool fillOutgoingWithLength();
    void readSome();
    void feedParser(const uint8_t* data, size_t size, PendingBodySink& sink);
    std::optional<fnd::URL> redirectTarget();
    void responseEnded();
    void followRedirect();
    void fail(fnd::Error error);
    // A step that could not finish: fails on an error or a close (described
    // by `closedWhat`), else waits for the socket to be ready as asked.
    void waitOrFail(const IOResult& result, const char* closedWhat);
    void deliverEvents();

    // Socks and CONNECT handshakes with the proxy.
    void startProxyHandshake();
    void socksStep();
    void tunnelStep();
    // Sends what is left of outgoing_; true once all of it has gone.
    bool flushOutgoing();
    // Reads until handshakeIn_ holds `wanted` bytes; true once it does.
    bool readHandshake(size_t wanted);

    void watchSocket(unsigned events);
    void stopWatchingSocket();
    void signal();
    void addSourcesLocked(Schedule& schedule);
    void removeSourcesLocked(Schedule& schedule);
    ConnectionKey connectionKey() const;
    bool choosesProxy();

    HTTPMessage request_;
    std::unique_ptr<fnd::InputStream> bodyStream_;
    bool validatesCertificate_ = true;
    bool persistent_ = false;
    int64_t connectionID_ = 0;
    std::optional<ProxyEntry> proxy_;
    std::shared_ptr<ProxySettings> proxySettings_;
    ProxyEntry chosenProxy_;
    bool autoredirect_ = false;
    std::shared_ptr<Resolver> resolver_;

    unsigned clientEvents_ = 0;
    Client client_;
    std::mutex scheduleMutex_;
    std::vector<std::unique_ptr<Schedule>> schedules_;
    std::shared_ptr<StreamSignal> signal_;
    // Guarded by scheduleMutex_ (scheduling may come from another thread).
    unsigned socketEvents_ = 0;
    int watchedFd_ = -1;
    bool closed_ = false;

    Status status_ = Status::NotOpen;
    Phase phase_ = Phase::Idle;
    std::optional<fnd::Error> error_;
    std::unique_ptr<Connection> connection_;
    std::vector<SocketAddress> addresses_;
    size_t nextAddress_ = 0;
    uint64_t resolveGeneration_ = 0;
    std::optional<fnd::Error> lastConnectError_;

    // Outgoing: the head, then body pieces, sent as the socket takes them.
    std::string outgoing_;
    size_t outgoingSent_ = 0;
    const uint8_t* memoryBody_ = nullptr;
    size_t memoryBodyLeft_ = 0;
    BodyFraming framing_ = BodyFraming::None;
    bool bodyStreamEnded_ = false;
    std::optional<uint64_t> streamBodyLeft_;  // a streamed body sent with its declared Content-Length
    bool requestSent_ = false;
    uint64_t bodyBytesWritten_ = 0;
    std::pair<size_t, size_t> bodyInOutgoing_;  // the body payload's range within outgoing_
    std::unique_ptr<uint8_t[]> bodyChunk_;

    // Incoming.
    std::unique_ptr<HTTPResponseParser> parser_;
    std::unique_ptr<uint8_t[]> input_;
    std::vector<uint8_t> pending_;
    size_t pendingStart_ = 0;
    size_t pendingEnd_ = 0;
    bool swallowBody_ = false;  // the body of a redirect being followed
    bool tunnelRefused_ = false;
    int redirects_ = 0;

    // Proxy handshakes.
    std::vector<uint8_t> handshakeIn_;
    int socksState_ = 0;

    // Events owed to the client.
    bool openOwed_ = false;
    bool openSent_ = false;
    bool bytesOwed_ = false;
    bool errorSent_ = false;
};

// Puts body bytes where read() hands them out (the stream's pending buffer).
class HTTPReadStream::PendingBodySink final : public HTTPBodySink {
public:
    explicit PendingBodySink(HTTPReadStream& stream) : stream_(stream) {}
    void bodyBytes(const uint8_t* data, size_t size) override;
    void headerComplete(const HTTPMessage&) override;

private:
    HTTPReadStream& stream_;
};

}  // namespace net
