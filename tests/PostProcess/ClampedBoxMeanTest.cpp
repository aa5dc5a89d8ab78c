#include "PostProcess/Additional/ClampedBoxMean.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The box mean as do_blur2 defines it, walked pixel by pixel with integer
// sums: every column x - r .. x + r - 1 and row y - r .. y + r - 1, clamped.
RGBTriple walkedMean(const std::vector<uint8_t>& argb, int w, int h, int x, int y, long long r)
{
    unsigned long long sum[3] = {0, 0, 0};
    for (long long i = x - r; i < x + r; ++i)
        for (long long j = y - r; j < y + r; ++j) {
            const size_t at =
                (size_t(std::clamp<long long>(j, 0, h - 1)) * size_t(w) + size_t(std::clamp<long long>(i, 0, w - 1))) *
                4;
            for (int ch = 0; ch < 3; ++ch)
                sum[ch] += argb[at + 1 + size_t(ch)];
        }
    const long double n = 255.0L * (2.0L * r) * (2.0L * r);
    return {float(sum[0] / n), float(sum[1] / n), float(sum[2] / n)};
}

TEST(ClampedBoxMean, EqualsTheWalkedMeanInsideAcrossAndFarBeyondTheBorders)
{
    for (const auto& [w, h] : {std::pair{7, 5}, std::pair{1, 1}, std::pair{1, 6}, std::pair{9, 1}}) {
        std::vector<uint8_t> argb(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < argb.size(); ++i)
            argb[i] = uint8_t(i * 37 + i / 5 * 11);
        const ClampedBoxMean means(argb.data(), w, h);
        for (const long long r : {1ll, 2ll, 3ll, 4ll, 7ll, 20ll, 111ll})
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const RGBTriple got = means.mean(x, y, r), want = walkedMean(argb, w, h, x, y, r);
                    ASSERT_EQ(got.r, want.r) << w << "x" << h << " r " << r << " at " << x << ", " << y;
                    ASSERT_EQ(got.g, want.g) << w << "x" << h << " r " << r << " at " << x << ", " << y;
                    ASSERT_EQ(got.b, want.b) << w << "x" << h << " r " << r << " at " << x << ", " << y;
                }
    }
}

// Far beyond the image the border rows and columns (and most of all the
// corners) dominate; at the distance cap the weights reach 10^16 and the
// sums stay exact: a two-grey image gives a mean between its greys.
TEST(ClampedBoxMean, HugeRadiiStayExactAndBounded)
{
    std::vector<uint8_t> argb = {255, 255, 255, 255, 255, 0, 0, 0};  // white, black
    const ClampedBoxMean means(argb.data(), 2, 1);
    const RGBTriple left = means.mean(0, 0, 100000000), right = means.mean(1, 0, 100000000);
    // Box columns -1e8 .. 1e8 - 1 around x = 0: 1e8 + 1 of them read white.
    EXPECT_FLOAT_EQ(left.r, float((100000000.0L + 1) / 200000000.0L));
    EXPECT_FLOAT_EQ(right.r, 0.5f);
}

}  // namespace
