// Feeds arbitrary bytes to the HTTP response parser as a server would send
// them, split into pieces and whole, and checks that it neither crashes nor
// keeps more than its bounds allow, and that how the bytes were split changes
// nothing of what it made of them: where a response ends must not depend on
// how the network cut it up.
#include "network/HTTPResponseParser.h"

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

    bool operator==(const Reading&) const = default;
};

// Everything is fed, also past the response's end, as a stream's socket
// would offer it.
Reading read(const uint8_t* data, size_t size, bool head, size_t piece)
{
    net::HTTPResponseParser parser(head);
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
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks a HEAD request and the size of the pieces, so the
    // corpus covers every split of a message.
    const bool head = data[0] & 1;
    const size_t piece = 1 + (data[0] >> 1);
    data += 1;
    size -= 1;
    const Reading pieces = read(data, size, head, piece);
    if (pieces.body.size() > size)
        std::abort();  // the body cannot be more than what came in
    if (!(read(data, size, head, size) == pieces))
        std::abort();  // the split changed the reading
    return 0;
}
