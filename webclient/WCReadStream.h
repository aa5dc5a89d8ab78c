#pragma once

#include "foundation/InputStream.h"
#include "foundation/RunLoop.h"
#include "network/HTTPMessage.h"
#include "network/ProxyEntry.h"
#include "network/Resolver.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/types.h>

// The HTTP read stream as the request engine uses it: what the engine asks
// of the platform's stream (properties, a client for the four events,
// scheduling, reads, the response header, the count of body bytes sent).
// Every stream comes from one factory (WCHTTPRequest::setReadStreamFactory),
// so that tests can hand the engine a stream that fails the way they need.
class WCReadStream {
public:
    using Client = std::function<void(unsigned event)>;

    virtual ~WCReadStream() = default;

    virtual void setValidatesCertificateChain(bool validates) = 0;
    virtual void setShouldPersistConnection(bool persist) = 0;
    // "WCStreamID": streams with the same id share one socket, one at a time.
    virtual void setConnectionID(int64_t id) = 0;
    virtual void setProxy(net::ProxyEntry proxy) = 0;

    virtual void setClient(unsigned events, Client client) = 0;
    virtual void scheduleInRunLoop(fnd::RunLoop& loop, std::string_view mode) = 0;
    virtual void unscheduleFromRunLoop(fnd::RunLoop& loop, std::string_view mode) = 0;

    virtual bool open() = 0;
    virtual bool hasBytesAvailable() const = 0;
    // A count, 0 when nothing is there, negative on error.
    virtual ssize_t read(uint8_t* buffer, size_t size) = 0;
    virtual std::optional<fnd::Error> error() const = 0;
    virtual std::optional<net::HTTPMessage> responseHeader() const = 0;
    virtual uint64_t bodyBytesWritten() const = 0;
    virtual void close() = 0;
};

// Makes the stream of one attempt; `body` is the streamed request body, if any.
using WCReadStreamFactory =
    std::function<std::shared_ptr<WCReadStream>(net::HTTPMessage request, std::unique_ptr<fnd::InputStream> body)>;

// The platform's stream (net::HTTPReadStream) behind the engine's interface,
// resolving names with `resolver` (the system's when null).
std::shared_ptr<WCReadStream> makePlatformReadStream(net::HTTPMessage request, std::unique_ptr<fnd::InputStream> body,
                                                     std::shared_ptr<net::Resolver> resolver = nullptr);

// The factory of platform streams with the system's resolver.
WCReadStreamFactory platformReadStreamFactory();
