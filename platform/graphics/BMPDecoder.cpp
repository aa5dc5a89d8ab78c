// BMP files: the headers read and checked against each other and the file's
// length before anything is allocated, then the pixels, uncompressed or
// run-length decoded.

#include "graphics/LegacyDecoders.h"

#include <algorithm>
#include <array>
#include <bit>
#include <new>
#include <string>
#include <vector>

namespace gfx {

namespace {

using legacy::damaged;
using legacy::le16;
using legacy::le32;

// The compression field's values this reader knows.
enum BmpCompression : uint32_t {
    kUncompressed = 0,
    kRunLength8 = 1,
    kRunLength4 = 2,
    kBitFields = 3,
};

constexpr size_t kFileHeaderSize = 14;

// The info headers writers use: OS/2 1.x (12), Windows 3 (40), the 40 with
// its colour masks inside (52, 56), OS/2 2.x (64), V4 (108), V5 (124). Any
// other size leaves the palette and the masks at offsets nothing defines.
bool knownInfoHeaderSize(uint32_t size)
{
    static constexpr uint32_t kSizes[] = {12, 40, 52, 56, 64, 108, 124};
    return std::find(std::begin(kSizes), std::end(kSizes), size) != std::end(kSizes);
}

struct BmpLayout {
    int64_t width = 0, height = 0;
    bool topDown = false;
    unsigned bitsPerPixel = 0;
    uint32_t compression = kUncompressed;
    uint32_t colorsUsed = 0;
    uint32_t infoSize = 0;
    bool os2Core = false;   // the 12-byte header, whose palette entries are 3 bytes
    size_t headersEnd = 0;  // where the palette starts: after the headers and the masks that follow one
    size_t pixelDataOffset = 0;
};

std::string byteText(size_t offset) { return "byte " + std::to_string(offset); }

// The headers, read and checked: every field this reader relies on is one
// the file holds, and the pixel data starts after the headers and inside the
// file. The size is checked against the decode limit.
fnd::Result<BmpLayout> readBmpLayout(std::span<const uint8_t> b)
{
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M')
        return damaged("BMP header incomplete");
    BmpLayout layout;
    layout.pixelDataOffset = le32(&b[10]);
    const uint32_t infoSize = layout.infoSize = le32(&b[14]);
    if (!knownInfoHeaderSize(infoSize))
        return damaged("BMP header of unknown size " + std::to_string(infoSize));
    if (kFileHeaderSize + infoSize > b.size())
        return damaged("BMP header incomplete");
    layout.os2Core = infoSize == 12;
    if (layout.os2Core) {
        layout.width = le16(&b[18]);
        layout.height = le16(&b[20]);
        layout.bitsPerPixel = le16(&b[24]);
    } else {
        layout.width = int32_t(le32(&b[18]));
        layout.height = int32_t(le32(&b[22]));
        layout.bitsPerPixel = le16(&b[28]);
        layout.compression = le32(&b[30]);
        layout.colorsUsed = le32(&b[46]);
    }
    layout.topDown = layout.height < 0;
    if (layout.topDown)
        layout.height = -layout.height;
    FND_TRY(checkPixelSize(layout.width, layout.height, "BMP"));

    const unsigned bpp = layout.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return legacy::unsupported("BMP with " + std::to_string(bpp) + " bits per pixel not supported");
    // OS/2 2.x gives 3 and 4 to its own Huffman and 24-bit run-length codes.
    const bool os2Codes = infoSize == 64 && layout.compression >= kBitFields;
    if (layout.compression > kBitFields || os2Codes)
        return legacy::unsupported("BMP compression " + std::to_string(layout.compression) + " not supported");
    if (layout.compression == kRunLength8 && bpp != 8)
        return damaged("BMP RLE8 compression with " + std::to_string(bpp) + " bits per pixel (it needs 8)");
    if (layout.compression == kRunLength4 && bpp != 4)
        return damaged("BMP RLE4 compression with " + std::to_string(bpp) + " bits per pixel (it needs 4)");
    if (layout.compression == kBitFields && bpp != 16 && bpp != 32)
        return damaged("BMP bit fields need 16 or 32 bits per pixel");

    // The three masks of bit fields follow a 40-byte header; larger ones hold them.
    layout.headersEnd = kFileHeaderSize + infoSize + (layout.compression == kBitFields && infoSize == 40 ? 12 : 0);
    if (layout.pixelDataOffset < layout.headersEnd)
        return damaged("BMP pixel data offset " + std::to_string(layout.pixelDataOffset) +
                       " lies inside the headers, which end at " + byteText(layout.headersEnd));
    if (layout.pixelDataOffset > b.size())
        return damaged("BMP pixel data offset " + std::to_string(layout.pixelDataOffset) + " lies beyond the file's " +
                       std::to_string(b.size()) + " bytes");
    return layout;
}

using Palette = std::vector<std::array<uint8_t, 3>>;  // R, G, B

// The palette between the headers and the pixel data. A count the header
// gives must fit there; without one, a writer may leave out the entries no
// pixel uses, but not every entry.
fnd::Result<Palette> readPalette(std::span<const uint8_t> b, const BmpLayout& layout)
{
    const size_t entrySize = layout.os2Core ? 3 : 4;
    const size_t room = (layout.pixelDataOffset - layout.headersEnd) / entrySize;
    if (room == 0)
        return damaged("BMP palette missing: the pixel data starts at " + byteText(layout.pixelDataOffset) +
                       ", right after the headers");
    if (layout.colorsUsed > room)
        return damaged("BMP header claims " + std::to_string(layout.colorsUsed) + " palette colours, but only " +
                       std::to_string(room) + " fit before the pixel data at " + byteText(layout.pixelDataOffset));
    const size_t count =
        std::min<size_t>({layout.colorsUsed ? layout.colorsUsed : size_t(1) << layout.bitsPerPixel, room, 256});
    Palette palette;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = &b[layout.headersEnd + i * entrySize];
        palette.push_back({e[2], e[1], e[0]});
    }
    return palette;
}

// Decodes RLE8 or RLE4 data into one palette index a pixel, rows in stored
// order. A run never wraps: what passes a row's end is cut there. Pixels the
// codes skip keep index 0. Data that ends before the last row is complete is
// damaged; the end-of-bitmap code may be missing after it.
fnd::Result<std::vector<uint8_t>> decodeRunLength(std::span<const uint8_t> data, unsigned bitsPerPixel, size_t width,
                                                  size_t height)
{
    std::vector<uint8_t> indices;
    try {
        indices.assign(width * height, 0);
    } catch (const std::bad_alloc&) {
        return fnd::Error::make(kGraphicsErrorDomain, OutOfMemoryError, "BMP: out of memory");
    }
    const bool fourBits = bitsPerPixel == 4;
    size_t x = 0, y = 0, pos = 0;
    // Stores `count` pixels from the cursor, the i-th index given by `index(i)`.
    auto put = [&](size_t count, auto index) {
        const size_t shown = x < width ? std::min(count, width - x) : 0;
        uint8_t* row = &indices[y * width];
        for (size_t i = 0; i < shown; ++i)
            row[x + i] = index(i);
        x = std::min(width, x + count);
    };
    while (y < height) {
        if (data.size() - pos < 2) {
            if (y + 1 == height && x == width)
                break;
            return damaged("BMP run-length data ends before the picture is complete");
        }
        const size_t count = data[pos];
        const uint8_t value = data[pos + 1];
        pos += 2;
        if (count > 0) {  // a run of one index (RLE8) or of two alternating ones (RLE4)
            put(count, [&](size_t i) { return fourBits ? uint8_t(i % 2 ? value & 0x0F : value >> 4) : value; });
        } else if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // delta: columns to the right, rows on (up in a bottom-up picture)
            if (data.size() - pos < 2)
                return damaged("BMP run-length delta cut short");
            x = std::min(width, x + data[pos]);
            y += data[pos + 1];
            pos += 2;
        } else {  // an absolute run of `value` indices, padded to a 16-bit word
            const size_t bytes = fourBits ? (size_t(value) + 1) / 2 : value;
            if (data.size() - pos < bytes)
                return damaged("BMP run-length data ends inside an absolute run");
            const uint8_t* run = &data[pos];
            put(value,
                [&](size_t i) { return fourBits ? uint8_t(i % 2 ? run[i / 2] & 0x0F : run[i / 2] >> 4) : run[i]; });
            pos = std::min(data.size(), pos + bytes + bytes % 2);
        }
    }
    return indices;
}

