#include "LibraryFixture.h"

#include "services/VideoFrame.h"

#include "graphics/ImageCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <linux/videodev2.h>

namespace {

// A webcam's MJPEG frame: the JPEG without its Huffman table segments (DHT,
// marker FFC4), which the standard tables replace.
fnd::Data withoutHuffmanTables(const fnd::Data& jpeg)
{
    fnd::Data out(jpeg.begin(), jpeg.begin() + 2);
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xff && jpeg[at + 1] != 0xda) {
        size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (jpeg[at + 1] != 0xc4)
            out.insert(out.end(), jpeg.begin() + long(at), jpeg.begin() + long(at + 2 + length));
        at += 2 + length;
    }
    out.insert(out.end(), jpeg.begin() + long(at), jpeg.end());
    return out;
}

TEST(VideoFrameTest, AnMJPEGFrameWithoutHuffmanTablesDecodesAsTheWholeJPEG)
{
    // Enough detail that every table entry matters.
    std::vector<uint8_t> pixels(64 * 48 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 4 == 0 ? 255 : uint8_t((i * 37) ^ (i >> 5));
    auto bitmap = gfx::Bitmap::create(64, 48, gfx::AlphaInfo::NoneSkipFirst, pixels);
    ASSERT_TRUE(bitmap.ok());
    fnd::Data jpeg = services_test::jpegOf(**bitmap);
    fnd::Data frame = withoutHuffmanTables(jpeg);
    ASSERT_LT(frame.size(), jpeg.size()) << "the encoder wrote Huffman tables to strip";

    auto whole = gfx::decodeImage(jpeg);
    auto stripped = svc::decodeVideoFrame(V4L2_PIX_FMT_MJPEG, frame, 64, 48, 0);
    ASSERT_TRUE(whole.ok());
    ASSERT_TRUE(stripped.ok()) << stripped.error().localizedDescription();
    EXPECT_TRUE((*stripped)->samePixels(*whole->bitmap));
}

// Studio-range BT.601 of an RGB colour, rounded as a camera does.
std::array<uint8_t, 3> yuvOf(int r, int g, int b)
{
    double y = 16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255;
    double u = 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255;
    double v = 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255;
    return {uint8_t(std::lround(y)), uint8_t(std::lround(u)), uint8_t(std::lround(v))};
}

TEST(VideoFrameTest, AYUYVFrameOfKnownColoursConvertsWithinOne)
{
    const std::array<std::array<int, 3>, 8> colours = {{{0, 0, 0},
                                                        {255, 255, 255},
                                                        {200, 30, 40},
                                                        {20, 180, 60},
                                                        {30, 60, 220},
                                                        {128, 128, 128},
                                                        {250, 220, 10},
                                                        {90, 10, 160}}};
    // Each colour fills one pair of pixels (they share U and V); two rows,
    // with padding at the end of each line as drivers may add.
    const int width = int(colours.size()) * 2;
    const size_t bytesPerLine = size_t(width) * 2 + 8;
    fnd::Data frame(bytesPerLine * 2, 0xee);
    for (size_t row = 0; row < 2; ++row) {
        for (size_t i = 0; i < colours.size(); ++i) {
            auto [y, u, v] = yuvOf(colours[i][0], colours[i][1], colours[i][2]);
            uint8_t* at = frame.data() + row * bytesPerLine + i * 4;
            at[0] = y, at[1] = u, at[2] = y, at[3] = v;
        }
    }
    auto bitmap = svc::decodeVideoFrame(V4L2_PIX_FMT_YUYV, frame, width, 2, bytesPerLine);
    ASSERT_TRUE(bitmap.ok()) << bitmap.error().localizedDescription();
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* pixel = (*bitmap)->row(row) + x * 4;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(pixel[1 + c], colours[size_t(x / 2)][size_t(c)], 1) << "x " << x << " channel " << c;
        }
    }

    // A frame shorter than its lines is refused, not read past its end.
    frame.resize(frame.size() - 1);
    EXPECT_FALSE(svc::decodeVideoFrame(V4L2_PIX_FMT_YUYV, frame, width, 2, bytesPerLine).ok());
}

}  // namespace
