#include "GraphicsTestUtil.h"

#include "graphics/Bitmap.h"
#include "graphics/ImageCodec.h"
#include "support/TestHome.h"

#include "foundation/FileManager.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace gfx;
using gfx_test::allPixels;
using gfx_test::pixelAt;

namespace {

void le16(std::vector<uint8_t>& v, unsigned x) { v.insert(v.end(), {uint8_t(x), uint8_t(x >> 8)}); }
void le32(std::vector<uint8_t>& v, uint32_t x)
{
    v.insert(v.end(), {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)});
}

// A BMP with a 40-byte (or larger) info header; pixel rows given as stored.
std::vector<uint8_t> bmp(int w, int h, unsigned bpp, const std::vector<uint8_t>& palette,
                         const std::vector<uint8_t>& rows, unsigned compression = 0, unsigned headerSize = 40,
                         const std::vector<uint32_t>& masks = {})
{
    std::vector<uint8_t> out{'B', 'M'};
    const uint32_t offset =
        14 + headerSize + uint32_t(palette.size()) + (compression == 3 && headerSize == 40 ? 12 : 0);
    le32(out, offset + uint32_t(rows.size()));
    le32(out, 0);
    le32(out, offset);
    le32(out, headerSize);
    le32(out, uint32_t(w));
    le32(out, uint32_t(h));
    le16(out, 1);
    le16(out, bpp);
    le32(out, compression);
    le32(out, uint32_t(rows.size()));
    le32(out, 2835), le32(out, 2835);
    le32(out, uint32_t(palette.size() / 4)), le32(out, 0);
    for (uint32_t m : masks)
        le32(out, m);
    while (out.size() < 14 + headerSize + (compression == 3 && headerSize == 40 ? 12 : 0))
        out.push_back(0);
    out.insert(out.end(), palette.begin(), palette.end());
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

// GIF LZW, as an encoder writes it (clearing when the table is full).
std::vector<uint8_t> lzw(const std::vector<uint8_t>& indices, int minCodeSize)
{
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    int count = 0;
    int codeSize = minCodeSize + 1;
    auto emit = [&](int code) {
        bits |= uint32_t(code) << count;
        count += codeSize;
        while (count >= 8) {
            bytes.push_back(uint8_t(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    const int clear = 1 << minCodeSize;
    int next = clear + 2;
    std::map<std::pair<int, int>, int> table;
    emit(clear);
    int prefix = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        const int k = indices[i];
        if (auto it = table.find({prefix, k}); it != table.end()) {
            prefix = it->second;
            continue;
        }
        emit(prefix);
        if (next < 4096) {
            table[{prefix, k}] = next++;
            // The decoder adds its entries one code later, so it widens one code later too.
            if (next == (1 << codeSize) + 1 && codeSize < 12)
                ++codeSize;
        } else {
            emit(clear);
            table.clear();
            next = clear + 2;
            codeSize = minCodeSize + 1;
        }
        prefix = k;
    }
    emit(prefix);
    emit(clear + 1);
    if (count > 0)
        bytes.push_back(uint8_t(bits));
    return bytes;
}

std::vector<uint8_t> gif(int w, int h, const std::vector<uint8_t>& rgbTable, const std::vector<uint8_t>& indices,
                         bool interlaced, int transparent = -1)
{
    int bitsPerIndex = 1;
    while ((3u << bitsPerIndex) < rgbTable.size())
        ++bitsPerIndex;
    std::vector<uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
    le16(out, unsigned(w));
    le16(out, unsigned(h));
    out.push_back(uint8_t(0x80 | (bitsPerIndex - 1)));
    out.push_back(0), out.push_back(0);
    std::vector<uint8_t> table = rgbTable;
    table.resize(size_t(3) << bitsPerIndex, 0);
    out.insert(out.end(), table.begin(), table.end());
    if (transparent >= 0)
        out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, uint8_t(transparent), 0});
    out.insert(out.end(), {0x2C, 0, 0, 0, 0});
    le16(out, unsigned(w));
    le16(out, unsigned(h));
    out.push_back(interlaced ? 0x40 : 0);
    // Rows in stored order.
    std::vector<uint8_t> stored;
    std::vector<int> order;
    if (interlaced) {
        for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < h; y += step)
                order.push_back(y);
    } else {
        for (int y = 0; y < h; ++y)
            order.push_back(y);
    }
    for (int y : order)
        stored.insert(stored.end(), indices.begin() + y * w, indices.begin() + (y + 1) * w);
    const int minCodeSize = std::max(2, bitsPerIndex);
    out.push_back(uint8_t(minCodeSize));
    const std::vector<uint8_t> data = lzw(stored, minCodeSize);
    for (size_t i = 0; i < data.size(); i += 255) {
        const size_t n = std::min<size_t>(255, data.size() - i);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + long(i), data.begin() + long(i + n));
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

// A palette of 16 colours told apart by every channel, as stored (B, G, R, 0);
// colour 0 is no black, so a pixel left at index 0 shows.
std::vector<uint8_t> sixteenColours()
{
    std::vector<uint8_t> palette;
    for (unsigned i = 0; i < 16; ++i)
        palette.insert(palette.end(), {uint8_t(7 * i + 3), uint8_t(255 - 16 * i), uint8_t(16 * i + 1), 0});
    return palette;
}

uint32_t paletteArgb(const std::vector<uint8_t>& palette, unsigned index)
{
    const uint8_t* e = &palette[size_t(index) * 4];
    return 0xFF000000u | uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
}

// The uncompressed pixel rows of palette indices (given in the file's order),
// each padded to 4 bytes, 4 or 8 bits an index.
std::vector<uint8_t> packedIndexRows(int width, unsigned bpp, const std::vector<std::vector<uint8_t>>& rows)
{
    const size_t stride = ((size_t(width) * bpp + 31) / 32) * 4;
    std::vector<uint8_t> out;
    for (const auto& row : rows) {
        std::vector<uint8_t> bytes(stride, 0);
        for (size_t x = 0; x < row.size(); ++x)
            bytes[x * bpp / 8] |= uint8_t(bpp == 8 ? row[x] : row[x] << (x % 2 ? 0 : 4));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

void putLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

}  // namespace

TEST(LegacyDecoders, BmpLayouts)
{
    // 24-bit, bottom-up, rows padded to 4 bytes: 2 x 2.
    const std::vector<uint8_t> rows24 = {
        0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0, 0,  // bottom row: blue, green (B, G, R order)
        0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0,  // top row: red, white
    };
    auto d24 = decodeImage(bmp(2, 2, 24, {}, rows24));
    ASSERT_TRUE(d24) << d24.error().localizedDescription();
    EXPECT_EQ(d24->type, ImageType::BMP);
    EXPECT_EQ(allPixels(*d24->bitmap), (std::vector<uint32_t>{0xFFFF0000, 0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00}));
    EXPECT_TRUE(d24->bitmap->isOpaque());

    // 8-bit palette, top-down (negative height), 3 x 1 with padding.
    const std::vector<uint8_t> palette = {0, 0, 0, 0, 0x40, 0x80, 0xC0, 0};
    auto d8 = decodeImage(bmp(3, -1, 8, palette, {1, 0, 1, 0}));
    ASSERT_TRUE(d8) << d8.error().localizedDescription();
    EXPECT_EQ(allPixels(*d8->bitmap), (std::vector<uint32_t>{0xFFC08040, 0xFF000000, 0xFFC08040}));

    // 32-bit with bit fields and alpha (V4 header): premultiplied on decode.
    const std::vector<uint8_t> rows32 = {0x00, 0x00, 0xFF, 0x80};  // red at half alpha (B, G, R, A)
    auto d32 = decodeImage(bmp(1, 1, 32, {}, rows32, 3, 108, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}));
    ASSERT_TRUE(d32) << d32.error().localizedDescription();
    EXPECT_EQ(pixelAt(*d32->bitmap, 0, 0), 0x80800000u);

    // Damaged or unsupported: missing rows, JPEG inside a BMP.
    EXPECT_FALSE(decodeImage(bmp(2, 4, 24, {}, rows24)));
    auto embedded = decodeImage(bmp(2, 2, 24, {}, rows24, 4));
    ASSERT_FALSE(embedded);
    EXPECT_EQ(embedded.error().code, UnsupportedFormatError);
    EXPECT_FALSE(decodeImage(std::vector<uint8_t>{'B', 'M', 1, 2, 3}));
}

// Run-length files decode to what their uncompressed twins (the same palette
// indices stored plainly) decode to. Each stream is written by hand from the
// format: a code pair (n, i) is n pixels of index i (of two alternating
// 4-bit indices in RLE4), (0, 0) ends a line, (0, 1) the bitmap, (0, 2, dx,
// dy) moves right and up, (0, n >= 3) gives n indices that follow, padded to
// a 16-bit word. The rows are given in the file's order (the bottom row
// first unless the height is negative); pixels the codes skip are index 0.
TEST(LegacyDecoders, RunLengthBmpsEqualTheirUncompressedTwins)
{
    struct Case {
        const char* name;
        int width, height;
        unsigned bpp;
        std::vector<uint8_t> codes;
        std::vector<std::vector<uint8_t>> rows;
    };
    const Case cases[] = {
        {"RLE8 runs, end of line, end of bitmap",
         4,
         2,
         8,
         {0x03, 0x05, 0x01, 0x07, 0x00, 0x00, 0x02, 0x01, 0x02, 0x02, 0x00, 0x01},
         {{5, 5, 5, 7}, {1, 1, 2, 2}}},
        {"RLE8 absolute runs, the odd one padded to a word (pad byte 0xEE)",
         7,
         2,
         8,
         {0x00, 0x03, 0x01, 0x02, 0x03, 0xEE, 0x02, 0x09, 0x02, 0x0A, 0x00, 0x00,  //
          0x00, 0x04, 0x0B, 0x0C, 0x0D, 0x0E, 0x03, 0x0F, 0x00, 0x01},
         {{1, 2, 3, 9, 9, 10, 10}, {11, 12, 13, 14, 15, 15, 15}}},
        {"RLE8 delta over the rest of a row and the start of the next",
         4,
         3,
         8,
         {0x01, 0x04, 0x00, 0x02, 0x02, 0x01, 0x01, 0x06, 0x00, 0x00, 0x04, 0x08, 0x00, 0x01},
         {{4, 0, 0, 0}, {0, 0, 0, 6}, {8, 8, 8, 8}}},
        {"RLE8 early end of line, then end of bitmap before the last rows",
         3,
         3,
         8,
         {0x01, 0x05, 0x00, 0x00, 0x00, 0x01},
         {{5, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"RLE8 top-down",
         4,
         -2,
         8,
         {0x03, 0x05, 0x01, 0x07, 0x00, 0x00, 0x02, 0x01, 0x02, 0x02, 0x00, 0x01},
         {{5, 5, 5, 7}, {1, 1, 2, 2}}},
        {"RLE8 a run past the row's end is cut; no end of bitmap after the last row",
         3,
         2,
         8,
         {0x05, 0x01, 0x00, 0x00, 0x02, 0x02, 0x01, 0x03},
         {{1, 1, 1}, {2, 2, 3}}},
        {"RLE4 absolute runs of 5 (padded, pad byte 0xEE) and 3 indices, alternating runs",
         7,
         3,
         4,
         {0x00, 0x05, 0x78, 0x9A, 0xBF, 0xEE, 0x02, 0x66, 0x00, 0x00,  //
          0x00, 0x03, 0x34, 0x50, 0x04, 0x12, 0x00, 0x00,              //
          0x07, 0xCD, 0x00, 0x01},
         {{7, 8, 9, 10, 11, 6, 6}, {3, 4, 5, 1, 2, 1, 2}, {12, 13, 12, 13, 12, 13, 12}}},
        {"RLE4 delta, then data that ends with the last row",
         4,
         2,
         4,
         {0x02, 0x12, 0x00, 0x02, 0x01, 0x01, 0x01, 0x40},
         {{1, 2, 0, 0}, {0, 0, 0, 4}}},
    };
    const std::vector<uint8_t> palette = sixteenColours();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rle = decodeImage(bmp(c.width, c.height, c.bpp, palette, c.codes, c.bpp == 8 ? 1 : 2));
        ASSERT_TRUE(rle) << rle.error().localizedDescription();
        auto twin = decodeImage(bmp(c.width, c.height, c.bpp, palette, packedIndexRows(c.width, c.bpp, c.rows)));
        ASSERT_TRUE(twin) << twin.error().localizedDescription();
        std::vector<uint32_t> expected;  // top row first
        const size_t height = c.rows.size();
        for (size_t y = 0; y < height; ++y)
            for (uint8_t index : c.rows[c.height < 0 ? y : height - 1 - y])
                expected.push_back(paletteArgb(palette, index));
        EXPECT_EQ(allPixels(*rle->bitmap), expected);
        EXPECT_EQ(allPixels(*twin->bitmap), expected);
        EXPECT_TRUE(rle->bitmap->isOpaque());
    }
}

// A header that lies is refused from the header alone (readImageInfo too),
// with one line that names the fault; run-length data that is cut short is
// refused when the pixels are decoded.
TEST(LegacyDecoders, BmpsWhoseHeadersLieAreRefusedNamingTheFault)
{
    const std::vector<uint8_t> palette = sixteenColours();
    const std::vector<uint8_t> rows = packedIndexRows(2, 8, {{1, 2}, {3, 4}});
    const std::vector<uint8_t> good = bmp(2, 2, 8, palette, rows);  // pixel data at byte 14 + 40 + 64 = 118
    ASSERT_TRUE(decodeImage(good));
    auto changed = [&](auto change) {
        std::vector<uint8_t> bytes = good;
        change(bytes);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string fault;
    };
    const Case lies[] = {
        {"pixel data inside the file header", changed([](auto& b) { putLe32(b, 10, 10); }),
         "BMP pixel data offset 10 lies inside the headers, which end at byte 54"},
        {"pixel data inside the info header", changed([](auto& b) { putLe32(b, 10, 30); }),
         "BMP pixel data offset 30 lies inside the headers"},
        {"pixel data inside the bit fields' masks", changed([](auto& b) {
             b = bmp(1, 1, 32, {}, {0, 0, 0xFF, 0}, 3, 40, {0xFF0000, 0xFF00, 0xFF});
             putLe32(b, 10, 54);
         }),
         "BMP pixel data offset 54 lies inside the headers, which end at byte 66"},
        {"pixel data beyond the file", changed([](auto& b) { putLe32(b, 10, 5000); }),
         "BMP pixel data offset 5000 lies beyond the file's 126 bytes"},
        {"an 8-bit picture without a palette", bmp(2, 2, 8, {}, rows),
         "BMP palette missing: the pixel data starts at byte 54, right after the headers"},
        {"a header of 41 bytes", changed([](auto& b) {
             b.insert(b.begin() + 54, 0);
             putLe32(b, 14, 41);
             putLe32(b, 10, 119);
         }),
         "BMP header of unknown size 41"},
        {"a colour count beyond the file", changed([](auto& b) { putLe32(b, 46, 1000000); }),
         "BMP header claims 1000000 palette colours, but only 16 fit before the pixel data at byte 118"},
        {"RLE8 of 4-bit indices", bmp(2, 2, 4, palette, {0x02, 0x11, 0x00, 0x01}, 1),
         "BMP RLE8 compression with 4 bits per pixel (it needs 8)"},
    };
    for (const Case& c : lies) {
        SCOPED_TRACE(c.name);
        const auto decoded = decodeImage(c.bytes);
        const auto header = readImageInfo(c.bytes);
        ASSERT_FALSE(decoded);
        ASSERT_FALSE(header);
        for (const fnd::Error& refusal : {decoded.error(), header.error()}) {
            EXPECT_EQ(refusal.code, DecodeError);
            EXPECT_NE(refusal.localizedDescription().find(c.fault), std::string::npos)
                << refusal.localizedDescription();
            EXPECT_EQ(refusal.localizedDescription().find('\n'), std::string::npos);
        }
    }

    // The file's path comes first in the one line a file's refusal gives.
    const std::string path = testing_support::makeTempFolder() + "/lying.bmp";
    ASSERT_TRUE(fnd::FileManager::writeFile(path, lies[4].bytes));
    auto fromFile = decodeImageFile(path);
    ASSERT_FALSE(fromFile);
    EXPECT_EQ(fromFile.error().localizedDescription(), path + ": " + lies[4].fault);

    const Case cutShort[] = {
        {"RLE8 data that ends inside the picture", bmp(4, 2, 8, palette, {0x04, 0x01, 0x00, 0x00, 0x02, 0x02}, 1),
         "BMP run-length data ends before the picture is complete"},
        {"RLE8 absolute run cut", bmp(4, 1, 8, palette, {0x00, 0x04, 0x01, 0x02}, 1),
         "BMP run-length data ends inside an absolute run"},
        {"RLE4 delta cut", bmp(4, 2, 4, palette, {0x00, 0x02, 0x01}, 2), "BMP run-length delta cut short"},
    };
    for (const Case& c : cutShort) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(readImageInfo(c.bytes)) << "the header is sound";
        auto refusal = decodeImage(c.bytes);
        ASSERT_FALSE(refusal);
        EXPECT_EQ(refusal.error().localizedDescription(), c.fault);
    }
}

TEST(LegacyDecoders, GifFramesDecodeExactly)
{
    // The smallest transparent GIF in common use: 1 x 1, colour 0 transparent.
    const std::vector<uint8_t> pixel = {'G',  'I', 'F', '8', '9',  'a',  1, 0, 1, 0,    0x80, 0, 0,    0xFF, 0xFF,
                                        0xFF, 0,   0,   0,   0x21, 0xF9, 4, 1, 0, 0,    0,    0, 0x2C, 0,    0,
                                        0,    0,   1,   0,   1,    0,    0, 2, 2, 0x44, 0x01, 0, 0x3B};
    auto one = decodeImage(pixel);
    ASSERT_TRUE(one) << one.error().localizedDescription();
    EXPECT_EQ(one->type, ImageType::GIF);
    EXPECT_EQ(pixelAt(*one->bitmap, 0, 0), 0u);
    EXPECT_FALSE(one->bitmap->isOpaque());

    // Random 4-colour pictures large enough to fill the code table (and clear
    // it), plain and interlaced.
    const std::vector<uint8_t> colours = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const uint32_t argb[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    std::mt19937 random(7);
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced);
        const int w = 211, h = 157;
        std::vector<uint8_t> indices(size_t(w * h));
        for (auto& i : indices)
            i = uint8_t(random() % 4);
        auto decoded = decodeImage(gif(w, h, colours, indices, interlaced));
        ASSERT_TRUE(decoded) << decoded.error().localizedDescription();
        ASSERT_EQ(decoded->bitmap->width(), w);
        std::vector<uint32_t> expected;
        for (uint8_t i : indices)
            expected.push_back(argb[i]);
        EXPECT_EQ(allPixels(*decoded->bitmap), expected);
        EXPECT_TRUE(decoded->bitmap->isOpaque());

        // Cut short: a clear error, not a partial picture.
        auto bytes = gif(w, h, colours, indices, interlaced);
        bytes.resize(bytes.size() / 2);
        EXPECT_FALSE(decodeImage(bytes));
    }
    // A transparent index makes the image carry alpha.
    auto withHole = decodeImage(gif(2, 1, colours, {0, 3}, false, 3)).value();
    EXPECT_EQ(allPixels(*withHole.bitmap), (std::vector<uint32_t>{0xFFFF0000, 0}));
}

// A frame whose data is whole shows although the file ends without the
// data's block terminator and the trailer, as other readers show it; a file
// that ends inside the data is refused, whether it ends inside a sub-block or
// between two of them.
TEST(LegacyDecoders, GifMissingItsLastTerminatorAndTrailerShowsItsWholeFrame)
{
    const std::vector<uint8_t> colours = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    std::mt19937 random(5);
    const int w = 60, h = 40;
    std::vector<uint8_t> indices(size_t(w * h));
    for (auto& i : indices)
        i = uint8_t(random() % 4);
    const std::vector<uint8_t> whole = gif(w, h, colours, indices, false);
    const std::vector<uint32_t> expected = allPixels(*decodeImage(whole).value().bitmap);
    for (size_t missing : {1, 2}) {
        SCOPED_TRACE(missing == 1 ? "no trailer" : "no block terminator, no trailer");
        const std::vector<uint8_t> bytes(whole.begin(), whole.end() - long(missing));
        auto decoded = decodeImage(bytes);
        ASSERT_TRUE(decoded) << decoded.error().localizedDescription();
        EXPECT_EQ(allPixels(*decoded->bitmap), expected);
    }

    // The first data sub-block's length: after the 13-byte screen, the
    // 4-colour table, the 10-byte image descriptor and the code size.
    const size_t firstBlock = 13 + 12 + 10 + 1;
    ASSERT_EQ(whole[firstBlock], 255) << "the data spans several sub-blocks";
    const std::vector<uint8_t> betweenBlocks(whole.begin(), whole.begin() + long(firstBlock + 1 + 255));
    const std::vector<uint8_t> insideBlock(whole.begin(), whole.begin() + long(firstBlock + 100));
    auto refusedBetween = decodeImage(betweenBlocks);
    ASSERT_FALSE(refusedBetween);
    EXPECT_EQ(refusedBetween.error().localizedDescription(), "GIF image data damaged or truncated");
    auto refusedInside = decodeImage(insideBlock);
    ASSERT_FALSE(refusedInside);
    EXPECT_EQ(refusedInside.error().localizedDescription(), "GIF image data truncated");
}

// Damaged files of every type, made by flipping, cutting and inserting bytes
// at random (fixed seed): each is decoded to a picture or refused with an
// error, never a crash or an out-of-bounds read (this suite also runs under
// AddressSanitizer). A flipped size may claim a large picture that a few
// run-length codes cover whole; the limit is lowered so that such a picture
// costs little, and every size above it is still refused from the header.
TEST(LegacyDecoders, DamagedFilesOfEveryTypeAreRefusedSafely)
{
    struct PixelLimit {
        PixelLimit() { setMaxPixelCount(200'000); }
        ~PixelLimit() { setMaxPixelCount(kMaxPixelCount); }
    } smallPictures;
    std::vector<uint8_t> indices(40 * 30);
    std::mt19937 random(11);
    for (auto& i : indices)
        i = uint8_t(random() % 4);
    std::vector<uint8_t> rgb(40 * 30 * 3);
    for (auto& b : rgb)
        b = uint8_t(random());
    std::vector<uint8_t> pixels;
    for (size_t i = 0; i < rgb.size(); i += 3)
        pixels.insert(pixels.end(), {255, rgb[i], rgb[i + 1], rgb[i + 2]});
    BitmapRef photo = Bitmap::create(40, 30, AlphaInfo::NoneSkipFirst, pixels).value();
    const std::vector<std::vector<uint8_t>> originals = {
        encodeJPEG(*photo, 0.8f).value(),
        encodePNG(*photo).value(),
        gif(40, 30, {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9}, indices, true, 2),
        bmp(2, 2, 24, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}),
        bmp(6, 3, 8, sixteenColours(), {0x02, 0x01, 0x00, 0x03, 0x04, 0x05, 0x06, 0x00, 0x01, 0x07, 0x00,
                                        0x00, 0x00, 0x02, 0x01, 0x01, 0x03, 0x0F, 0x00, 0x00, 0x00, 0x01},
            1),
    };
    int refused = 0, decoded = 0;
    for (const auto& original : originals) {
        for (int round = 0; round < 150; ++round) {
            std::vector<uint8_t> bytes = original;
            switch (round % 3) {
            case 0:  // flip a few bytes (the header often among them)
                for (int k = 0; k < 1 + int(random() % 4); ++k)
                    bytes[random() % std::min<size_t>(bytes.size(), round % 2 ? 64 : bytes.size())] ^=
                        uint8_t(1 + random() % 255);
                break;
            case 1:  // cut
                bytes.resize(random() % bytes.size());
                break;
            case 2:  // insert junk
                bytes.insert(bytes.begin() + long(random() % bytes.size()), 1 + random() % 40, uint8_t(random()));
                break;
            }
            auto result = decodeImage(bytes);
            if (result) {
                ++decoded;
                EXPECT_GT(result->bitmap->width(), 0);
            } else {
                ++refused;
                EXPECT_FALSE(result.error().localizedDescription().empty());
            }
            (void)decodeThumbnail(bytes, 16);
            (void)readImageInfo(bytes);
        }
    }
    EXPECT_GT(refused, 100);
    EXPECT_GT(decoded, 0);  // flips inside pixel data still give pictures
}
