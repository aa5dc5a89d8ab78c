#include "network/HTTPResponseParser.h"

#include "foundation/StringUtils.h"
#include "network/NetworkErrors.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace net {

namespace {

// Whether a comma-separated field value holds `token`.
bool hasToken(std::string_view list, std::string_view token)
{
    while (!list.empty()) {
        auto comma = list.find(',');
        if (equalsIgnoringASCIICase(fnd::trimSpacesAndTabs(list.substr(0, comma)), token))
            return true;
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return false;
}

// The last coding of a Transfer-Encoding list.
std::string_view lastToken(std::string_view list)
{
    auto comma = list.rfind(',');
    return fnd::trimSpacesAndTabs(comma == std::string_view::npos ? list : list.substr(comma + 1));
}

std::optional<uint64_t> parseDecimal(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        auto digit = static_cast<uint64_t>(c - '0');
        if (value > (static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

HTTPResponseParser::HTTPResponseParser(bool responseToHead) : responseToHead_(responseToHead) {}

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
        headerBytes_ += count + 1;
        if (headerBytes_ > kMaxHeaderBytes)
            return fail("a header longer than 256 KiB");
    }
    line_.append(reinterpret_cast<const char*>(cursor), count);
    cursor = newline ? stop + 1 : end;
    if (!newline)
        return false;
    if (!line_.empty() && line_.back() == '\r')
        line_.pop_back();
    return true;
}

fnd::Result<void> HTTPResponseParser::handleLine(HTTPBodySink& sink)
{
    switch (state_) {
    case State::StatusLine: return handleStatusLine();
    case State::HeaderLine: return handleHeaderLine(sink);
    case State::ChunkSize: return handleChunkSize();
    case State::ChunkEnd:
        if (!line_.empty())
            return fail("chunk data longer than its size");
        state_ = State::ChunkSize;
        return {};
    case State::Trailer:
        // Trailer fields carry nothing the engine uses; they are read and dropped.
        if (line_.empty())
            state_ = State::Done;
        return {};
    default: return {};
    }
}

fnd::Result<void> HTTPResponseParser::handleStatusLine()
{
    // Tolerate empty lines before a status line (left over after a body).
    if (line_.empty())
        return {};
    std::string_view line = line_;
    if (line.size() < 12 || line.substr(0, 7) != "HTTP/1." || line[8] != ' ')
        return fail("bad status line");
    std::string_view code = line.substr(9, 3);
    if (!std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        (line.size() > 12 && line[12] != ' ')) {
        return fail("bad status code");
    }
    int status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    if (status < 100)
        return fail("bad status code");
    response_.setStatus(std::string(line.substr(0, 8)), status, std::string(line));
    state_ = State::HeaderLine;
    return {};
}

fnd::Result<void> HTTPResponseParser::handleHeaderLine(HTTPBodySink& sink)
{
    if (line_.empty())
        return headerEnded(sink);
    auto& fields = response_.headerFields();
    if (line_.front() == ' ' || line_.front() == '\t') {
        // An obsolete folded continuation of the previous field's value.
        if (fields.all().empty())
            return fail("continuation line before any header field");
        fields.appendToLastValue(" " + std::string(fnd::trimSpacesAndTabs(line_)));
        return {};
    }
    auto colon = line_.find(':');
    if (colon == std::string::npos || colon == 0)
        return fail("header line without a name");
    std::string_view name = std::string_view(line_).substr(0, colon);
    if (name.find_first_of(" \t") != std::string_view::npos)
        return fail("header name with white space");
    fields.add(std::string(name), std::string(fnd::trimSpacesAndTabs(std::string_view(line_).substr(colon + 1))));
    return {};
}

fnd::Result<void> HTTPResponseParser::headerEnded(HTTPBodySink& sink)
{
    int status = response_.statusCode();
    if (status < 200) {
        // An interim response: the real one follows on the same connection.
        response_ = HTTPMessage::response();
        headerBytes_ = 0;
        state_ = State::StatusLine;
        return {};
    }
    response_.setHeaderComplete(true);
    const auto& fields = response_.headerFields();
    auto lengths = fields.values("Content-Length");
    for (const auto& text : lengths) {
        auto length = parseDecimal(fnd::trimSpacesAndTabs(text));
        if (!length)
            return fail("bad Content-Length \"" + text.substr(0, 40) + "\"");
        if (contentLength_ && *contentLength_ != *length)
            return fail("conflicting Content-Length fields");
        contentLength_ = length;
    }
    sink.headerComplete(response_);
    if (responseToHead_ || status == 204 || status == 304) {
        state_ = State::Done;
        return {};
    }
    if (auto coding = fields.value("Transfer-Encoding")) {
        if (!equalsIgnoringASCIICase(lastToken(*coding), "chunked")) {
            // A coding without chunks runs to the close (RFC 9112 section 6.3).
            closeDelimited_ = true;
            state_ = State::BodyToClose;
            return {};
        }
        contentLength_.reset();
        state_ = State::ChunkSize;
        return {};
    }
    if (contentLength_) {
        remaining_ = *contentLength_;
        state_ = remaining_ == 0 ? State::Done : State::BodyLength;
        return {};
    }
    closeDelimited_ = true;
    state_ = State::BodyToClose;
    return {};
}

fnd::Result<void> HTTPResponseParser::handleChunkSize()
{
    std::string_view line = line_;
    line = line.substr(0, line.find(';'));
    line = fnd::trimSpacesAndTabs(line);
    if (line.empty())
        return fail("empty chunk size");
    uint64_t size = 0;
    for (char c : line) {
        int digit = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'       ? c - 'a' + 10
            : c >= 'A' && c <= 'F'       ? c - 'A' + 10
                                         : -1;
        if (digit < 0)
            return fail("bad chunk size");
        if (size > (static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) >> 4))
            return fail("chunk size overflows");
        size = size * 16 + static_cast<uint64_t>(digit);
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
    if (state_ != State::Done || closeDelimited_)
        return false;
    auto connection = response_.headerField("Connection");
    if (response_.version() == kHTTPVersion1_0)
        return connection && hasToken(*connection, "keep-alive");
    return !connection || !hasToken(*connection, "close");
}

}  // namespace net
