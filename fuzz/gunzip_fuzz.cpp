// Feeds arbitrary bytes to the gzip/zlib decoders, in memory (with a small
// cap, so a bomb is refused quickly) and between files. Whatever decodes must
// encode and decode back to itself.

#include "webclient/WCHTTPRequestCodecs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

constexpr size_t kCap = size_t{4} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fnd::Data input(data, data + size);
    std::optional<fnd::Data> decoded = WCHTTPRequestCodecs::uncompressZippedData(input, kCap);
    if (decoded) {
        check(decoded->size() <= kCap, "the cap holds");
        std::optional<fnd::Data> again = WCHTTPRequestCodecs::compressData(*decoded);
        check(again.has_value(), "decoded data encodes");
        check(WCHTTPRequestCodecs::uncompressZippedData(*again, kCap) == decoded, "encode then decode is the identity");
    }

    // The streaming variant between two in-memory files; its output is not
    // capped, so keep inputs small enough that a bomb stays cheap.
    if (size <= 4096) {
        int source = memfd_create("fuzz-in", 0);
        int destination = memfd_create("fuzz-out", 0);
        if (source >= 0 && destination >= 0 && write(source, data, size) == static_cast<ssize_t>(size) &&
            lseek(source, 0, SEEK_SET) == 0) {
            int code = WCHTTPRequestCodecs::uncompressZippedDataFromSource(source, destination);
            check(code == 0 || code == -3 || code == -4 || code == -2, "a known code");
            if (decoded && size > 0) {
                // Both decoders stop at the end of the first stream: they agree.
                check(code == 0, "the file decoder accepts what the memory decoder accepted");
                check(static_cast<size_t>(lseek(destination, 0, SEEK_END)) == decoded->size(), "same length");
            }
        }
        if (source >= 0)
            close(source);
        if (destination >= 0)
            close(destination);
    }
    return 0;
}