// Scales a masked field to 8 bits.
uint8_t maskedField(uint32_t value, uint32_t mask)
{
    if (!mask)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const uint32_t v = (value & mask) >> shift;
    const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    return uint8_t((uint64_t(v) * 255 + max / 2) / max);
}

struct ChannelMasks {
    uint32_t r = 0, g = 0, b = 0, a = 0;
};

// The defaults of 16 and 32 bits, or the file's bit fields; alpha only from
// a Windows header that has a field for it (OS/2 2.x has other fields there).
ChannelMasks channelMasks(std::span<const uint8_t> b, const BmpLayout& layout)
{
    ChannelMasks m;
    if (layout.bitsPerPixel == 16)
        m = {0x7C00, 0x03E0, 0x001F, 0};
    else if (layout.bitsPerPixel == 32)
        m = {0xFF0000, 0xFF00, 0xFF, 0};
    if (layout.compression == kBitFields)
        m = {le32(&b[54]), le32(&b[58]), le32(&b[62]), 0};
    if ((layout.compression == kBitFields || layout.bitsPerPixel == 32) && layout.infoSize >= 56 &&
        layout.infoSize != 64)
        m.a = le32(&b[66]);
    return m;
}

const std::array<uint8_t, 3>& paletteColour(const Palette& palette, unsigned index)
{
    static constexpr std::array<uint8_t, 3> kBlack{0, 0, 0};
    return index < palette.size() ? palette[index] : kBlack;
}

