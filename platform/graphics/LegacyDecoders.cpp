#include "graphics/LegacyDecoders.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace gfx {

namespace {

fnd::Error bad(const std::string& what) { return fnd::Error::make(kGraphicsErrorDomain, DecodeError, what); }
fnd::Error unsupported(const std::string& what)
{
    return fnd::Error::make(kGraphicsErrorDomain, UnsupportedFormatError, what);
}

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Scales a masked field to 8 bits.
uint8_t field(uint32_t value, uint32_t mask)
{
    if (!mask)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const uint32_t v = (value & mask) >> shift;
    const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    return uint8_t((uint64_t(v) * 255 + max / 2) / max);
}

}  // namespace

fnd::Result<BitmapRef> decodeBMP(std::span<const uint8_t> b, bool headerOnly, int* widthOut, int* heightOut)
{
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M')
        return bad("BMP header incomplete");
    const uint32_t dataOffset = le32(&b[10]);
    const uint32_t headerSize = le32(&b[14]);
    if (headerSize < 12 || 14 + size_t(headerSize) > b.size())
        return bad("BMP header incomplete");
    int64_t width, height;
    unsigned bpp, compression = 0, colorsUsed = 0;
    bool core = headerSize == 12;
    if (core) {
        width = le16(&b[18]);
        height = le16(&b[20]);
        bpp = le16(&b[24]);
    } else {
        if (headerSize < 40)
            return bad("BMP header of unknown size");
        width = int32_t(le32(&b[18]));
        height = int32_t(le32(&b[22]));
        bpp = le16(&b[28]);
        compression = le32(&b[30]);
        colorsUsed = le32(&b[46]);
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    FND_TRY(checkPixelSize(width, height, "BMP"));
    if (widthOut)
        *widthOut = int(width);
    if (heightOut)
        *heightOut = int(height);
    if (compression != 0 && compression != 3)
        return unsupported("BMP compression " + std::to_string(compression) + " not supported");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return unsupported("BMP with " + std::to_string(bpp) + " bits per pixel not supported");
    if (headerOnly)
        return BitmapRef();

    // Channel masks: defaults, or the bit fields after a 40-byte header (or inside a larger one).
    uint32_t rMask = 0, gMask = 0, bMask = 0, aMask = 0;
    if (bpp == 16) {
        rMask = 0x7C00, gMask = 0x03E0, bMask = 0x001F;
    } else if (bpp == 32) {
        rMask = 0xFF0000, gMask = 0xFF00, bMask = 0xFF;
    }
    if (compression == 3) {
        if (bpp != 16 && bpp != 32)
            return bad("BMP bit fields need 16 or 32 bits per pixel");
        if (14 + 40 + 12 > b.size())
            return bad("BMP masks missing");
        rMask = le32(&b[54]), gMask = le32(&b[58]), bMask = le32(&b[62]);
        if (headerSize >= 56 && 14 + 56 <= b.size())
            aMask = le32(&b[66]);
    } else if (bpp == 32 && headerSize >= 56) {
        aMask = le32(&b[66]);
    }

    std::vector<std::array<uint8_t, 3>> palette;  // R, G, B
    if (bpp <= 8) {
        const size_t entrySize = core ? 3 : 4;
        size_t count = colorsUsed ? colorsUsed : (1u << bpp);
        count = std::min<size_t>(count, 256);
        const size_t start = 14 + headerSize + (compression == 3 ? 12 : 0);
        for (size_t i = 0; i < count && start + (i + 1) * entrySize <= b.size(); ++i) {
            const uint8_t* e = &b[start + i * entrySize];
            palette.push_back({e[2], e[1], e[0]});
        }
        if (palette.empty())
            return bad("BMP palette missing");
    }

    const size_t stride = ((size_t(width) * bpp + 31) / 32) * 4;
    if (dataOffset > b.size() || (b.size() - dataOffset) / stride < size_t(height))
        return bad("BMP pixel data truncated");

    std::vector<uint8_t> px;
    try {
        px.resize(size_t(width) * 4 * size_t(height));
    } catch (const std::bad_alloc&) {
        return fnd::Error::make(kGraphicsErrorDomain, OutOfMemoryError, "BMP: out of memory");
    }
    bool anyAlpha = false;
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = &b[dataOffset + size_t(topDown ? y : height - 1 - y) * stride];
        uint8_t* out = &px[size_t(y) * size_t(width) * 4];
        for (int64_t x = 0; x < width; ++x, out += 4) {
            uint8_t r, g, bl, a = 255;
            if (bpp <= 8) {
                const size_t bit = size_t(x) * bpp;
                const unsigned index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                const auto& c = index < palette.size() ? palette[index] : std::array<uint8_t, 3>{0, 0, 0};
                r = c[0], g = c[1], bl = c[2];
            } else if (bpp == 24) {
                const uint8_t* p = row + size_t(x) * 3;
                r = p[2], g = p[1], bl = p[0];
            } else {
                const uint32_t v = bpp == 16 ? le16(row + size_t(x) * 2) : le32(row + size_t(x) * 4);
                r = field(v, rMask), g = field(v, gMask), bl = field(v, bMask);
                if (aMask) {
                    a = field(v, aMask);
                    anyAlpha |= a != 0;
                }
            }
            out[0] = a, out[1] = r, out[2] = g, out[3] = bl;
        }
    }
    // Many writers leave the alpha byte zero: a file whose alpha is zero
    // everywhere is opaque. Otherwise premultiply.
    if (aMask && anyAlpha) {
        for (size_t i = 0; i < px.size(); i += 4)
            for (size_t c = 1; c < 4; ++c)
                px[i + c] = uint8_t((px[i + c] * unsigned(px[i]) + 127) / 255);
        auto bitmap = Bitmap::create(int(width), int(height), AlphaInfo::PremultipliedFirst, std::move(px));
        return bitmap ? fnd::Result<BitmapRef>(bitmap.value()) : fnd::Result<BitmapRef>(bitmap.error());
    }
    for (size_t i = 0; i < px.size(); i += 4)
        px[i] = 255;
    auto bitmap = Bitmap::create(int(width), int(height), AlphaInfo::NoneSkipFirst, std::move(px));
    return bitmap ? fnd::Result<BitmapRef>(bitmap.value()) : fnd::Result<BitmapRef>(bitmap.error());
}

