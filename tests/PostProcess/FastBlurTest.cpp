#include "PostProcess/Additional/FastBlur.h"

#include "PostProcess/Additional/EdgeMap.h"

#include "KernelTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using kernel_test::Picture;

// The box blur by its definition: every output is the sum over the full
// (2 ry + 1) x (2 rx + 1) window with reads clamped into the picture,
// divided by the window size (integer division).
std::vector<uint8_t> referenceBlur(const std::vector<uint8_t>& v, int w, int h, int ry, int rx)
{
    std::vector<uint8_t> out(v.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            long long sum = 0;
            for (int dy = -ry; dy <= ry; ++dy)
                for (int dx = -rx; dx <= rx; ++dx)
                    sum += v[size_t(std::clamp(y + dy, 0, h - 1)) * w + std::clamp(x + dx, 0, w - 1)];
            out[size_t(y) * w + x] = uint8_t(sum / ((2LL * ry + 1) * (2LL * rx + 1)));
        }
    return out;
}

std::vector<uint8_t> channel(const Picture& p, int c)
{
    std::vector<uint8_t> v(size_t(p.w) * p.h);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            v[size_t(y) * p.w + x] = p.at(x, y)[c];
    return v;
}

TEST(FastBlur, RowOfThreeWithHorizontalRadiusOne)
{
    const uint8_t src[3] = {10, 20, 30};
    uint8_t dst[3] = {};
    int scratch[3];
    fast_blur(src, dst, 3, 1, 3, 3, 1, 1, 0, 1, scratch);
    EXPECT_EQ(dst[0], 13);  // (10 + 10 + 20) / 3
    EXPECT_EQ(dst[1], 20);
    EXPECT_EQ(dst[2], 26);  // (20 + 30 + 30) / 3
}

TEST(FastBlur, MatchesTheWindowDefinitionForAnyRadii)
{
    struct Case {
        int w, h, ry, rx;
    } cases[] = {{7, 5, 0, 0}, {7, 5, 1, 2},  {7, 5, 3, 0},   {1, 6, 2, 3},    {6, 1, 1, 4},
                 {5, 4, 9, 7}, {9, 8, 4, 4}, {3, 3, 40, 1}, {20, 13, 6, 11}, {2, 2, 300, 200}};
    for (const Case& c : cases) {
        Picture p = kernel_test::randomPicture(c.w, c.h, unsigned(c.w * 31 + c.rx));
        const std::vector<uint8_t> src = channel(p, 2);
        std::vector<uint8_t> dst(src.size(), 7);
        fast_blur(src.data(), dst.data(), c.w, c.h, c.w, c.w, 1, 1, c.ry, c.rx, nullptr);
        EXPECT_EQ(dst, referenceBlur(src, c.w, c.h, c.ry, c.rx)) << c.w << "x" << c.h << " r " << c.ry << "," << c.rx;
    }
}

TEST(FastBlur, OnePixelWideGivesTheVerticalMean)
{
    const std::vector<uint8_t> column = {0, 30, 60, 90, 250};
    std::vector<uint8_t> dst(5);
    fast_blur(column.data(), dst.data(), 1, 5, 1, 1, 1, 1, 1, 3, nullptr);
    // The one column counts 2 rx + 1 times: the mean of its vertical window.
    EXPECT_EQ(dst, (std::vector<uint8_t>{10, 30, 60, 133, 196}));
}

TEST(FastBlur, NegativeRadiiCountAsZeroAndBadSizesDoNothing)
{
    const std::vector<uint8_t> src = {1, 2, 3, 4, 5, 6};
    std::vector<uint8_t> dst(6, 0);
    fast_blur(src.data(), dst.data(), 3, 2, 3, 3, 1, 1, -4, -1, nullptr);
    EXPECT_EQ(dst, src);
    std::vector<uint8_t> untouched(6, 9);
    fast_blur(src.data(), untouched.data(), 0, 2, 3, 3, 1, 1, 1, 1, nullptr);
    fast_blur(nullptr, untouched.data(), 3, 2, 3, 3, 1, 1, 1, 1, nullptr);
    fast_blur_argb(src.data(), untouched.data(), -1, 1, 4, 4, 1, 1);
    fast_blur_ed_argb(src.data(), untouched.data(), 1, 0, 4, 4, 1, 1);
    EXPECT_EQ(untouched, std::vector<uint8_t>(6, 9));
}

TEST(FastBlurArgb, BlursRGBLikeThreeChannelPassesAndLeavesAlpha)
{
    Picture src = kernel_test::randomPicture(23, 17, 4, true);
    Picture dst = kernel_test::randomPicture(23, 17, 5, true);
    const Picture before = dst;
    fast_blur_argb(src.data(), dst.data(), 23, 17, src.row(), dst.row(), 3, 5);
    Picture expected = before;
    for (int c = 1; c <= 3; ++c)
        fast_blur(src.data() + c, expected.data() + c, 23, 17, src.row(), expected.row(), 4, 4, 3, 5, nullptr);
    EXPECT_EQ(dst.bytes, expected.bytes);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x)
            ASSERT_EQ(dst.at(x, y)[0], before.at(x, y)[0]);
}

TEST(FastBlurArgb, RadiiZeroCopyRGB)
{
    Picture src = kernel_test::randomPicture(9, 6, 6);
    Picture dst(9, 6);
    fast_blur_argb(src.data(), dst.data(), 9, 6, src.row(), dst.row(), 0, 0);
    EXPECT_EQ(dst.bytes, src.bytes);
}

