// Feeds arbitrary bytes to the HTTP response parser as a server would send
// them, split into pieces and whole, and checks that it neither crashes nor
// keeps more than its bounds allow, and that how the bytes were split changes
// nothing of what it made of them: where a response ends must not depend on
// how the network cut it up. The length the response reports to the layers
// above is the one its body was framed by.
#include "network/HTTPResponseParser.h"

#include <cstring>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

struct CollectingSink final : net::HTTPBodySink {
    std::string body;
    void bodyBytes(const uint8_t* data, size_t size) override
    {
        body.append(reinterpret_cast<const char*>(data), size);
    }
};

struct Reading {
    std::optional<int64_t> errorCode;
    std::string body;
    int status = 0;
    bool reusable = false;
    size_t used = 0;
    std::optional<uint64_t> reportedLength;  // HTTPMessage::contentLength()
    bool transferEncoded = false;

    bool operator==(const Reading&) const = default;
};

// Everything is fed, also past the response's end, as a stream's socket
// would offer it.
Reading read(const uint8_t* data, size_t size, const char* method, size_t piece)
{
    net::HTTPResponseParser parser(method);
    CollectingSink sink;
    Reading reading;
    for (size_t offset = 0; offset < size; offset += piece) {
        const size_t length = size - offset < piece ? size - offset : piece;
        auto used = parser.feed(data + offset, length, sink);
        if (!used) {
            // What was taken before is no part of the reading: a refusal
            // comes at the first bad byte, in whichever piece it is.
            Reading refused;
            refused.errorCode = used.error().code;
            return refused;
        }
        if (*used > length)
            std::abort();
        reading.used += *used;
    }
    if (!parser.isComplete()) {
        if (auto end = parser.finish(); !end)
            reading.errorCode = end.error().code;
    }
    reading.body = std::move(sink.body);
    reading.status = parser.response().statusCode();
    reading.reusable = parser.allowsReuse();
    reading.reportedLength = parser.response().contentLength();
    reading.transferEncoded = parser.response().headerFields().contains("Transfer-Encoding");
    return reading;
}

// A 2xx to CONNECT: its framing fields mean nothing, and nobody reads them.
bool isTunnel(const Reading& reading, const char* method)
{
    return std::strcmp(method, "CONNECT") == 0 && reading.status / 100 == 2;
}

// Whether the reported length must be the body's: a read response that may
// have a body and is framed by its length.
bool framedByLength(const Reading& reading, const char* method)
{
    const bool bodiless = std::strcmp(method, "HEAD") == 0 || reading.status == 204 || reading.status == 304;
    return !reading.errorCode && !isTunnel(reading, method) && !bodiless && !reading.transferEncoded &&
        reading.reportedLength;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks the request the response answers (its framing
    // differs after HEAD and CONNECT) and the size of the pieces, so the
    // corpus covers every split of a message.
    static const char* const kMethods[] = {"GET", "HEAD", "CONNECT", "POST"};
    const char* method = kMethods[data[0] & 3];
    const size_t piece = 1 + (data[0] >> 2);
    data += 1;
    size -= 1;
    const Reading pieces = read(data, size, method, piece);
    if (pieces.body.size() > size)
        std::abort();  // the body cannot be more than what came in
    if (!(read(data, size, method, size) == pieces))
        std::abort();  // the split changed the reading
    if (!pieces.errorCode && !isTunnel(pieces, method) && pieces.transferEncoded && pieces.reportedLength)
        std::abort();  // a length the chunked body was not framed by
    if (framedByLength(pieces, method) && pieces.body.size() != *pieces.reportedLength)
        std::abort();  // a length other than the body's
    return 0;
}
