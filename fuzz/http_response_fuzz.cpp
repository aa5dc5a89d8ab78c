// Feeds arbitrary bytes to the HTTP response parser as a server would send
// them, split into pieces, and checks that it neither crashes nor keeps more
// than its bounds allow.
#include "network/HTTPResponseParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct CountingSink final : net::HTTPBodySink {
    uint64_t bytes = 0;
    void bodyBytes(const uint8_t*, size_t size) override { bytes += size; }
};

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
    net::HTTPResponseParser parser(head);
    CountingSink sink;
    size_t offset = 0;
    while (offset < size) {
        size_t length = size - offset < piece ? size - offset : piece;
        auto used = parser.feed(data + offset, length, sink);
        if (!used)
            return 0;
        if (*used > length)
            std::abort();
        offset += *used;
        if (parser.isComplete())
            break;
    }
    if (!parser.isComplete())
        (void)parser.finish();
    if (sink.bytes > size)
        std::abort();  // the body cannot be more than what came in
    return 0;
}