// ---- GIF ---------------------------------------------------------------------

namespace {

struct GifReader {
    std::span<const uint8_t> b;
    size_t pos = 0;
    bool has(size_t n) const { return n <= b.size() - pos; }
};

// Concatenates the data sub-blocks starting at pos; false when they run past the end.
bool readSubBlocks(GifReader& r, std::vector<uint8_t>* out)
{
    while (true) {
        if (!r.has(1))
            return false;
        const size_t n = r.b[r.pos++];
        if (n == 0)
            return true;
        if (!r.has(n))
            return false;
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
        return bad("GIF header incomplete");
    int screenW = le16(&bytes[6]), screenH = le16(&bytes[8]);
    const uint8_t flags = bytes[10];
    r.pos = 13;
    std::vector<std::array<uint8_t, 3>> global;
    if (flags & 0x80) {
        const size_t n = size_t(2) << (flags & 7);
        if (!r.has(n * 3))
            return bad("GIF colour table truncated");
        for (size_t i = 0; i < n; ++i)
            global.push_back({bytes[r.pos + i * 3], bytes[r.pos + i * 3 + 1], bytes[r.pos + i * 3 + 2]});
        r.pos += n * 3;
    }
    int transparent = -1;
    while (true) {
        if (!r.has(1))
            return bad("GIF ends before its first image");
        const uint8_t block = bytes[r.pos++];
        if (block == 0x3B)
            return bad("GIF has no image");
        if (block == 0x21) {
            if (!r.has(1))
                return bad("GIF extension truncated");
            const uint8_t label = bytes[r.pos++];
            if (label == 0xF9) {
                std::vector<uint8_t> gce;
                if (!readSubBlocks(r, &gce))
                    return bad("GIF extension truncated");
                if (gce.size() >= 4 && (gce[0] & 1))
                    transparent = gce[3];
            } else if (!readSubBlocks(r, nullptr)) {
                return bad("GIF extension truncated");
            }
            continue;
        }
        if (block != 0x2C)
            return bad("GIF block of unknown type");
        if (!r.has(9))
            return bad("GIF image descriptor truncated");
        const int left = le16(&bytes[r.pos]), top = le16(&bytes[r.pos + 2]);
        const int w = le16(&bytes[r.pos + 4]), h = le16(&bytes[r.pos + 6]);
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
        std::vector<std::array<uint8_t, 3>> local;
        if (imageFlags & 0x80) {
            const size_t n = size_t(2) << (imageFlags & 7);
            if (!r.has(n * 3))
                return bad("GIF colour table truncated");
            for (size_t i = 0; i < n; ++i)
                local.push_back({bytes[r.pos + i * 3], bytes[r.pos + i * 3 + 1], bytes[r.pos + i * 3 + 2]});
            r.pos += n * 3;
        }
        const auto& table = local.empty() ? global : local;
        if (table.empty())
            return bad("GIF has no colour table");
        if (!r.has(1))
            return bad("GIF image data truncated");
        const int minCodeSize = bytes[r.pos++];
        std::vector<uint8_t> data, indices;
        if (!readSubBlocks(r, &data))
            return bad("GIF image data truncated");
        if (!lzwDecode(data, minCodeSize, size_t(w) * size_t(h), indices))
            return bad("GIF image data damaged or truncated");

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