fnd::Result<BitmapRef> makeBitmap(int64_t width, int64_t height, bool withAlpha, std::vector<uint8_t> pixels)
{
    auto bitmap =
        Bitmap::create(int(width), int(height), withAlpha ? AlphaInfo::PremultipliedFirst : AlphaInfo::NoneSkipFirst,
                       std::move(pixels));
    return bitmap ? fnd::Result<BitmapRef>(bitmap.value()) : fnd::Result<BitmapRef>(bitmap.error());
}

fnd::Result<std::vector<uint8_t>> pixelBuffer(int64_t width, int64_t height)
{
    try {
        return std::vector<uint8_t>(size_t(width) * 4 * size_t(height));
    } catch (const std::bad_alloc&) {
        return fnd::Error::make(kGraphicsErrorDomain, OutOfMemoryError, "BMP: out of memory");
    }
}

fnd::Result<BitmapRef> decodeRunLengthPixels(std::span<const uint8_t> b, const BmpLayout& layout,
                                             const Palette& palette)
{
    const size_t width = size_t(layout.width), height = size_t(layout.height);
    const std::vector<uint8_t> indices =
        FND_TRY(decodeRunLength(b.subspan(layout.pixelDataOffset), layout.bitsPerPixel, width, height));
    std::vector<uint8_t> px = FND_TRY(pixelBuffer(layout.width, layout.height));
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* row = &indices[(layout.topDown ? y : height - 1 - y) * width];
        uint8_t* out = &px[y * width * 4];
        for (size_t x = 0; x < width; ++x, out += 4) {
            const auto& c = paletteColour(palette, row[x]);
            out[0] = 255, out[1] = c[0], out[2] = c[1], out[3] = c[2];
        }
    }
    return makeBitmap(layout.width, layout.height, false, std::move(px));
}

fnd::Result<BitmapRef> decodeUncompressedPixels(std::span<const uint8_t> b, const BmpLayout& layout,
                                                const Palette& palette)
{
    const unsigned bpp = layout.bitsPerPixel;
    const ChannelMasks masks = channelMasks(b, layout);
    const size_t width = size_t(layout.width), height = size_t(layout.height);
    const size_t stride = ((width * bpp + 31) / 32) * 4;
    if ((b.size() - layout.pixelDataOffset) / stride < height)
        return damaged("BMP pixel data truncated");

    std::vector<uint8_t> px = FND_TRY(pixelBuffer(layout.width, layout.height));
    bool anyAlpha = false;
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* row = &b[layout.pixelDataOffset + (layout.topDown ? y : height - 1 - y) * stride];
        uint8_t* out = &px[y * width * 4];
        for (size_t x = 0; x < width; ++x, out += 4) {
            uint8_t r, g, bl, a = 255;
            if (bpp <= 8) {
                const size_t bit = x * bpp;
                const unsigned index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                const auto& c = paletteColour(palette, index);
                r = c[0], g = c[1], bl = c[2];
            } else if (bpp == 24) {
                const uint8_t* p = row + x * 3;
                r = p[2], g = p[1], bl = p[0];
            } else {
                const uint32_t v = bpp == 16 ? le16(row + x * 2) : le32(row + x * 4);
                r = maskedField(v, masks.r), g = maskedField(v, masks.g), bl = maskedField(v, masks.b);
                if (masks.a) {
                    a = maskedField(v, masks.a);
                    anyAlpha |= a != 0;
                }
            }
            out[0] = a, out[1] = r, out[2] = g, out[3] = bl;
        }
    }
    // Many writers leave the alpha byte zero: a file whose alpha is zero
    // everywhere is opaque. Otherwise premultiply.
    if (masks.a && anyAlpha) {
        for (size_t i = 0; i < px.size(); i += 4)
            for (size_t c = 1; c < 4; ++c)
                px[i + c] = uint8_t((px[i + c] * unsigned(px[i]) + 127) / 255);
        return makeBitmap(layout.width, layout.height, true, std::move(px));
    }
    for (size_t i = 0; i < px.size(); i += 4)
        px[i] = 255;
    return makeBitmap(layout.width, layout.height, false, std::move(px));
}

}  // namespace

fnd::Result<BitmapRef> decodeBMP(std::span<const uint8_t> b, bool headerOnly, int* widthOut, int* heightOut)
{
    const BmpLayout layout = FND_TRY(readBmpLayout(b));
    if (widthOut)
        *widthOut = int(layout.width);
    if (heightOut)
        *heightOut = int(layout.height);
    // A palette that lies fails the header too.
    Palette palette;
    if (layout.bitsPerPixel <= 8)
        palette = FND_TRY(readPalette(b, layout));
    if (headerOnly)
        return BitmapRef();
    if (layout.compression == kRunLength8 || layout.compression == kRunLength4)
        return decodeRunLengthPixels(b, layout, palette);
    return decodeUncompressedPixels(b, layout, palette);
}

}  // namespace gfx
