#include "PostProcess/Additional/VariableBlur.h"

#include "KernelTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using kernel_test::Picture;

// The radial blur by its definition: output (x, y) sums, over the columns x'
// within h(x, y) of x, each column's pixels within h(x', y) of row y.
Picture referenceRadial(const Picture& src, const Picture& dst_before, int cx, int cy, int M, int F)
{
    const int w = src.w, h = src.h;
    const auto half = [&](int x, int y) {
        return (variable_blur_radius(std::abs(x - cx), M, F, w, true) +
                variable_blur_radius(std::abs(y - cy), M, F, w, true)) /
            2;
    };
    Picture out = dst_before;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int hx = half(x, y);
            long long sum[3] = {0, 0, 0}, count = 0;
            for (int xx = std::max(0, x - hx); xx < std::min(w, x + hx + 1); ++xx) {
                const int hc = half(xx, y);
                for (int yy = std::max(0, y - hc); yy < std::min(h, y + hc + 1); ++yy) {
                    for (int c = 0; c < 3; ++c)
                        sum[c] += src.at(xx, yy)[c + 1];
                    ++count;
                }
            }
            for (int c = 0; c < 3; ++c)
                out.at(x, y)[c + 1] = uint8_t(sum[c] / count);
        }
    return out;
}

// The tilt-shift by its definition, with the row radii given.
Picture referenceVertical(const Picture& src, const Picture& dst_before, const std::vector<int>& radius)
{
    Picture out = dst_before;
    for (int y = 0; y < src.h; ++y) {
        const int hh = radius[size_t(y)] / 2;
        for (int x = 0; x < src.w; ++x) {
            long long sum[3] = {0, 0, 0}, count = 0;
            for (int yy = std::max(0, y - hh); yy < std::min(src.h, y + hh + 1); ++yy)
                for (int xx = std::max(0, x - hh); xx < std::min(src.w, x + hh + 1); ++xx) {
                    for (int c = 0; c < 3; ++c)
                        sum[c] += src.at(xx, yy)[c + 1];
                    ++count;
                }
            for (int c = 0; c < 3; ++c)
                out.at(x, y)[c + 1] = uint8_t(sum[c] / count);
        }
    }
    return out;
}

