#include "PostProcess/Additional/BrushStrokePainter.h"

#include "PostProcess/Additional/FastBlur.h"
#include "PostProcess/PostProcessWorkers.h"

#include "KernelTestUtil.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using testing_support::LogCapture;

namespace {

using kernel_test::Picture;

// A grey R, G, B, A brush: dark (paints) in the middle, light (keeps) toward
// the edges, like the bundle's soft brushes.
struct Brush {
    std::vector<uint8_t> pixels;
    int w, h;

    Brush(int width, int height) : w(width), h(height)
    {
        pixels.resize(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
                const int g = std::min(255, int(255 * std::sqrt(dx * dx + dy * dy)));
                uint8_t* p = pixels.data() + (size_t(y) * w + x) * 4;
                p[0] = p[1] = p[2] = uint8_t(g);
                p[3] = 255;
            }
    }
    // Points into `pixels`: valid while this brush lives where it is.
    image_t image() const { return {pixels.data(), w, h, w * 4}; }
};

class BrushStrokePainter : public ::testing::Test {
protected:
    BrushStrokePainter() : brushes_{Brush(100, 100), Brush(80, 60), Brush(120, 90), Brush(100, 100)}
    {
        for (const Brush& b : brushes_)
            images_.push_back(b.image());
    }

    // A test that sets the workers' thread count leaves the default behind,
    // also when it stops early.
    void TearDown() override { PostProcessWorkers::shared().setThreadCount(0); }

    bool paint(const Picture& src, Picture& dst, float scale, OilPaintStats* stats = nullptr, int rowStep = 1)
    {
        return oil_paint_filter(src.data(), dst.data(), src.w, src.h, src.row(), dst.row(), images_.data(),
                                int(images_.size()), scale, stats, rowStep);
    }

    std::vector<Brush> brushes_;
    std::vector<image_t> images_;
};

TEST_F(BrushStrokePainter, FlatGreyStaysGreyWithOnlyTheLargestStampsOnTop)
{
    const Picture src = kernel_test::flatPicture(60, 60, 128, 128, 128);
    Picture dst = kernel_test::randomPicture(60, 60, 1, true);
    OilPaintStats stats;
    srand(1);
    ASSERT_TRUE(paint(src, dst, 1.0f, &stats));

    // A 100-pixel brush at scale 1: widths 45, 40, 35, 30.
    EXPECT_EQ(stats.size_width[0], 45);
    EXPECT_EQ(stats.size_width[1], 40);
    EXPECT_EQ(stats.size_width[2], 35);
    EXPECT_EQ(stats.size_width[3], 30);
    // First layer every 15 pixels up to 60 + 30; second every 45 up to 60 + 45.
    EXPECT_EQ(stats.first_layer_stamps, 7 * 7);
    EXPECT_EQ(stats.second_layer_stamps[0], 3 * 3);
    EXPECT_EQ(stats.second_layer_stamps[1] + stats.second_layer_stamps[2] + stats.second_layer_stamps[3], 0);

    // Grey everywhere, darker only by the rounding of mixed stamp edges.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const uint8_t* p = dst.at(x, y);
            ASSERT_EQ(p[0], 255);
            ASSERT_EQ(p[1], p[2]);
            ASSERT_EQ(p[2], p[3]);
            ASSERT_LE(p[1], 128);
            ASSERT_GE(p[1], 128 - 20);
        }
}

TEST_F(BrushStrokePainter, SameSeedSameBytesAndTheSourceUntouched)
{
    const Picture src = kernel_test::randomPicture(90, 70, 2);
    Picture a(90, 70), b(90, 70), c(90, 70);
    srand(42);
    ASSERT_TRUE(paint(src, a, 1.0f));
    srand(42);
    ASSERT_TRUE(paint(src, b, 1.0f));
    srand(43);
    ASSERT_TRUE(paint(src, c, 1.0f));
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_NE(a.bytes, c.bytes);
    EXPECT_EQ(src.bytes, kernel_test::randomPicture(90, 70, 2).bytes);
    for (size_t i = 0; i < a.bytes.size(); i += 4)
        ASSERT_EQ(a.bytes[i], 255);
}

TEST_F(BrushStrokePainter, StampsDrawnInBandsOfRowsGiveTheBytesOfOneThread)
{
    const Picture src = kernel_test::randomPicture(200, 150, 4);
    Picture serial(200, 150), banded(200, 150);
    PostProcessWorkers& workers = PostProcessWorkers::shared();
    workers.setThreadCount(1);
    srand(5);
    ASSERT_TRUE(paint(src, serial, 1.0f));
    workers.setThreadCount(4);
    srand(5);
    ASSERT_TRUE(paint(src, banded, 1.0f));
    EXPECT_EQ(serial.bytes, banded.bytes);
}

