#include "ImageEditorViewController/FilterPreviewMaskBlend.h"

#include "graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

// An opaque image whose pixel (x, y) has the colour `colour(x, y)` as R, G, B.
using Colour = std::function<std::array<uint8_t, 3>(int x, int y)>;
gfx::ImageRef makeImage(int w, int h, const Colour& colour)
{
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto c = colour(x, y);
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    return gfx::Image::make(*gfx::Bitmap::create(w, h, gfx::AlphaInfo::PremultipliedLast, std::move(px)));
}

gfx::ImageRef greyMask(int w, int h, const std::function<uint8_t(int x, int y)>& level)
{
    return makeImage(w, h, [&](int x, int y) {
        const uint8_t v = level(x, y);
        return std::array<uint8_t, 3>{v, v, v};
    });
}

// R, G, B, A of a pixel of an image (any layout).
std::array<int, 4> rgba(const gfx::Image& image, int x, int y)
{
    const gfx::Bitmap& bm = *image.bitmap();
    const uint8_t* p = bm.row(y) + size_t(x) * 4;
    if (gfx::alphaFirst(bm.alphaInfo()))
        return {p[1], p[2], p[3], p[0]};
    return {p[0], p[1], p[2], p[3]};
}

const Colour kColourfulA = [](int x, int y) {
    return std::array<uint8_t, 3>{uint8_t(10 + 40 * x), uint8_t(200 - 30 * y), uint8_t(7 * x * y + 3)};
};
const Colour kColourfulB = [](int x, int y) {
    return std::array<uint8_t, 3>{uint8_t(250 - 20 * y), uint8_t(5 + 11 * x), uint8_t(128)};
};

TEST(MaskBlend, AWhiteMaskKeepsOneImageAndABlackMaskTheOtherReversedSwapsThem)
{
    const gfx::ImageRef a = makeImage(4, 4, kColourfulA), b = makeImage(4, 4, kColourfulB);
    for (const auto& [level, reversed, expectA] : {std::tuple{255, false, true}, std::tuple{255, true, false},
                                                   std::tuple{0, false, false}, std::tuple{0, true, true}}) {
        SCOPED_TRACE(testing::Message() << "mask " << level << (reversed ? " reversed" : ""));
        const gfx::ImageRef out = imageFromSoftwareRenderResult(
            a, b, greyMask(4, 4, [level = level](int, int) { return uint8_t(level); }), reversed);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->pixelWidth(), 4);
        ASSERT_EQ(out->pixelHeight(), 4);
        const gfx::Image& expected = expectA ? *a : *b;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(rgba(*out, x, y), rgba(expected, x, y)) << x << "," << y;
    }
}

TEST(MaskBlend, TheSamplerInterpolatesTheRedBytesAndExtrapolatesPastTheLastSample)
{
    // Red 0, 100 on the top row, 200, 255 below; the other bytes must not count.
    const std::vector<uint8_t> mask = {0, 9, 9, 9, 100, 9, 9, 9, 200, 9, 9, 9, 255, 9, 9, 9};
    struct Case {
        float fx, fy, expected;
    };
    for (const Case& c : {
             Case{0, 0, 0},
             Case{0.25f, 0.25f, 0.25f * 0 + 0.25f * 100 + 0.25f * 200 + 0.25f * 255},  // the middle: 138.75
             Case{0.25f, 0, 50},
             Case{0, 0.25f, 100},
             // Past the last column the window steps back: tx = 1.5 from column 0.
             Case{0.75f, 0, -0.5f * 0 + 1.5f * 100},
             Case{0.5f, 0.75f, -0.5f * 100 + 1.5f * 255},
         }) {
        SCOPED_TRACE(testing::Message() << c.fx << ", " << c.fy);
        EXPECT_NEAR(mask_get_pixel_bilinar2(mask.data(), 2, 2, c.fx, c.fy), c.expected, 1e-3);
    }
}

