#include "network/HTTPResponseParser.h"

#include "foundation/HexDigit.h"
#include "foundation/StringUtils.h"
#include "network/HTTPGrammar.h"
#include "network/NetworkErrors.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace net {

namespace {

// Whether any field of that name lists `token` (the fields combine in order).
bool listsToken(const HTTPHeaderFields& fields, std::string_view name, std::string_view token)
{
    for (const auto& value : fields.values(name)) {
        for (auto element : listElements(value)) {
            if (equalsIgnoringASCIICase(element, token))
                return true;
        }
    }
    return false;
}

// Whether the Transfer-Encoding fields, combined in order, name only the
// chunked coding, once. Any other coding would reach the caller undecoded:
// we send no TE field, so a server may apply no other (RFC 9110 section
// 10.1.4), and `chunked` must be the last coding and applied once (RFC 9112
// sections 6.1 and 7).
bool isChunkedAlone(const std::vector<std::string>& transferEncodings)
{
    std::vector<std::string_view> codings;
    for (const auto& value : transferEncodings) {
        auto elements = listElements(value);
        codings.insert(codings.end(), elements.begin(), elements.end());
    }
    return codings.size() == 1 && equalsIgnoringASCIICase(codings.front(), "chunked");
}

}  // namespace

HTTPResponseParser::HTTPResponseParser(std::string_view requestMethod)
    : responseToHead_(requestMethod == "HEAD"), responseToConnect_(requestMethod == "CONNECT")
{
}

fnd::Error HTTPResponseParser::fail(const std::string& what)
{
    state_ = State::Failed;
    line_.clear();
    line_.shrink_to_fit();
    return fnd::Error::make(kCFNetworkErrorDomain, kCFErrorCannotParseResponse, "bad HTTP response: " + what);
}

fnd::Result<size_t> HTTPResponseParser::feed(const uint8_t* data, size_t size, HTTPBodySink& sink)
{
    if (state_ == State::Failed)
        return fail("the response was already malformed");
    const uint8_t* cursor = data;
    const uint8_t* end = data + size;
    while (cursor < end && state_ != State::Done) {
        switch (state_) {
        case State::BodyLength:
        case State::ChunkData: {
            size_t count = static_cast<size_t>(std::min<uint64_t>(remaining_, static_cast<uint64_t>(end - cursor)));
            sink.bodyBytes(cursor, count);
            cursor += count;
            remaining_ -= count;
            if (remaining_ == 0)
                state_ = state_ == State::BodyLength ? State::Done : State::ChunkEnd;
            break;
        }
        case State::BodyToClose:
            sink.bodyBytes(cursor, static_cast<size_t>(end - cursor));
            cursor = end;
            break;
        default: {
            auto whole = takeLine(cursor, end);
            if (!whole)
                return whole.error();
            if (*whole) {
                if (auto handled = handleLine(sink); !handled)
                    return handled.error();
                line_.clear();
            }
            break;
        }
        }
    }
    // Whatever follows the end came from the same peer on the same
    // connection, unasked for: it must never pass for the next response.
    if (cursor < end)
        bytesPastEnd_ = true;
    return static_cast<size_t>(cursor - data);
}

fnd::Result<bool> HTTPResponseParser::takeLine(const uint8_t*& cursor, const uint8_t* end)
{
    const void* newline = std::memchr(cursor, '\n', static_cast<size_t>(end - cursor));
    const uint8_t* stop = newline ? static_cast<const uint8_t*>(newline) : end;
    size_t count = static_cast<size_t>(stop - cursor);
    if (line_.size() + count > kMaxLineLength)
        return fail("a line longer than 64 KiB");
    bool inHeader = state_ == State::StatusLine || state_ == State::HeaderLine || state_ == State::Trailer;
    if (inHeader) {
        headerBytes_ += count + (newline ? 1 : 0);
        if (headerBytes_ > kMaxHeaderBytes)
            return fail("a header longer than 256 KiB");
    }
    // A CR here may be the first half of a CRLF split between two pieces.
    const size_t checkedUpTo = line_.empty() ? 0 : line_.size() - 1;
    line_.append(reinterpret_cast<const char*>(cursor), count);
    cursor = newline ? stop + 1 : end;
    // A CR ends a line only right before its LF: a reader that took a lone CR
    // for a line's end would see a field where this one sees text.
    const size_t cr = line_.find('\r', checkedUpTo);
    if (cr != std::string::npos && cr + 1 != line_.size())
        return fail("a CR not followed by LF");
    if (state_ == State::ChunkEnd && !line_.empty() && line_.front() != '\r')
        return fail("chunk data longer than its size");
    if (!newline)
        return false;
    if (!line_.empty() && line_.back() == '\r') {
        line_.pop_back();
    } else if (state_ != State::StatusLine && state_ != State::HeaderLine) {
        // The header may end its lines in a bare LF; the chunked body, whose
        // lines decide where the response ends, may not.
        return fail("a line of the chunked body that ends in LF without CR");
    }
    return true;
}

