#pragma once

#include "network/HTTPMessage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace net {

// Where a parser hands the body bytes it finds: straight from the input, so
// that reading a body allocates nothing per chunk.
class HTTPBodySink {
public:
    virtual ~HTTPBodySink() = default;
    virtual void bodyBytes(const uint8_t* data, size_t size) = 0;
    // The final (not 1xx) header has arrived; called before any body byte.
    virtual void headerComplete(const HTTPMessage&) {}
};

// Reads one HTTP/1.x response from bytes as they arrive, in pieces of any
// size. Framing by Content-Length, by chunks (extensions checked and skipped,
// trailers checked and dropped) or by the end of the connection; no body
// after a HEAD, 204 or 304, nor after a 2xx to CONNECT, whose tunnel begins
// right after its header; informational (1xx) responses are skipped. The
// body is passed on raw (decoding a Content-Encoding is the caller's
// business).
//
// It reads as strictly as HTTP/1.1 allows, because a response whose framing
// two readers could see differently lets whoever controls part of it decide
// where it ends, and what follows then passes for the next response. A parse
// error (CFNetwork -1017), after which the parser accepts nothing more: a CR
// not followed by LF; a control byte in a field value or the reason phrase; a
// field name that is not a token; a bad version; a Content-Length that is not
// one decimal number (a list of equal ones counts as one); Transfer-Encoding
// in an HTTP/1.0 response; a transfer coding other than one `chunked` on a
// body (we ask for none and decode none); a 101 no request asked for; a chunk
// line that does not end in CRLF or whose size is not bare hexadecimal. A
// header line may end in a bare LF. A hostile peer cannot make it grow
// without bound either: a line over 64 KiB, a header over 256 KiB (the
// interim responses before it count too) or a length or chunk size over 63
// bits is a parse error too.
//
// The parser is the one authority on the body's length: with
// Transfer-Encoding it removes the Content-Length fields from the response
// (RFC 9112 section 6.3 allows it), so that `HTTPMessage::contentLength()`
// of the response it hands on is the length it framed the body by.
class HTTPResponseParser {
public:
    static constexpr size_t kMaxLineLength = 64 * 1024;
    static constexpr size_t kMaxHeaderBytes = 256 * 1024;

    // A parser of the response to a request of that method: "HEAD" and
    // "CONNECT" change how it is framed.
    explicit HTTPResponseParser(std::string_view requestMethod = "GET");

    // Consumes bytes from the front of `data`. Returns how many were taken:
    // fewer than `size` only once the response is complete (what follows is
    // not part of it, and the connection is then not reused).
    fnd::Result<size_t> feed(const uint8_t* data, size_t size, HTTPBodySink& sink);
    // The peer closed the connection: this ends a body that runs to the close
    // and is a lost connection (CFNetwork -1005) anywhere else.
    fnd::Result<void> finish();

    bool isHeaderComplete() const { return response_.isHeaderComplete(); }
    bool isComplete() const { return state_ == State::Done; }
    const HTTPMessage& response() const { return response_; }
    // Whether the connection may carry another request once this response
    // is complete: framed body, no "Connection: close", HTTP/1.1 or an
    // explicit keep-alive; never after Transfer-Encoding beside a
    // Content-Length (the two disagree on where the response ends), once
    // bytes past the response's end were offered, or once a 2xx to CONNECT
    // made the connection a tunnel.
    bool allowsReuse() const;

private:
    enum class State {
        StatusLine,
        HeaderLine,
        BodyLength,
        BodyToClose,
        ChunkSize,
        ChunkData,
        ChunkEnd,
        Trailer,
        Done,
        Failed
    };

    fnd::Error fail(const std::string& what);
    // Collects a line; true when `line_` holds a whole one (without its end).
    fnd::Result<bool> takeLine(const uint8_t*& cursor, const uint8_t* end);
    fnd::Result<void> handleLine(HTTPBodySink& sink);
    fnd::Result<void> handleStatusLine();
    fnd::Result<void> handleHeaderLine(HTTPBodySink& sink);
    fnd::Result<void> handleTrailerLine();
    // Checks a field line's name and value; the name and the value without
    // the white space around it.
    fnd::Result<std::pair<std::string_view, std::string_view>> splitFieldLine();
    fnd::Result<void> headerEnded(HTTPBodySink& sink);
    // Judges Transfer-Encoding and Content-Length and sets how the body is
    // framed; `hasBody` false for an answer that has none whatever they say.
    fnd::Result<void> readFraming(bool hasBody);
    fnd::Result<void> handleChunkSize();

    bool responseToHead_;
    bool responseToConnect_;
    State state_ = State::StatusLine;
    HTTPMessage response_ = HTTPMessage::response();
    std::string line_;
    size_t headerBytes_ = 0;
    uint64_t remaining_ = 0;
    bool closeDelimited_ = false;
    bool tunnel_ = false;
    bool faultyFraming_ = false;
    bool bytesPastEnd_ = false;
};

}  // namespace net
