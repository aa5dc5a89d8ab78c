#include "Select-PP-Categories-Presets/Crc32.h"

#include <array>

namespace {

using Crc32Table = std::array<uint32_t, 256>;

Crc32Table makeCrc32Table()
{
    Crc32Table table{};
    for (uint32_t n = 0; n < table.size(); ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

}  // namespace

uint32_t Crc32(const uint8_t* buffer, size_t length)
{
    // Built once, on first use; a function-local static is thread-safe, and
    // the upload computes codes on its own thread.
    static const Crc32Table table = makeCrc32Table();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        crc = table[(crc ^ buffer[i]) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}
