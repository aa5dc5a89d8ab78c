#include "GraphicsTestUtil.h"

#include "graphics/Bitmap.h"
#include "graphics/ImageCodec.h"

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

    // Damaged or unsupported: missing rows, run-length compression.
    EXPECT_FALSE(decodeImage(bmp(2, 4, 24, {}, rows24)));
    auto rle = decodeImage(bmp(2, 2, 8, palette, rows24, 1));
    ASSERT_FALSE(rle);
    EXPECT_EQ(rle.error().code, UnsupportedFormatError);
    EXPECT_FALSE(decodeImage(std::vector<uint8_t>{'B', 'M', 1, 2, 3}));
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

// Damaged files of every type, made by flipping, cutting and inserting bytes
// at random (fixed seed): each is decoded to a picture or refused with an
// error, never a crash or an out-of-bounds read (this suite also runs under
// AddressSanitizer).
TEST(LegacyDecoders, DamagedFilesOfEveryTypeAreRefusedSafely)
{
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