TEST(MaskBlend, AMaskHalfTheImagesWidthExtrapolatesItsLastColumnAndTheChannelsDoNotWrap)
{
    // Columns 0, 60, 120, 180: the image's last column (x = 7 of 8) lies at
    // 3.5 mask pixels, past the last sample: -0.5 * 120 + 1.5 * 180 = 210.
    const std::vector<uint8_t> levels = {0, 60, 120, 180};
    const gfx::ImageRef mask = greyMask(4, 1, [&](int x, int) { return levels[size_t(x)]; });
    const gfx::ImageRef a = makeImage(8, 2, [](int, int) { return std::array<uint8_t, 3>{200, 100, 0}; });
    const gfx::ImageRef b = makeImage(8, 2, [](int, int) { return std::array<uint8_t, 3>{0, 50, 255}; });
    const gfx::ImageRef out = imageFromSoftwareRenderResult(a, b, mask, false);
    ASSERT_NE(out, nullptr);
    const float m = 210.0f / 255;
    const std::array<int, 4> expected = {int(m * 200), int(m * 100 + (1 - m) * 50), int((1 - m) * 255), 255};
    EXPECT_EQ(rgba(*out, 7, 0), expected);

    // A steeper edge extrapolates above white: the channel saturates rather
    // than wrapping round to a dark value.
    const gfx::ImageRef edge = greyMask(4, 1, [](int x, int) { return uint8_t(x == 3 ? 255 : 0); });
    const gfx::ImageRef bright = imageFromSoftwareRenderResult(a, b, edge, false);
    ASSERT_NE(bright, nullptr);
    EXPECT_EQ(rgba(*bright, 7, 0)[0], 255);  // 1.5 * 200
    EXPECT_EQ(rgba(*bright, 7, 0)[2], 0);    // 1.5 * 0 - 0.5 * 255
}

TEST(MaskBlend, OnePixelMasksAreReadInsideTheirBuffers)
{
    // Exactly sized heap buffers: AddressSanitizer sees any read outside.
    struct Size {
        int w, h;
    };
    for (const Size s : {Size{1, 1}, Size{1, 5}, Size{5, 1}}) {
        SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
        std::vector<uint8_t> buffer(size_t(s.w) * size_t(s.h) * 4);
        for (size_t i = 0; i < buffer.size(); i += 4)
            buffer[i] = uint8_t(40 + 10 * (i / 4));
        for (float f : {0.0f, 0.3f, 0.99f, 1.0f, 7.0f, -3.0f})
            for (float g : {0.0f, 0.5f, 1.0f}) {
                const float v = mask_get_pixel_bilinar2(buffer.data(), s.w, s.h, f, g);
                EXPECT_TRUE(v == v) << "NaN at " << f << ", " << g;
            }
        // Along a one-pixel axis the value is that pixel's, wherever inside it.
        EXPECT_FLOAT_EQ(mask_get_pixel_bilinar2(buffer.data(), s.w, s.h, s.w == 1 ? 0.7f : 0, s.h == 1 ? 0.7f : 0),
                        buffer[0]);
        const gfx::ImageRef out =
            imageFromSoftwareRenderResult(makeImage(6, 6, kColourfulA), makeImage(6, 6, kColourfulB),
                                          greyMask(s.w, s.h, [](int, int) { return 255; }), false);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(rgba(*out, 5, 5), rgba(*makeImage(6, 6, kColourfulA), 5, 5));
    }
}

TEST(MaskBlend, AMissingImageOrAnImpossibleSizeGivesNoResult)
{
    const gfx::ImageRef a = makeImage(4, 4, kColourfulA), b = makeImage(4, 4, kColourfulB);
    EXPECT_EQ(imageFromSoftwareRenderResult(a, b, nullptr, false), nullptr);
    EXPECT_EQ(imageFromSoftwareRenderResult(nullptr, b, a, false), nullptr);
    EXPECT_EQ(imageFromSoftwareRenderResult(a, nullptr, a, true), nullptr);

    for (const auto& [w, h] : {std::pair{70000, 70000}, std::pair{16385, 16385}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(createRGBABitmapContext(w, h), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Memory not allocated!");
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(createRGBABitmapContext(0, 10), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Context not created!");

    auto context = createRGBABitmapContext(3, 2);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->alphaInfo(), gfx::AlphaInfo::PremultipliedLast);
    EXPECT_EQ(context->bytesPerRow(), 12u);
}

}  // namespace