fnd::Result<void> HTTPResponseParser::handleLine(HTTPBodySink& sink)
{
    switch (state_) {
    case State::StatusLine: return handleStatusLine();
    case State::HeaderLine: return handleHeaderLine(sink);
    case State::ChunkSize: return handleChunkSize();
    case State::ChunkEnd:
        // takeLine has refused any byte before the CRLF.
        state_ = State::ChunkSize;
        return {};
    case State::Trailer: return handleTrailerLine();
    default: return {};
    }
}

fnd::Result<void> HTTPResponseParser::handleStatusLine()
{
    // Tolerate empty lines before a status line.
    if (line_.empty())
        return {};
    // HTTP/1.x, a space, three digits, then nothing or a space and the reason.
    std::string_view line = line_;
    if (line.size() < 12 || line.substr(0, 7) != "HTTP/1." || !isDigit(line[7]) || line[8] != ' ')
        return fail("bad status line");
    std::string_view code = line.substr(9, 3);
    if (!std::all_of(code.begin(), code.end(), isDigit) || (line.size() > 12 && line[12] != ' '))
        return fail("bad status code");
    int status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    if (status < 100)
        return fail("bad status code");
    if (!isHTTPFieldText(line.substr(12)))
        return fail("a control byte in the reason phrase");
    response_.setStatus(std::string(line.substr(0, 8)), status, std::string(line));
    state_ = State::HeaderLine;
    return {};
}

fnd::Result<std::pair<std::string_view, std::string_view>> HTTPResponseParser::splitFieldLine()
{
    std::string_view line = line_;
    auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return fail("header line without a colon");
    // A name with white space or any other byte outside a token (RFC 9110
    // section 5.1) is one that readers would tell apart differently.
    std::string_view name = line.substr(0, colon);
    if (!isHTTPToken(name))
        return fail("a field name that is not a token");
    std::string_view value = fnd::trimSpacesAndTabs(line.substr(colon + 1));
    if (!isHTTPFieldText(value))
        return fail("a control byte in the value of field " + std::string(name.substr(0, 40)));
    return std::make_pair(name, value);
}

fnd::Result<void> HTTPResponseParser::handleHeaderLine(HTTPBodySink& sink)
{
    if (line_.empty())
        return headerEnded(sink);
    auto& fields = response_.headerFields();
    if (line_.front() == ' ' || line_.front() == '\t') {
        // An obsolete folded continuation of the previous field's value,
        // which a user agent reads as one space (RFC 9112 section 5.2).
        if (fields.all().empty())
            return fail("continuation line before any header field");
        std::string_view more = fnd::trimSpacesAndTabs(line_);
        if (!isHTTPFieldText(more))
            return fail("a control byte in the value of field " + fields.all().back().first.substr(0, 40));
        if (!more.empty())
            fields.appendToLastValue((fields.all().back().second.empty() ? "" : " ") + std::string(more));
        return {};
    }
    auto field = FND_TRY(splitFieldLine());
    fields.add(std::string(field.first), std::string(field.second));
    return {};
}

fnd::Result<void> HTTPResponseParser::handleTrailerLine()
{
    // Trailer fields carry nothing the engine uses; they are checked as the
    // header's are, and dropped.
    if (line_.empty()) {
        state_ = State::Done;
        return {};
    }
    if (line_.front() == ' ' || line_.front() == '\t')
        return fail("a folded trailer line");
    FND_TRY(splitFieldLine());
    return {};
}

