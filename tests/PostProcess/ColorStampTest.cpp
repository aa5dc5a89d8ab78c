#include "PostProcess/Additional/ColorStamp.h"

#include "KernelTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kernel_test::Picture;

// A one-pixel-high mask whose byte 1 takes the given values.
std::vector<uint8_t> maskRow(const std::vector<uint8_t>& keep)
{
    std::vector<uint8_t> m(keep.size() * 4, 77);
    for (size_t i = 0; i < keep.size(); ++i)
        m[i * 4 + 1] = keep[i];
    return m;
}

TEST(ColorStamp, PaintsKeepsOrMixesByTheMaskByte)
{
    const std::vector<uint8_t> keep = {0, 10, 11, 128, 200, 244, 245, 255};
    const std::vector<uint8_t> mask = maskRow(keep);
    Picture dst = kernel_test::flatPicture(8, 1, 200, 100, 50);
    for (int x = 0; x < 8; ++x)
        dst.at(x, 0)[0] = 33;
    draw_image(mask.data(), dst.data(), 8, 1, 8, 1, 32, dst.row(), 0, 0, 10, 20, 30);
    const unsigned colour[3] = {10, 20, 30}, before[3] = {200, 100, 50};
    for (int x = 0; x < 8; ++x) {
        const uint8_t* p = dst.at(x, 0);
        EXPECT_EQ(p[0], 33) << "alpha untouched";
        for (int c = 0; c < 3; ++c) {
            unsigned expected;
            if (keep[size_t(x)] <= 10)
                expected = colour[c];
            else if (keep[size_t(x)] >= 245)
                expected = before[c];
            else
                expected = (before[c] * keep[size_t(x)] + colour[c] * (255 - keep[size_t(x)])) >> 8;
            EXPECT_EQ(p[c + 1], expected) << "keep " << int(keep[size_t(x)]) << " channel " << c;
        }
    }
}

TEST(ColorStamp, ClipsAtEveryBorder)
{
    // A 4 x 4 painting mask into a 3 x 3 picture inside a guard band.
    const std::vector<uint8_t> mask(4 * 4 * 4, 0);
    struct Case {
        int x, y;
        std::vector<std::pair<int, int>> painted;
    } cases[] = {
        {-2, -2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {2, 1, {{2, 1}, {2, 2}}},
        {-3, 2, {{0, 2}}},
        {3, 0, {}},
        {0, -4, {}},
        {-1, -1, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
    };
    for (const Case& c : cases) {
        // Rows of 5 pixels: 3 of picture, 2 of guard; plus a guard row.
        Picture band = kernel_test::flatPicture(5, 4, 1, 2, 3);
        draw_image(mask.data(), band.data(), 4, 4, 3, 3, 16, band.row(), c.x, c.y, 90, 91, 92);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                bool painted = false;
                for (auto [px, py] : c.painted)
                    painted |= (px == x && py == y);
                ASSERT_EQ(band.at(x, y)[1], painted ? 90 : 1) << c.x << "," << c.y << " at " << x << "," << y;
            }
    }
}

}  // namespace
