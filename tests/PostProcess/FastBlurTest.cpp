#include "PostProcess/Additional/FastBlur.h"

#include "PostProcess/Additional/EdgeMap.h"

#include "EdgeMapReference.h"
#include "KernelTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using kernel_test::Picture;
using kernel_test::referenceEdgeMap;

// How often each index of [0, n) is read by the window of radius r around
// i, indices clamped into [0, n): the window's own definition, one read at
// a time, so that radii far beyond the picture stay cheap to check.
std::vector<long long> windowCounts(int i, int r, int n)
{
    std::vector<long long> counts(static_cast<size_t>(n));
    for (long long k = i - static_cast<long long>(r); k <= i + static_cast<long long>(r); ++k)
        ++counts[size_t(std::clamp<long long>(k, 0, n - 1))];
    return counts;
}

// The box blur by its definition: every output is the sum over the full
// (2 ry + 1) x (2 rx + 1) window with reads clamped into the picture,
// divided by the window size (integer division).
std::vector<uint8_t> referenceBlur(const std::vector<uint8_t>& v, int w, int h, int ry, int rx)
{
    std::vector<uint8_t> out(v.size());
    for (int y = 0; y < h; ++y) {
        const std::vector<long long> rows = windowCounts(y, ry, h);
        for (int x = 0; x < w; ++x) {
            const std::vector<long long> columns = windowCounts(x, rx, w);
            long long sum = 0;
            for (int m = 0; m < h; ++m)
                for (int n = 0; n < w; ++n)
                    sum += rows[size_t(m)] * columns[size_t(n)] * v[size_t(m) * w + n];
            out[size_t(y) * w + x] = uint8_t(sum / ((2LL * ry + 1) * (2LL * rx + 1)));
        }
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
    fast_blur(src, dst, 3, 1, 3, 3, 1, 1, 0, 1);
    EXPECT_EQ(dst[0], 13);  // (10 + 10 + 20) / 3
    EXPECT_EQ(dst[1], 20);
    EXPECT_EQ(dst[2], 26);  // (20 + 30 + 30) / 3
}

TEST(FastBlur, MatchesTheWindowDefinitionForAnyRadii)
{
    struct Case {
        int w, h, ry, rx;
    } cases[] = {{7, 5, 0, 0}, {7, 5, 1, 2}, {7, 5, 3, 0},  {1, 6, 2, 3},    {6, 1, 1, 4},
                 {5, 4, 9, 7}, {9, 8, 4, 4}, {3, 3, 40, 1}, {20, 13, 6, 11}, {2, 2, 300, 200}};
    for (const Case& c : cases) {
        Picture p = kernel_test::randomPicture(c.w, c.h, unsigned(c.w * 31 + c.rx));
        const std::vector<uint8_t> src = channel(p, 2);
        std::vector<uint8_t> dst(src.size(), 7);
        fast_blur(src.data(), dst.data(), c.w, c.h, c.w, c.w, 1, 1, c.ry, c.rx);
        EXPECT_EQ(dst, referenceBlur(src, c.w, c.h, c.ry, c.rx)) << c.w << "x" << c.h << " r " << c.ry << "," << c.rx;
    }
}

TEST(FastBlur, OnePixelWideGivesTheVerticalMean)
{
    const std::vector<uint8_t> column = {0, 30, 60, 90, 250};
    std::vector<uint8_t> dst(5);
    fast_blur(column.data(), dst.data(), 1, 5, 1, 1, 1, 1, 1, 3);
    // The one column counts 2 rx + 1 times: the mean of its vertical window.
    EXPECT_EQ(dst, (std::vector<uint8_t>{10, 30, 60, 133, 196}));
}

TEST(FastBlur, NegativeRadiiCountAsZeroAndBadSizesDoNothing)
{
    const std::vector<uint8_t> src = {1, 2, 3, 4, 5, 6};
    std::vector<uint8_t> dst(6, 0);
    fast_blur(src.data(), dst.data(), 3, 2, 3, 3, 1, 1, -4, -1);
    EXPECT_EQ(dst, src);
    std::vector<uint8_t> untouched(6, 9);
    fast_blur(src.data(), untouched.data(), 0, 2, 3, 3, 1, 1, 1, 1);
    fast_blur(nullptr, untouched.data(), 3, 2, 3, 3, 1, 1, 1, 1);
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
        fast_blur(src.data() + c, expected.data() + c, 23, 17, src.row(), expected.row(), 4, 4, 3, 5);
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
    fast_blur(row.data(), expected.data(), 19, 12, 19, 19, 1, 1, 1, 4);
    fast_blur(row.data(), row.data(), 19, 12, 19, 19, 1, 1, 1, 4);
    EXPECT_EQ(row, expected);
}

// A preview grid reads every row_step-th row: those rows are the full
// blur's, on any thread count, and every other row is left as it was.
TEST(FastBlurArgb, RowStepWritesTheGridRowsOnly)
{
    const int w = 21, h = 40;
    const Picture src = kernel_test::randomPicture(w, h, 12, true);
    const Picture before = kernel_test::randomPicture(w, h, 13, true);
    using Blur = void (*)(const uint8_t*, uint8_t*, int, int, int, int, int, int, int);
    struct Case {
        Blur blur;
        int ry, rx;
    } cases[] = {{&fast_blur_argb, 4, 3}, {&fast_blur_argb, 0, 5}, {&fast_blur_ed_argb, 4, 3}};
    for (const int threads : kernel_test::kBandThreadCounts) {
        const kernel_test::WorkerThreads scope(threads);
        for (const Case& c : cases) {
            Picture full = before;
            c.blur(src.data(), full.data(), w, h, src.row(), full.row(), c.ry, c.rx, 1);
            for (const int step : {2, 3, 7, h + 1}) {
                SCOPED_TRACE(testing::Message() << threads << " threads, ry " << c.ry << ", row step " << step);
                Picture grid = before;
                c.blur(src.data(), grid.data(), w, h, src.row(), grid.row(), c.ry, c.rx, step);
                for (int y = 0; y < h; ++y) {
                    const Picture& expected = y % step == 0 ? full : before;
                    ASSERT_TRUE(std::equal(grid.at(0, y), grid.at(0, y) + w * 4, expected.at(0, y))) << "row " << y;
                }
            }
        }
    }
}

// The picked blur is the whole blur (of the picture or of its negative
// copy) read at the picked pixels, packed, on any thread count; it writes
// nothing else, and refuses lists it cannot follow.
TEST(FastBlurArgbPicked, IsTheWholeBlurAtThePickedPixels)
{
    struct Case {
        int w, h, ry, rx;
        std::vector<int> rows, columns;
    } cases[] = {
        {21, 40, 4, 3, {0, 1, 3, 4, 7, 8, 39}, {0, 2, 3, 20}},
        {21, 40, 0, 5, {5}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {13, 9, 1, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {12}},
        {1, 23, 2, 40, {0, 11, 22}, {0}},
        {19, 17, 1500, 1600, {2, 16}, {0, 18}},    // window sums beyond 31 bits
        {3, 5, 1 << 17, 1 << 17, {0, 4}, {1, 2}},  // quotients beyond a 64-bit product
        {1, 1, 2, 3, {0}, {0}},
        {9, 1, 1, 2, {0}, {0, 4, 8}},
        {7, 6, 1, 1, {}, {0, 3}},  // nothing picked: true, nothing written
        {7, 6, 1, 1, {2}, {}},
    };
    for (const int threads : kernel_test::kBandThreadCounts) {
        const kernel_test::WorkerThreads scope(threads);
        for (const Case& c : cases) {
            const Picture src = kernel_test::randomPicture(c.w, c.h, unsigned(c.w + c.ry), true);
            Picture negative = src;
            for (uint8_t& b : negative.bytes)
                b = static_cast<uint8_t>(255 - b);
            for (const bool inverted : {false, true}) {
                SCOPED_TRACE(testing::Message() << threads << " threads, " << c.w << "x" << c.h << " r " << c.ry << ","
                                                << c.rx << (inverted ? ", negative" : ""));
                Picture whole(c.w, c.h);
                const Picture& read = inverted ? negative : src;
                fast_blur_argb(read.data(), whole.data(), c.w, c.h, read.row(), whole.row(), c.ry, c.rx);
                const int packedW = int(c.columns.size()), packedH = int(c.rows.size());
                // One spare pixel a row and one spare row must stay as they were.
                const Picture before = kernel_test::randomPicture(packedW + 1, packedH + 1, 77, true);
                Picture packed = before;
                ASSERT_TRUE(fast_blur_argb_picked(src.data(), packed.data(), c.w, c.h, src.row(), packed.row(), c.ry,
                                                  c.rx, {c.rows, c.columns, inverted}));
                for (int i = 0; i <= packedH; ++i)
                    for (int j = 0; j <= packedW; ++j) {
                        const bool picked = i < packedH && j < packedW;
                        const uint8_t* expected =
                            picked ? whole.at(c.columns[size_t(j)], c.rows[size_t(i)]) : before.at(j, i);
                        for (int ch = picked ? 1 : 0; ch < 4; ++ch)
                            ASSERT_EQ(packed.at(j, i)[ch], expected[ch]) << j << "," << i << " channel " << ch;
                        ASSERT_EQ(packed.at(j, i)[0], before.at(j, i)[0]);
                    }
            }
        }
    }
    Picture src = kernel_test::randomPicture(6, 5, 3);
    Picture dst(6, 5);
    const Picture untouched = dst;
    const std::vector<int> good{0, 2}, descending{2, 0}, repeated{1, 1}, outside{0, 5}, below{-1, 3};
    for (const FastBlurPick& bad : {FastBlurPick{descending, good}, FastBlurPick{repeated, good},
                                    FastBlurPick{outside, good}, FastBlurPick{good, below}})
        EXPECT_FALSE(fast_blur_argb_picked(src.data(), dst.data(), 6, 5, src.row(), dst.row(), 1, 1, bad));
    // Rows too short for their pixels: the source's for its width, the
    // destination's for the picked columns.
    const std::vector<int> columns{0, 2, 5};
    EXPECT_FALSE(fast_blur_argb_picked(src.data(), dst.data(), 6, 5, 6 * 4 - 1, dst.row(), 1, 1, {good, good}));
    EXPECT_FALSE(fast_blur_argb_picked(src.data(), dst.data(), 6, 5, src.row(), 3 * 4 - 1, 1, 1, {good, columns}));
    EXPECT_EQ(dst.bytes, untouched.bytes);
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

// The rows are blurred in bands on several threads, each band starting its
// sums afresh: the bytes must be those of the definition whatever the
// thread count, on odd sizes, one-pixel pictures and radii far past them
// (those past 1448 also take the path for window sums beyond 31 bits, and
// those of 2^17 the one for quotients beyond a 64-bit product).
TEST(FastBlurBands, EveryThreadCountGivesTheDefinition)
{
    struct Case {
        int w, h, ry, rx;
    } cases[] = {{1, 1, 0, 0},    {1, 1, 5, 9},         {1, 23, 2, 40},          {29, 1, 3, 1},
                 {13, 9, 1, 2},   {37, 23, 4, 3},       {11, 31, 0, 7},          {37, 23, 60, 2},
                 {5, 41, 30, 30}, {19, 17, 1500, 1600}, {3, 5, 1 << 17, 1 << 17}};
    for (const int threads : kernel_test::kBandThreadCounts) {
        const kernel_test::WorkerThreads scope(threads);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << threads << " threads, " << c.w << "x" << c.h << " r " << c.ry << "," << c.rx);
            Picture src = kernel_test::randomPicture(c.w, c.h, unsigned(c.w * 7 + c.h + c.ry), true);
            // Alpha is random too: it is summed alongside and must never leak.
            Picture dst = kernel_test::randomPicture(c.w, c.h, 99, true);
            const Picture before = dst;
            fast_blur_argb(src.data(), dst.data(), c.w, c.h, src.row(), dst.row(), c.ry, c.rx);
            for (int ch = 0; ch < 4; ++ch) {
                const std::vector<uint8_t> expected =
                    ch == 0 ? channel(before, 0) : referenceBlur(channel(src, ch), c.w, c.h, c.ry, c.rx);
                ASSERT_EQ(channel(dst, ch), expected) << "channel " << ch;
            }

            // One channel read with a pixel step of 4 into a packed plane.
            std::vector<uint8_t> plane(size_t(c.w) * c.h);
            fast_blur(src.data() + 2, plane.data(), c.w, c.h, src.row(), c.w, 4, 1, c.ry, c.rx);
            ASSERT_EQ(plane, referenceBlur(channel(src, 2), c.w, c.h, c.ry, c.rx));

            Picture grey(c.w, c.h);
            fast_blur_ed_argb(src.data(), grey.data(), c.w, c.h, src.row(), grey.row(), c.ry, c.rx);
            ASSERT_EQ(channel(grey, 1), referenceBlur(referenceEdgeMap(src), c.w, c.h, c.ry, c.rx));
        }
    }
}

}  // namespace