// A preview grid reads every row_step-th row: those rows are the whole
// painting's, on one thread or on four, the other rows are left as they
// were, and the rand() draws are the same.
TEST_F(BrushStrokePainter, RowStepPaintsTheGridRowsOnly)
{
    const Picture src = kernel_test::randomPicture(120, 90, 14);
    const Picture before = kernel_test::randomPicture(120, 90, 15, true);
    Picture whole = before;
    srand(8);
    ASSERT_TRUE(paint(src, whole, 1.0f));
    const int next = rand();
    for (const int threads : {1, 4}) {
        PostProcessWorkers::shared().setThreadCount(threads);
        for (const int step : {2, 3}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, row step " << step);
            Picture grid = before;
            srand(8);
            ASSERT_TRUE(paint(src, grid, 1.0f, nullptr, step));
            EXPECT_EQ(rand(), next);
            for (int y = 0; y < 90; ++y) {
                const Picture& expected = y % step == 0 ? whole : before;
                ASSERT_TRUE(std::equal(grid.at(0, y), grid.at(0, y) + 120 * 4, expected.at(0, y))) << "row " << y;
            }
        }
    }
    Picture untouched = before;
    EXPECT_FALSE(paint(src, untouched, 1.0f, nullptr, 0));
    EXPECT_EQ(untouched.bytes, before.bytes);
}

TEST_F(BrushStrokePainter, ThreeDrawsOfRandPerStamp)
{
    const Picture src = kernel_test::randomPicture(50, 40, 3);
    Picture dst(50, 40);
    OilPaintStats stats;
    srand(7);
    ASSERT_TRUE(paint(src, dst, 1.0f, &stats));
    const int next = rand();
    const long long stamps = stats.first_layer_stamps + stats.second_layer_stamps[0] + stats.second_layer_stamps[1] +
        stats.second_layer_stamps[2] + stats.second_layer_stamps[3];
    srand(7);
    for (long long i = 0; i < 3 * stamps; ++i)
        rand();
    EXPECT_EQ(next, rand());
}

TEST_F(BrushStrokePainter, EdgesTakeSmallerStamps)
{
    // Squares of 6 pixels, black and white: strong edges in every cell.
    Picture src(120, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) {
            const uint8_t v = ((x / 6 + y / 6) % 2) ? 255 : 0;
            src.set(x, y, v, v, v);
        }
    Picture dst(120, 120);
    OilPaintStats stats;
    srand(3);
    ASSERT_TRUE(paint(src, dst, 1.0f, &stats));
    EXPECT_GT(stats.second_layer_stamps[1] + stats.second_layer_stamps[2] + stats.second_layer_stamps[3], 0);
}

TEST_F(BrushStrokePainter, RefusesBadInputAndLeavesTheDestination)
{
    const Picture src = kernel_test::randomPicture(30, 30, 4);
    Picture dst = kernel_test::randomPicture(30, 30, 5, true);
    const Picture before = dst;
    LogCapture log;

    Brush tiny(8, 40);
    const image_t small[1] = {tiny.image()};
    EXPECT_FALSE(oil_paint_filter(src.data(), dst.data(), 30, 30, 120, 120, small, 1, 1.0f));
    Brush flat(40, 8);
    const image_t low[1] = {flat.image()};
    EXPECT_FALSE(oil_paint_filter(src.data(), dst.data(), 30, 30, 120, 120, low, 1, 1.0f));
    EXPECT_FALSE(oil_paint_filter(src.data(), dst.data(), 30, 30, 120, 120, images_.data(), 0, 1.0f));
    EXPECT_FALSE(oil_paint_filter(src.data(), dst.data(), 30, 30, 120, 120, nullptr, 4, 1.0f));
    EXPECT_FALSE(oil_paint_filter(src.data(), dst.data(), 30, 30, 100, 120, images_.data(), 4, 1.0f));
    EXPECT_FALSE(oil_paint_filter(nullptr, dst.data(), 30, 30, 120, 120, images_.data(), 4, 1.0f));
    EXPECT_FALSE(oil_paint_filter(src.data(), dst.data(), 0, 30, 120, 120, images_.data(), 4, 1.0f));
    for (float scale : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1e6f})
        EXPECT_FALSE(oil_paint_filter(src.data(), dst.data(), 30, 30, 120, 120, images_.data(), 4, scale)) << scale;
    EXPECT_EQ(dst.bytes, before.bytes);

    // The destination may not be the source: the stamps read the source.
    Picture same = src;
    EXPECT_FALSE(oil_paint_filter(same.data(), same.data(), 30, 30, 120, 120, images_.data(), 4, 1.0f));
    EXPECT_EQ(same.bytes, src.bytes);
    EXPECT_FALSE(log.stop().empty());
}

TEST_F(BrushStrokePainter, TinyStampsStillEnd)
{
    // Nine-pixel brushes at a small scale make stamps of width 0: every grid
    // step and jitter range is kept at 1, so the layers end.
    Brush nine(9, 9);
    const image_t brushes[2] = {nine.image(), nine.image()};
    const Picture src = kernel_test::randomPicture(20, 15, 6);
    Picture dst(20, 15);
    OilPaintStats stats;
    srand(9);
    ASSERT_TRUE(oil_paint_filter(src.data(), dst.data(), 20, 15, 80, 80, brushes, 2, 0.05f, &stats));
    EXPECT_EQ(stats.size_width[3], 0);
    EXPECT_EQ(stats.first_layer_stamps, 21 * 16);
    // Radius int(0.5) = 0 and no stamp large enough to paint: the source itself, opaque.
    EXPECT_EQ(dst.bytes, src.bytes);

    // At scale 1 a nine-pixel brush is the smallest the painter takes.
    ASSERT_TRUE(oil_paint_filter(src.data(), dst.data(), 20, 15, 80, 80, brushes, 2, 1.0f, &stats));
    EXPECT_EQ(stats.size_width[0], 4);
    EXPECT_EQ(stats.size_width[3], 2);
}

}  // namespace