std::vector<int> verticalRadii(int h, int w, int cy, int M, int F)
{
    std::vector<int> r(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        r[size_t(y)] = variable_blur_radius(std::abs(y - cy), M, F, w, false);
    return r;
}

TEST(VariableBlur, RadiusFormula)
{
    // Radial: floor(M (δ - F) / (W div 2) * 0.2), at most M.
    EXPECT_EQ(variable_blur_radius(30, 100, 10, 40, true), 20);  // 100 * 20 / 20 * 0.2
    EXPECT_EQ(variable_blur_radius(10, 100, 10, 40, true), 0);   // inside the focus
    EXPECT_EQ(variable_blur_radius(1000, 100, 0, 40, true), 100);
    // Tilt-shift: no 0.2 factor.
    EXPECT_EQ(variable_blur_radius(13, 10, 3, 40, false), 5);
    // Radii above 255 are kept whole.
    EXPECT_EQ(variable_blur_radius(500, 384, 0, 2048, false), 187);
    EXPECT_EQ(variable_blur_radius(1535, 384, 0, 2048, false), 384);
    EXPECT_EQ(variable_blur_radius(100, 300, 0, 8, false), 300);
    // A one-pixel-wide picture divides by 1; a negative maximum means no blur.
    EXPECT_EQ(variable_blur_radius(3, 10, 0, 1, false), 10);
    EXPECT_EQ(variable_blur_radius(3, -10, 0, 40, false), 0);
}

TEST(VariableBlur, RadialMatchesItsDefinitionAndLeavesAlpha)
{
    struct Case {
        int w, h, cx, cy, M, F;
    } cases[] = {
        {24, 18, 12, 9, 30, 2}, {31, 20, 3, 17, 80, 0}, {16, 16, 8, 8, 400, 1}, {9, 30, 4, 0, 60, 5},
        {1, 12, 0, 6, 20, 0},   {20, 1, 10, 0, 90, 0},  {4, 700, 1, 0, 400, 0}};  // radii up to 400: past what a byte holds
    for (const Case& c : cases) {
        Picture src = kernel_test::randomPicture(c.w, c.h, unsigned(c.w + c.M), true);
        Picture dst = kernel_test::randomPicture(c.w, c.h, 77, true);
        const Picture expected = referenceRadial(src, dst, c.cx, c.cy, c.M, c.F);
        blur_radial_argb(src.data(), dst.data(), c.w, c.h, src.row(), dst.row(), c.cx, c.cy, c.M, c.F);
        EXPECT_EQ(dst.bytes, expected.bytes) << c.w << "x" << c.h << " M " << c.M;
    }
}

TEST(VariableBlur, RadialWithFocusBeyondThePictureCopies)
{
    Picture src = kernel_test::randomPicture(21, 13, 12);
    Picture dst(21, 13);
    blur_radial_argb(src.data(), dst.data(), 21, 13, src.row(), dst.row(), 10, 6, 200, 5000);
    EXPECT_EQ(dst.bytes, src.bytes);
}

TEST(VariableBlur, TiltShiftMatchesItsDefinition)
{
    struct Case {
        int w, h, cy, M, F;
    } cases[] = {{20, 30, 15, 12, 3}, {40, 25, 0, 90, 0}, {7, 19, 18, 500, 2}, {1, 9, 4, 6, 0}};
    for (const Case& c : cases) {
        Picture src = kernel_test::randomPicture(c.w, c.h, unsigned(c.h + c.M), true);
        Picture dst = kernel_test::randomPicture(c.w, c.h, 78, true);
        const Picture expected = referenceVertical(src, dst, verticalRadii(c.h, c.w, c.cy, c.M, c.F));
        blur_vertical_argb(src.data(), dst.data(), c.w, c.h, src.row(), dst.row(), c.cy, c.M, c.F);
        EXPECT_EQ(dst.bytes, expected.bytes) << c.w << "x" << c.h << " M " << c.M;
    }
}

TEST(VariableBlur, TiltShiftWithMaximumRadiusOneCopies)
{
    Picture src = kernel_test::randomPicture(17, 23, 13);
    Picture dst(17, 23);
    blur_vertical_argb(src.data(), dst.data(), 17, 23, src.row(), dst.row(), 0, 1, 0);
    EXPECT_EQ(dst.bytes, src.bytes);
}

TEST(VariableBlur, TiltShiftKeepsRadiiAboveTwoHundredFiftyFive)
{
    // Width 8 (half 4), centre row 0: from row 4 down the radius is 300,
    // which a byte would have stored as 44.
    const int w = 8, h = 340;
    Picture src = kernel_test::randomPicture(w, h, 14);
    Picture dst(w, h);
    blur_vertical_argb(src.data(), dst.data(), w, h, src.row(), dst.row(), 0, 300, 0);
    const std::vector<int> radii = verticalRadii(h, w, 0, 300, 0);
    ASSERT_EQ(radii[200], 300);
    EXPECT_EQ(dst.bytes, referenceVertical(src, Picture(w, h), radii).bytes);
    std::vector<int> wrapped = radii;
    for (int& r : wrapped)
        r &= 255;
    const Picture byteRadii = referenceVertical(src, Picture(w, h), wrapped);
    EXPECT_NE(0, std::memcmp(dst.at(0, 200), byteRadii.at(0, 200), size_t(w) * 4));
}

TEST(VariableBlur, InPlaceGivesTheSameAsASeparateDestination)
{
    Picture src = kernel_test::randomPicture(26, 19, 15);
    Picture separate(26, 19), inPlace = src;
    blur_radial_argb(src.data(), separate.data(), 26, 19, src.row(), separate.row(), 13, 9, 120, 1);
    blur_radial_argb(inPlace.data(), inPlace.data(), 26, 19, inPlace.row(), inPlace.row(), 13, 9, 120, 1);
    EXPECT_EQ(inPlace.bytes, separate.bytes);

    Picture separateV(26, 19), inPlaceV = src;
    blur_vertical_argb(src.data(), separateV.data(), 26, 19, src.row(), separateV.row(), 3, 40, 2);
    blur_vertical_argb(inPlaceV.data(), inPlaceV.data(), 26, 19, inPlaceV.row(), inPlaceV.row(), 3, 40, 2);
    EXPECT_EQ(inPlaceV.bytes, separateV.bytes);
}

TEST(VariableBlur, BadArgumentsDoNothing)
{
    Picture src = kernel_test::randomPicture(5, 5, 16);
    Picture dst(5, 5);
    const Picture before = dst;
    blur_radial_argb(nullptr, dst.data(), 5, 5, 20, 20, 2, 2, 10, 0);
    blur_radial_argb(src.data(), dst.data(), 5, 5, 12, 20, 2, 2, 10, 0);  // row shorter than the width
    blur_vertical_argb(src.data(), dst.data(), 0, 5, 20, 20, 2, 10, 0);
    EXPECT_EQ(dst.bytes, before.bytes);
    // A negative maximum radius blurs nothing.
    blur_vertical_argb(src.data(), dst.data(), 5, 5, 20, 20, 2, -7, 0);
    EXPECT_EQ(dst.bytes, src.bytes);
}

// The rows y % step == 0 of `grid` are those of `full`, the others those of
// `before`.
void expectGridRows(const Picture& grid, const Picture& full, const Picture& before, int step)
{
    for (int y = 0; y < grid.h; ++y) {
        const Picture& expected = y % step == 0 ? full : before;
        ASSERT_TRUE(std::equal(grid.at(0, y), grid.at(0, y) + grid.w * 4, expected.at(0, y)))
            << "row step " << step << ", row " << y;
    }
}

// Both blurs run in bands of rows on several threads, each band filling its
// windows afresh: the bytes must be those of the definition whatever the
// thread count, on odd sizes, one-pixel pictures and radii far past them.
// With a preview's row step, the grid rows are those bytes and the other
// rows stay as they were.
TEST(VariableBlurBands, EveryThreadCountGivesTheDefinition)
{
    struct Case {
        int w, h, cx, cy, M, F;
    } cases[] = {{1, 1, 0, 0, 40, 0},    {1, 19, 0, 9, 30, 0},    {23, 1, 11, 0, 90, 1}, {2, 2, 1, 1, 500, 0},
                 {27, 19, 13, 9, 30, 2}, {33, 21, 0, 20, 400, 0}, {9, 37, 4, 18, 60, 3}, {40, 11, 39, 5, 12, 4}};
    for (const int threads : kernel_test::kBandThreadCounts) {
        const kernel_test::WorkerThreads scope(threads);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << c.w << "x" << c.h << " M " << c.M);
            const Picture src = kernel_test::randomPicture(c.w, c.h, unsigned(c.w * 5 + c.h + c.M), true);
            const Picture before = kernel_test::randomPicture(c.w, c.h, 31, true);
            Picture radial = before;
            blur_radial_argb(src.data(), radial.data(), c.w, c.h, src.row(), radial.row(), c.cx, c.cy, c.M, c.F);
            ASSERT_EQ(radial.bytes, referenceRadial(src, before, c.cx, c.cy, c.M, c.F).bytes);
            Picture tilt = before;
            blur_vertical_argb(src.data(), tilt.data(), c.w, c.h, src.row(), tilt.row(), c.cy, c.M, c.F);
            ASSERT_EQ(tilt.bytes, referenceVertical(src, before, verticalRadii(c.h, c.w, c.cy, c.M, c.F)).bytes);
            // Steps past the windows move them without overlap; past the height
            // only row 0 is a grid row.
            for (const int step : {2, 3, 7, c.h + 1}) {
                Picture radialGrid = before, tiltGrid = before;
                blur_radial_argb(src.data(), radialGrid.data(), c.w, c.h, src.row(), radialGrid.row(), c.cx, c.cy, c.M,
                                 c.F, step);
                expectGridRows(radialGrid, radial, before, step);
                blur_vertical_argb(src.data(), tiltGrid.data(), c.w, c.h, src.row(), tiltGrid.row(), c.cy, c.M, c.F,
                                   step);
                expectGridRows(tiltGrid, tilt, before, step);
            }
        }
    }
}

}  // namespace
