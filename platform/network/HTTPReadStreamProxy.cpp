// The proxy handshakes of HTTPReadStream: SOCKS5 and the CONNECT tunnel.
#include "network/HTTPReadStream.h"

#include "network/NetworkErrors.h"

#include <cstring>

namespace net {

namespace {

constexpr uint8_t kSocksVersion = 5;
constexpr uint8_t kSocksNoAuthentication = 0;
constexpr uint8_t kSocksConnect = 1;
constexpr uint8_t kSocksDomainName = 3;

fnd::Error proxyError(const std::string& what)
{
    return fnd::Error::make(kKestrovaNetworkErrorDomain, kErrorProxyUnusable, what);
}

std::string socksReplyText(uint8_t code)
{
    static const char* const kTexts[] = {"succeeded",           "general failure",       "not allowed by the rule set",
                                         "network unreachable", "host unreachable",      "connection refused",
                                         "TTL expired",         "command not supported", "address type not supported"};
    return code < std::size(kTexts) ? kTexts[code] : "reply " + std::to_string(code);
}

}  // namespace

void HTTPReadStream::startProxyHandshake()
{
    const fnd::URL& url = request_.url();
    handshakeIn_.clear();
    outgoingSent_ = 0;
    if (chosenProxy_.type == ProxyType::SOCKS) {
        outgoing_.assign({static_cast<char>(kSocksVersion), 1, static_cast<char>(kSocksNoAuthentication)});
        socksState_ = 0;
        phase_ = Phase::Socks;
        return;
    }
    if (url.scheme() != "https")
        return startSending();
    // https through an HTTP proxy: a tunnel first, then TLS with the origin
    // (whose certificate is the one verified).
    std::string authority = url.hostForAuthority() + ":" + std::to_string(url.effectivePort());
    outgoing_ = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
    if (auto credentials = request_.headerField("Proxy-Authorization")) {
        outgoing_ += "Proxy-Authorization: " + *credentials + "\r\n";
    }
    outgoing_ += "\r\n";
    parser_ = std::make_unique<HTTPResponseParser>("CONNECT");
    phase_ = Phase::Tunnel;
}

bool HTTPReadStream::flushOutgoing()
{
    while (outgoingSent_ < outgoing_.size()) {
        IOResult result = connection_->write(reinterpret_cast<const uint8_t*>(outgoing_.data()) + outgoingSent_,
                                             outgoing_.size() - outgoingSent_);
        if (result.status == IOResult::Done) {
            outgoingSent_ += result.count;
            continue;
        }
        waitOrFail(result, "the proxy closed the connection");
        return false;
    }
    return true;
}

bool HTTPReadStream::readHandshake(size_t wanted)
{
    while (handshakeIn_.size() < wanted) {
        uint8_t buffer[300];
        IOResult result = connection_->read(buffer, std::min(sizeof buffer, wanted - handshakeIn_.size()));
        if (result.status == IOResult::Done) {
            handshakeIn_.insert(handshakeIn_.end(), buffer, buffer + result.count);
            continue;
        }
        waitOrFail(result, "the SOCKS proxy closed the connection");
        return false;
    }
    return true;
}

void HTTPReadStream::socksStep()
{
    const fnd::URL& url = request_.url();
    for (;;) {
        switch (socksState_) {
        case 0:  // greeting: SOCKS 5, one method, no authentication
            if (!flushOutgoing())
                return;
            socksState_ = 1;
            break;
        case 1: {
            if (!readHandshake(2))
                return;
            if (handshakeIn_[0] != kSocksVersion || handshakeIn_[1] != kSocksNoAuthentication) {
                return fail(proxyError("the SOCKS proxy at " + chosenProxy_.host + " wants authentication"));
            }
            // Connect by name: the proxy resolves it.
            const std::string& host = url.host();
            if (host.size() > 255)
                return fail(proxyError("host name too long for SOCKS"));
            int port = url.effectivePort();
            outgoing_.assign({static_cast<char>(kSocksVersion), static_cast<char>(kSocksConnect), 0,
                              static_cast<char>(kSocksDomainName), static_cast<char>(host.size())});
            outgoing_ += host;
            outgoing_ += static_cast<char>(port >> 8);
            outgoing_ += static_cast<char>(port & 0xff);
            outgoingSent_ = 0;
            handshakeIn_.clear();
            socksState_ = 2;
            break;
        }
        case 2:
            if (!flushOutgoing())
                return;
            socksState_ = 3;
            break;
        case 3: {
            if (!readHandshake(5))
                return;
            if (handshakeIn_[0] != kSocksVersion || handshakeIn_[1] != 0) {
                return fail(proxyError("the SOCKS proxy could not connect to " + url.host() + ": " +
                                       socksReplyText(handshakeIn_[1])));
            }
            uint8_t type = handshakeIn_[3];
            size_t total = type == 1 ? 10 : type == 4 ? 22 : type == kSocksDomainName ? 7u + handshakeIn_[4] : 0;
            if (total == 0)
                return fail(proxyError("malformed SOCKS reply"));
            if (!readHandshake(total))
                return;
            return url.scheme() == "https" ? startTLS() : startSending();
        }
        }
    }
}

void HTTPReadStream::tunnelStep()
{
    if (!flushOutgoing())
        return;
    PendingBodySink sink(*this);
    for (;;) {
        IOResult result = connection_->read(input_.get(), 16 * 1024);
        if (result.status == IOResult::Done) {
            auto used = parser_->feed(input_.get(), result.count, sink);
            if (!used)
                return fail(used.error());
            if (!parser_->isHeaderComplete())
                continue;
            int status = parser_->response().statusCode();
            if (status >= 200 && status < 300) {
                // The parser ends a 2xx to CONNECT at its header, whatever
                // its framing fields say, and the tunnel begins (RFC 9112
                // section 6.3). The origin speaks only after our TLS hello,
                // so bytes already there are the proxy's, and no part of TLS.
                if (*used < result.count) {
                    return fail(fnd::Error::make(kCFNetworkErrorDomain, kCFErrorCannotParseResponse,
                                                 "bad HTTP response: bytes after the proxy's " +
                                                     std::to_string(status) + " to CONNECT, before TLS began"));
                }
                parser_ = std::make_unique<HTTPResponseParser>(request_.method());
                return startTLS();
            }
            // The proxy's refusal (a 407 asking for credentials, say) is the
            // stream's response: the caller answers it and tries again.
            tunnelRefused_ = true;
            requestSent_ = true;
            openOwed_ = true;
            phase_ = Phase::Reading;
            if (parser_->isComplete())
                responseEnded();
            return;
        }
        return waitOrFail(result, "the proxy closed the tunnel");
    }
}

}  // namespace net
