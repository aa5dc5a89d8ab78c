#include "PostProcess/Additional/EdgeMap.h"

#include "EdgeMapReference.h"
#include "KernelTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using kernel_test::Picture;

// Pictures that reach every part of the map: random colours, and black and
// white stripes and checks whose gradients pass the 255 clamp.
Picture stripes(int w, int h)
{
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = (x / 2) % 2 ? 255 : 0;
            p.set(x, y, v, v, v);
        }
    return p;
}

Picture checks(int w, int h)
{
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = (x + y) % 2 ? 255 : 0;
            p.set(x, y, v, 0, uint8_t(255 - v));
        }
    return p;
}

// Both maps are built in bands of rows on several threads; every size
// (one-pixel pictures, widths that leave a remainder after groups of four
// pixels) and every thread count gives the map of the definition.
TEST(EdgeMap, EveryThreadCountGivesTheDefinition)
{
    struct Size {
        int w, h;
    } sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {3, 3}, {5, 4}, {6, 7}, {17, 13}, {38, 21}, {64, 3}};
    for (const int threads : kernel_test::kBandThreadCounts) {
        const kernel_test::WorkerThreads scope(threads);
        for (const Size& s : sizes) {
            const Picture pictures[] = {kernel_test::randomPicture(s.w, s.h, unsigned(s.w * 13 + s.h), true),
                                        stripes(s.w, s.h), checks(s.w, s.h)};
            for (const Picture& p : pictures) {
                SCOPED_TRACE(testing::Message() << threads << " threads, " << s.w << "x" << s.h);
                std::vector<uint8_t> map(size_t(s.w) * s.h, 7);
                edge_map_for_blur(p.data(), s.w, s.h, p.row(), map.data());
                ASSERT_EQ(map, kernel_test::referenceEdgeMap(p));
                std::fill(map.begin(), map.end(), 7);
                edge_map_for_painter(p.data(), s.w, s.h, p.row(), map.data());
                ASSERT_EQ(map, kernel_test::referencePainterEdgeMap(p));
            }
        }
    }
}

TEST(EdgeMap, RowsLongerThanThePictureAreReadOnlyAsFarAsTheWidth)
{
    // Source rows padded with bytes that would show as strong edges.
    const int w = 11, h = 6, row = 60;
    const Picture packed = kernel_test::randomPicture(w, h, 5);
    std::vector<uint8_t> padded(size_t(row) * h, 255);
    for (int y = 0; y < h; ++y)
        std::copy(packed.at(0, y), packed.at(0, y) + w * 4, padded.data() + size_t(row) * y);
    std::vector<uint8_t> map(size_t(w) * h);
    edge_map_for_blur(padded.data(), w, h, row, map.data());
    EXPECT_EQ(map, kernel_test::referenceEdgeMap(packed));
    edge_map_for_painter(padded.data(), w, h, row, map.data());
    EXPECT_EQ(map, kernel_test::referencePainterEdgeMap(packed));
}

}  // namespace
