// A JPEG decoded at a reduced scale for a picture that is worked on smaller
// than it is stored: the smallest scale that still covers the target, the
// same picture as a whole decode shrunk to that size, orientation reported.

#include "GraphicsTestUtil.h"

#include "graphics/ImageCodec.h"
#include "graphics/Resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace gfx;

namespace {

// A photograph-like test picture: smooth colour ramps with broad waves and a
// fine ripple, opaque.
BitmapRef scene(int w, int h)
{
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            const double wave = std::sin(x * 0.05) * std::cos(y * 0.04);
            const double ripple = std::sin((x + 2 * y) * 0.3);
            p[0] = 255;
            p[1] = uint8_t(std::clamp(40 + 170.0 * x / w + 30 * wave, 0.0, 255.0));
            p[2] = uint8_t(std::clamp(60 + 150.0 * y / h + 20 * ripple, 0.0, 255.0));
            p[3] = uint8_t(std::clamp(128 + 90 * wave + 10 * ripple, 0.0, 255.0));
        }
    return Bitmap::create(w, h, AlphaInfo::NoneSkipFirst, std::move(px)).value();
}

// The bytes of a JPEG with an EXIF block holding `orientation` after SOI.
std::vector<uint8_t> withExifOrientation(const fnd::Data& jpeg, uint8_t orientation)
{
    const std::vector<uint8_t> app1 = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x',         'i', 'f', 0,    0,    'M', 'M',
                                       0,    42,   0,    0,    0,   8,           0,   1,   0x01, 0x12, 0,   3,
                                       0,    0,    0,    1,    0,   orientation, 0,   0,   0,    0,    0,   0};
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), app1.begin(), app1.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

struct Difference {
    double mean = 0;
    int worst = 0;
};

// Per colour channel, over every pixel.
Difference difference(const Bitmap& a, const Bitmap& b)
{
    Difference d;
    long total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 4; ++x) {
            if (x % 4 == 0)
                continue;  // alpha, 255 in both
            const int delta = std::abs(int(a.row(y)[x]) - int(b.row(y)[x]));
            total += delta;
            d.worst = std::max(d.worst, delta);
        }
    d.mean = double(total) / (double(a.width()) * a.height() * 3);
    return d;
}

}  // namespace

TEST(ReducedDecode, CoversTheTargetAtTheSmallestScaleAndMatchesAWholeDecodeShrunk)
{
    struct Case {
        int width, height, target;
        int decodedWidth, decodedHeight;  // at the chosen scaling factor, sides rounded up
    };
    const Case cases[] = {
        {800, 600, 300, 300, 225},   // 3/8 exactly reaches it
        {800, 600, 301, 400, 300},   // one more pixel needs 1/2
        {801, 601, 100, 101, 76},    // odd sides round up: 1/8
        {999, 333, 700, 750, 250},   // 6/8
        {333, 999, 500, 167, 500},   // portrait: the longer side counts; 4/8
        {1410, 793, 512, 529, 298},  // an 18-megapixel photo's proportions: 3/8
        {640, 480, 640, 640, 480},   // no smaller scale covers it: whole
        {640, 480, 5000, 640, 480},  // never enlarged
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << " x " << k.height << " for " << k.target);
        const BitmapRef source = scene(k.width, k.height);
        const fnd::Data jpeg = encodeJPEG(*source, 0.92f).value();
        const auto reduced = decodeImageCovering(jpeg, k.target);
        ASSERT_TRUE(reduced) << reduced.error().localizedDescription();
        EXPECT_EQ(reduced->type, ImageType::JPEG);
        EXPECT_EQ(reduced->orientation, Orientation::Up);
        ASSERT_EQ(reduced->bitmap->width(), k.decodedWidth);
        ASSERT_EQ(reduced->bitmap->height(), k.decodedHeight);
        EXPECT_TRUE(reduced->bitmap->isOpaque());

        // Shrunk to the target, it is the picture a whole decode shrunk to the
        // same size shows: within the decoder's rounding and the sub-pixel
        // shift of a side rounded up (a swapped channel, a wrong scale or a
        // turn differ by tens of levels).
        const double k2 = std::min(1.0, double(k.target) / std::max(k.width, k.height));
        const int tw = std::max(1, int(std::lround(k.width * k2)));
        const int th = std::max(1, int(std::lround(k.height * k2)));
        const BitmapRef fromReduced = resampleArea(*reduced->bitmap, tw, th);
        const BitmapRef fromWhole = resampleArea(*decodeImage(jpeg).value().bitmap, tw, th);
        ASSERT_TRUE(fromReduced && fromWhole);
        const Difference d = difference(*fromReduced, *fromWhole);
        EXPECT_LE(d.mean, 6.0);
        EXPECT_LE(d.worst, 64);
    }

    // A picture smaller than one block at the smallest scale still decodes.
    const auto tiny = decodeImageCovering(encodeJPEG(*scene(17, 9), 0.9f).value(), 2);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->bitmap->width(), 3);
    EXPECT_EQ(tiny->bitmap->height(), 2);
}

TEST(ReducedDecode, ReportsTheOrientationAndKeepsTheBitmapAsStored)
{
    const fnd::Data plain = encodeJPEG(*scene(160, 80), 0.9f).value();
    struct Case {
        uint8_t exif;
        Orientation orientation;
    };
    for (const Case& k : {Case{1, Orientation::Up}, Case{3, Orientation::Down}, Case{6, Orientation::Right},
                          Case{8, Orientation::Left}, Case{5, Orientation::LeftMirrored}}) {
        SCOPED_TRACE(int(k.exif));
        const auto reduced = decodeImageCovering(withExifOrientation(plain, k.exif), 40);
        ASSERT_TRUE(reduced);
        EXPECT_EQ(reduced->orientation, k.orientation);
        // Not turned: the stored 160 x 80 at 1/4.
        EXPECT_EQ(reduced->bitmap->width(), 40);
        EXPECT_EQ(reduced->bitmap->height(), 20);
    }
}

TEST(ReducedDecode, OtherTypesDecodeWholeAndBadInputFails)
{
    const auto png = decodeImageCovering(encodePNG(*scene(300, 100)).value(), 50);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->type, ImageType::PNG);
    EXPECT_EQ(png->bitmap->width(), 300);

    const fnd::Data jpeg = encodeJPEG(*scene(64, 64), 0.9f).value();
    const auto zero = decodeImageCovering(jpeg, 0);
    ASSERT_FALSE(zero);
    EXPECT_EQ(zero.error().code, InvalidSizeError);

    // Damage is an error at a reduced scale too, never a partly grey picture.
    const fnd::Data truncated(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
    const auto cut = decodeImageCovering(truncated, 8);
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().code, DecodeError);
    EXPECT_NE(cut.error().localizedDescription().find("JPEG"), std::string::npos) << cut.error().localizedDescription();
}
