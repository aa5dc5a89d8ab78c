#include "graphics/LegacyDecoders.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace gfx {

namespace {

struct GifReader {
    std::span<const uint8_t> b;
    size_t pos = 0;
    bool has(size_t n) const { return n <= b.size() - pos; }
};

using ColourTable = std::vector<std::array<uint8_t, 3>>;  // R, G, B

// The colour table that follows the screen or an image descriptor whose
// flags announce one (the top bit; the low three give its size); empty when
// they do not.
fnd::Result<ColourTable> readColourTable(GifReader& r, uint8_t flags)
{
    ColourTable table;
    if (!(flags & 0x80))
        return table;
    const size_t n = size_t(2) << (flags & 7);
    if (!r.has(n * 3))
        return legacy::damaged("GIF colour table truncated");
    for (size_t i = 0; i < n; ++i)
        table.push_back({r.b[r.pos + i * 3], r.b[r.pos + i * 3 + 1], r.b[r.pos + i * 3 + 2]});
    r.pos += n * 3;
    return table;
}

// How a run of data sub-blocks ended.
enum class SubBlocks {
    Terminated,      // by its zero-length block terminator
    EndOfFile,       // the file ended where the next block's length was due
    CutInsideBlock,  // the file ended inside a block
};

// Concatenates the data sub-blocks starting at pos into `out` (when given).
SubBlocks readSubBlocks(GifReader& r, std::vector<uint8_t>* out)
{
    while (true) {
        if (!r.has(1))
            return SubBlocks::EndOfFile;
        const size_t n = r.b[r.pos++];
        if (n == 0)
            return SubBlocks::Terminated;
        if (!r.has(n))
            return SubBlocks::CutInsideBlock;
        if (out)
            out->insert(out->end(), r.b.begin() + long(r.pos), r.b.begin() + long(r.pos + n));
        r.pos += n;
    }
}

// LZW-decodes exactly `count` colour indices; false on damaged or short data.
bool lzwDecode(const std::vector<uint8_t>& data, int minCodeSize, size_t count, std::vector<uint8_t>& out)
{
    if (minCodeSize < 2 || minCodeSize > 11)
        return false;
    const int clear = 1 << minCodeSize, end = clear + 1;
    std::vector<uint16_t> prefix(4096);
    std::vector<uint8_t> suffix(4096), stack(4097);
    int codeSize = minCodeSize + 1, next = clear + 2, previous = -1;
    uint8_t first = 0;
    uint32_t bits = 0;
    int bitCount = 0;
    size_t pos = 0;
    out.clear();
    out.reserve(count);
    for (int i = 0; i < clear; ++i)
        suffix[size_t(i)] = uint8_t(i);
    while (out.size() < count) {
        while (bitCount < codeSize) {
            if (pos >= data.size())
                return false;
            bits |= uint32_t(data[pos++]) << bitCount;
            bitCount += 8;
        }
        const int code = int(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;
        if (code == clear) {
            codeSize = minCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            return false;  // ended before every pixel was given
        size_t top = 0;
        int c = code;
        if (previous < 0) {
            if (code >= clear)
                return false;
            out.push_back(uint8_t(code));
            first = uint8_t(code);
            previous = code;
            continue;
        }
        if (code > next || (code == next && next >= 4096))
            return false;
        if (code == next) {  // the code being defined: previous string + its first byte
            stack[top++] = first;
            c = previous;
        }
        while (c >= clear) {
            if (top >= 4096)
                return false;
            stack[top++] = suffix[size_t(c)];
            c = prefix[size_t(c)];
        }
        stack[top++] = uint8_t(c);
        first = uint8_t(c);
        while (top > 0 && out.size() < count)
            out.push_back(stack[--top]);
        if (next < 4096) {
            prefix[size_t(next)] = uint16_t(previous);
            suffix[size_t(next)] = first;
            ++next;
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        previous = code;
    }
    return true;
}

}  // namespace

fnd::Result<BitmapRef> decodeGIF(std::span<const uint8_t> bytes, bool headerOnly, int* widthOut, int* heightOut)
{
    GifReader r{bytes};
    if (bytes.size() < 13 ||
        (std::memcmp(bytes.data(), "GIF87a", 6) != 0 && std::memcmp(bytes.data(), "GIF89a", 6) != 0))
        return legacy::damaged("GIF header incomplete");
    int screenW = legacy::le16(&bytes[6]), screenH = legacy::le16(&bytes[8]);
    const uint8_t flags = bytes[10];
    r.pos = 13;
    const ColourTable global = FND_TRY(readColourTable(r, flags));
    int transparent = -1;
    while (true) {
        if (!r.has(1))
            return legacy::damaged("GIF ends before its first image");
        const uint8_t block = bytes[r.pos++];
        if (block == 0x3B)
            return legacy::damaged("GIF has no image");
        if (block == 0x21) {
            if (!r.has(1))
                return legacy::damaged("GIF extension truncated");
            const uint8_t label = bytes[r.pos++];
            if (label == 0xF9) {
                std::vector<uint8_t> gce;
                if (readSubBlocks(r, &gce) != SubBlocks::Terminated)
                    return legacy::damaged("GIF extension truncated");
                if (gce.size() >= 4 && (gce[0] & 1))
                    transparent = gce[3];
            } else if (readSubBlocks(r, nullptr) != SubBlocks::Terminated) {
                return legacy::damaged("GIF extension truncated");
            }
            continue;
        }
        if (block != 0x2C)
            return legacy::damaged("GIF block of unknown type");
        if (!r.has(9))
            return legacy::damaged("GIF image descriptor truncated");
        const int left = legacy::le16(&bytes[r.pos]), top = legacy::le16(&bytes[r.pos + 2]);
        const int w = legacy::le16(&bytes[r.pos + 4]), h = legacy::le16(&bytes[r.pos + 6]);
        const uint8_t imageFlags = bytes[r.pos + 8];
        r.pos += 9;
        if (screenW == 0 || screenH == 0)
            screenW = left + w, screenH = top + h;
        FND_TRY(checkPixelSize(screenW, screenH, "GIF"));
        FND_TRY(checkPixelSize(w, h, "GIF frame"));
        if (widthOut)
            *widthOut = screenW;
        if (heightOut)
            *heightOut = screenH;
        if (headerOnly)
            return BitmapRef();
        const ColourTable local = FND_TRY(readColourTable(r, imageFlags));
        const auto& table = local.empty() ? global : local;
        if (table.empty())
            return legacy::damaged("GIF has no colour table");
        if (!r.has(1))
            return legacy::damaged("GIF image data truncated");
        const int minCodeSize = bytes[r.pos++];
        std::vector<uint8_t> data, indices;
        // Other readers show a frame whose data is whole although the file
        // ends without the data's block terminator and the trailer: the
        // pixels, not the terminator, say whether the frame is complete.
        if (readSubBlocks(r, &data) == SubBlocks::CutInsideBlock)
            return legacy::damaged("GIF image data truncated");
        if (!lzwDecode(data, minCodeSize, size_t(w) * size_t(h), indices))
            return legacy::damaged("GIF image data damaged or truncated");

        std::vector<uint8_t> px;
        try {
            px.assign(size_t(screenW) * 4 * size_t(screenH), 0);
        } catch (const std::bad_alloc&) {
            return fnd::Error::make(kGraphicsErrorDomain, OutOfMemoryError, "GIF: out of memory");
        }
        // Interlaced frames store rows in four passes.
        std::vector<int> rowOrder;
        if (imageFlags & 0x40) {
            for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = start; y < h; y += step)
                    rowOrder.push_back(y);
        } else {
            for (int y = 0; y < h; ++y)
                rowOrder.push_back(y);
        }
        bool covered = left == 0 && top == 0 && w >= screenW && h >= screenH;
        bool anyTransparent = !covered;
        for (int i = 0; i < h; ++i) {
            const int y = top + rowOrder[size_t(i)];
            if (y >= screenH)
                continue;
            for (int x = 0; x < w && left + x < screenW; ++x) {
                const unsigned index = indices[size_t(i) * size_t(w) + size_t(x)];
                uint8_t* p = &px[(size_t(y) * size_t(screenW) + size_t(left + x)) * 4];
                if (int(index) == transparent) {
                    anyTransparent = true;
                    continue;
                }
                const auto& c = index < table.size() ? table[index] : std::array<uint8_t, 3>{0, 0, 0};
                p[0] = 255, p[1] = c[0], p[2] = c[1], p[3] = c[2];
            }
        }
        auto bitmap = Bitmap::create(
            screenW, screenH, anyTransparent ? AlphaInfo::PremultipliedFirst : AlphaInfo::NoneSkipFirst, std::move(px));
        return bitmap ? fnd::Result<BitmapRef>(bitmap.value()) : fnd::Result<BitmapRef>(bitmap.error());
    }
}

}  // namespace gfx