TEST(FastBlurArgb, RowLengthsOfTheirOwn)
{
    // Source rows padded to 50 bytes, destination rows to 60; the padding stays.
    const int w = 11, h = 7;
    Picture packed = kernel_test::randomPicture(w, h, 7);
    std::vector<uint8_t> src(50 * h, 0xEE), dst(60 * h, 0xCC);
    for (int y = 0; y < h; ++y)
        std::copy(packed.at(0, y), packed.at(0, y) + w * 4, src.data() + 50 * y);
    fast_blur_argb(src.data(), dst.data(), w, h, 50, 60, 2, 1);
    Picture expected(w, h);
    fast_blur_argb(packed.data(), expected.data(), w, h, packed.row(), expected.row(), 2, 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            for (int c = 1; c <= 3; ++c)
                ASSERT_EQ(dst[60 * y + 4 * x + c], expected.at(x, y)[c]);
        for (int i = w * 4; i < 60; ++i)
            ASSERT_EQ(dst[60 * y + i], 0xCC);
    }
}

TEST(FastBlurArgb, InPlaceGivesTheSameAsASeparateDestination)
{
    Picture src = kernel_test::randomPicture(19, 12, 8);
    Picture separate(19, 12);
    fast_blur_argb(src.data(), separate.data(), 19, 12, src.row(), separate.row(), 2, 3);
    Picture inPlace = src;
    fast_blur_argb(inPlace.data(), inPlace.data(), 19, 12, inPlace.row(), inPlace.row(), 2, 3);
    EXPECT_EQ(inPlace.bytes, separate.bytes);

    std::vector<uint8_t> row = channel(src, 1), expected(row.size());
    fast_blur(row.data(), expected.data(), 19, 12, 19, 19, 1, 1, 1, 4, nullptr);
    fast_blur(row.data(), row.data(), 19, 12, 19, 19, 1, 1, 1, 4, nullptr);
    EXPECT_EQ(row, expected);
}

// The edge map by its definition: the last column reads as the one before
// it, neighbours outside count as the pixel itself.
std::vector<uint8_t> referenceEdgeMap(const Picture& p)
{
    const auto sum = [&](int x, int y) {
        const int cx = (x == p.w - 1 && p.w > 1) ? p.w - 2 : x;
        const uint8_t* q = p.at(cx, y);
        return q[1] + q[2] + q[3];
    };
    std::vector<uint8_t> out(size_t(p.w) * p.h);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const auto s = [&](int dx, int dy) {
                const int nx = x + dx, ny = y + dy;
                return (nx < 0 || ny < 0 || nx >= p.w || ny >= p.h) ? sum(x, y) : sum(nx, ny);
            };
            const int gx = (2 * s(-1, 0) - 2 * s(1, 0) + s(-1, -1) - s(1, -1) + s(-1, 1) - s(1, 1)) >> 1;
            const int gy = (2 * s(0, -1) - 2 * s(0, 1) + s(-1, -1) + s(1, -1) - s(-1, 1) - s(1, 1)) >> 1;
            const int m = std::min(255, int(std::sqrt(float(gx * gx + gy * gy))));
            out[size_t(y) * p.w + x] = uint8_t(255 - m);
        }
    return out;
}

TEST(FastBlurEdges, FlatPictureGivesWhiteAndLeavesTheSourceAsItWas)
{
    Picture src = kernel_test::flatPicture(12, 9, 40, 140, 240);
    src.at(11, 4)[0] = 17;  // an odd alpha byte: it must survive
    const Picture before = src;
    Picture dst = kernel_test::randomPicture(12, 9, 9, true);
    fast_blur_ed_argb(src.data(), dst.data(), 12, 9, src.row(), dst.row(), 2, 2);
    for (size_t i = 0; i < dst.bytes.size(); ++i)
        ASSERT_EQ(dst.bytes[i], 255) << i;
    EXPECT_EQ(src.bytes, before.bytes);
}

TEST(FastBlurEdges, BlurredEdgeMapAsAnOpaqueGreyPicture)
{
    Picture src = kernel_test::randomPicture(16, 11, 10, true);
    // A last column unlike the one before it shows whether it is read as a copy.
    for (int y = 0; y < 11; ++y)
        src.set(15, y, 255, 0, 255);
    const Picture before = src;
    Picture dst(16, 11);
    fast_blur_ed_argb(src.data(), dst.data(), 16, 11, src.row(), dst.row(), 1, 2);
    EXPECT_EQ(src.bytes, before.bytes);

    const std::vector<uint8_t> edges = referenceEdgeMap(src);
    const std::vector<uint8_t> blurred = referenceBlur(edges, 16, 11, 1, 2);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint8_t* p = dst.at(x, y);
            ASSERT_EQ(p[0], 255);
            ASSERT_EQ(p[1], blurred[size_t(y) * 16 + x]) << x << "," << y;
            ASSERT_EQ(p[2], p[1]);
            ASSERT_EQ(p[3], p[1]);
        }
    std::vector<uint8_t> direct(16 * 11);
    edge_map_for_blur(src.data(), 16, 11, src.row(), direct.data());
    EXPECT_EQ(direct, edges);

    // The destination may be the source itself.
    Picture inPlace = src;
    fast_blur_ed_argb(inPlace.data(), inPlace.data(), 16, 11, inPlace.row(), inPlace.row(), 1, 2);
    EXPECT_EQ(inPlace.bytes, dst.bytes);
}

TEST(FastBlurEdges, OnePixelWidePicture)
{
    Picture src = kernel_test::randomPicture(1, 6, 11);
    Picture dst(1, 6);
    fast_blur_ed_argb(src.data(), dst.data(), 1, 6, 4, 4, 1, 1);
    const std::vector<uint8_t> expected = referenceBlur(referenceEdgeMap(src), 1, 6, 1, 1);
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(dst.at(0, y)[1], expected[size_t(y)]);
}

}  // namespace