fnd::Result<void> HTTPResponseParser::headerEnded(HTTPBodySink& sink)
{
    int status = response_.statusCode();
    if (status == 101)
        return fail("101 Switching Protocols, though no request asked to upgrade");
    if (status < 200) {
        // An interim response: the real one follows on the same connection.
        // headerBytes_ goes on counting, so that endless interim responses
        // meet the header's bound.
        response_ = HTTPMessage::response();
        state_ = State::StatusLine;
        return {};
    }
    response_.setHeaderComplete(true);
    if (responseToConnect_ && status < 300) {
        // The tunnel begins right after the header: a 2xx to CONNECT has no
        // body, and its Content-Length and Transfer-Encoding mean nothing
        // (RFC 9112 section 6.3). A byte after it is past the end.
        tunnel_ = true;
        sink.headerComplete(response_);
        state_ = State::Done;
        return {};
    }
    FND_TRY(readFraming(!responseToHead_ && status != 204 && status != 304));
    sink.headerComplete(response_);
    return {};
}

fnd::Result<void> HTTPResponseParser::readFraming(bool hasBody)
{
    auto& fields = response_.headerFields();
    const auto transferEncodings = fields.values("Transfer-Encoding");
    const bool hasTransferEncoding = !transferEncodings.empty();
    // HTTP/1.0 knows no transfer codings: a reader of 1.0 would frame this
    // response by its Content-Length or its close (RFC 9112 section 6.1).
    if (hasTransferEncoding && response_.version() == kHTTPVersion1_0)
        return fail("Transfer-Encoding in an HTTP/1.0 response");
    const ContentLength length = readContentLength(fields.values("Content-Length"));
    if (!length.fault.empty())
        return fail(length.fault);
    if (hasTransferEncoding && length.length) {
        // Transfer-Encoding wins (RFC 9112 section 6.3), but a reader that
        // went by the length would end the response elsewhere. The fields
        // go, so that no layer above reads a length the body does not have.
        faultyFraming_ = true;
        fields.remove("Content-Length");
    }
    if (!hasBody) {
        state_ = State::Done;
        return {};
    }
    if (hasTransferEncoding) {
        if (!isChunkedAlone(transferEncodings))
            return fail("a Transfer-Encoding other than chunked alone: \"" + transferEncodings.front().substr(0, 40) +
                        "\"");
        state_ = State::ChunkSize;
        return {};
    }
    if (length.length) {
        remaining_ = *length.length;
        state_ = remaining_ == 0 ? State::Done : State::BodyLength;
        return {};
    }
    closeDelimited_ = true;
    state_ = State::BodyToClose;
    return {};
}

fnd::Result<void> HTTPResponseParser::handleChunkSize()
{
    // Bare hexadecimal digits, then nothing or extensions: no sign, no "0x",
    // no white space but around an extension's ";".
    std::string_view line = line_;
    const size_t digits =
        static_cast<size_t>(std::find_if(line.begin(), line.end(),
                                         [](char c) { return fnd::hexDigitValue(static_cast<unsigned char>(c)) < 0; }) -
                            line.begin());
    if (digits == 0)
        return fail("bad chunk size");
    if (!isChunkExtension(line.substr(digits)))
        return fail("bad chunk extension");
    uint64_t size = 0;
    for (char c : line.substr(0, digits)) {
        if (size > (static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) >> 4))
            return fail("chunk size overflows");
        size = size * 16 + static_cast<uint64_t>(fnd::hexDigitValue(static_cast<unsigned char>(c)));
    }
    if (size == 0) {
        state_ = State::Trailer;
        headerBytes_ = 0;
        return {};
    }
    remaining_ = size;
    state_ = State::ChunkData;
    return {};
}

fnd::Result<void> HTTPResponseParser::finish()
{
    if (state_ == State::Done)
        return {};
    if (state_ == State::BodyToClose) {
        state_ = State::Done;
        return {};
    }
    if (state_ == State::Failed)
        return fail("the response was already malformed");
    state_ = State::Failed;
    return connectionLost("the connection closed before the response ended");
}

bool HTTPResponseParser::allowsReuse() const
{
    if (state_ != State::Done || closeDelimited_ || faultyFraming_ || bytesPastEnd_ || tunnel_)
        return false;
    const auto& fields = response_.headerFields();
    if (response_.version() == kHTTPVersion1_0)
        return listsToken(fields, "Connection", "keep-alive") && !listsToken(fields, "Connection", "close");
    return !listsToken(fields, "Connection", "close");
}

}  // namespace net
