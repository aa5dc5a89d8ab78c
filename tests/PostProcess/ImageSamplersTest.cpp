#include "PostProcess/Additional/ImageSamplers.h"

#include "KernelTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using kernel_test::CurrentImage;
using kernel_test::Picture;

constexpr float kByte = 0.003921569f;

// The mean of the listed pixels the way the ring mean forms it: single-precision
// sums of byte * 0.003921569 in the given order, times 1 / count.
RGBTriple floatMean(const Picture& p, std::initializer_list<std::pair<int, int>> points)
{
    float r = 0, g = 0, b = 0;
    for (auto [x, y] : points) {
        r += p.at(x, y)[1] * kByte;
        g += p.at(x, y)[2] * kByte;
        b += p.at(x, y)[3] * kByte;
    }
    const float inv = 1.0f / float(points.size());
    return {r * inv, g * inv, b * inv};
}

void expectTriple(const RGBTriple& v, const RGBTriple& e)
{
    EXPECT_EQ(v.r, e.r);
    EXPECT_EQ(v.g, e.g);
    EXPECT_EQ(v.b, e.b);
}

TEST(ImageSamplers, RingMeanSkipsTheCentreAndPointsOutside)
{
    Picture p = kernel_test::randomPicture(6, 5, 1);
    CurrentImage current(p);
    expectTriple(do_blur(2, 2, 1), floatMean(p, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}));
    // At a corner only three neighbours are inside.
    expectTriple(do_blur(0, 0, 1), floatMean(p, {{1, 0}, {0, 1}, {1, 1}}));
    // Distance 2.5 truncates toward zero: 2 - 2.5 = -0.5 reads column 0 and
    // 2 + 2.5 = 4.5 column 4.
    expectTriple(do_blur(2, 2, 2.5f), floatMean(p, {{0, 0}, {2, 0}, {4, 0}, {0, 2}, {4, 2}, {0, 4}, {2, 4}, {4, 4}}));
    // A whole distance with every neighbour inside reads the same ring.
    expectTriple(do_blur(2, 2, 2.0f), floatMean(p, {{0, 0}, {2, 0}, {4, 0}, {0, 2}, {4, 2}, {0, 4}, {2, 4}, {4, 4}}));
    // Distance 3.5: only 2 + 3.5 = 5.5 in x with the row itself stays inside.
    expectTriple(do_blur(2, 2, 3.5f), floatMean(p, {{5, 2}}));
    // Truncation toward zero keeps -0.5 at 0: at d = 0.5 every sample is the pixel itself.
    expectTriple(do_blur(0, 0, 0.5f), floatMean(p, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}));
}

TEST(ImageSamplers, EmptyNeighbourhoodsGiveBlack)
{
    Picture p = kernel_test::flatPicture(4, 4, 200, 150, 100);
    CurrentImage current(p);
    expectTriple(do_blur(-10, -10, 1), {0, 0, 0});
    expectTriple(do_blur(1, 1, 100), {0, 0, 0});
    expectTriple(do_blur2(1, 1, 0), {0, 0, 0});
    expectTriple(do_blur2(1, 1, -2), {0, 0, 0});
    expectTriple(do_blur3(-50, -50, 2, 1), {0, 0, 0});
    expectTriple(do_blur(1, 1, std::nanf("")), {0, 0, 0});
}

TEST(ImageSamplers, NoCurrentImageGivesBlack)
{
    Picture none;
    CurrentImage current(none);
    gp_data = nullptr;
    expectTriple(do_blur(0, 0, 1), {0, 0, 0});
    expectTriple(do_blur2(0, 0, 1), {0, 0, 0});
    expectTriple(do_blur3(0, 0, 1, 1), {0, 0, 0});
    EXPECT_EQ(do_edge_detection(0, 0, 1, false, 0, 0), 0.0f);
}

TEST(ImageSamplers, BoxMeanOfTwoRByTwoRWithClampedReads)
{
    Picture p = kernel_test::randomPicture(5, 4, 2);
    CurrentImage current(p);
    // r = 1: the 2 x 2 block (x - 1..x, y - 1..y), summed column by column.
    const RGBTriple v = do_blur2(3, 2, 1);
    float r = 0;
    for (auto [x, y] : {std::pair{2, 1}, {2, 2}, {3, 1}, {3, 2}})
        r += p.at(x, y)[1] * kByte;
    EXPECT_EQ(v.r, float(double(r) / 4.0));
    // At the corner every read clamps to pixel (0, 0).
    const RGBTriple corner = do_blur2(0, 0, 1);
    float c = 0;
    for (int i = 0; i < 4; ++i)
        c += p.at(0, 0)[2] * kByte;
    EXPECT_EQ(corner.g, float(double(c) / 4.0));
    // A box far larger than the picture still averages clamped reads.
    const RGBTriple big = do_blur2(2, 2, 50);
    EXPECT_GE(big.b, 0.0f);
    EXPECT_LE(big.b, 1.0f);
}

TEST(ImageSamplers, GridMeanUsesIntegerDivisionAndSkipsPointsOutside)
{
    Picture p = kernel_test::flatPicture(4, 4, 0, 0, 0);
    p.set(0, 0, 10, 20, 30);
    p.set(1, 0, 11, 25, 30);
    CurrentImage current(p);
    // Box from (-1, -1) to (0, 0), step 1: only (0, 0) is inside.
    expectTriple(do_blur3(0, 0, 1, 1), {float(10 * (1.0 / 255)), float(20 * (1.0 / 255)), float(30 * (1.0 / 255))});
    // Box from (0, -1) to (1, 0): (0, 0) and (1, 0); (10 + 11) / 2 truncates to 10.
    const RGBTriple two = do_blur3(1, 0, 1, 1);
    EXPECT_EQ(two.r, float(10 * (1.0 / 255)));
    EXPECT_EQ(two.g, float(22 * (1.0 / 255)));
    // A step larger than 2r samples only the corner (x - r, y - r).
    const RGBTriple corner = do_blur3(2, 1, 1, 5);
    EXPECT_EQ(corner.r, float(11 * (1.0 / 255)));
    // A step below 1 counts as 1 instead of looping forever.
    const RGBTriple zero = do_blur3(1, 0, 1, 0), one = do_blur3(1, 0, 1, 1);
    EXPECT_EQ(zero.r, one.r);
    EXPECT_EQ(zero.g, one.g);
}

TEST(ImageSamplers, EdgeDetection)
{
    Picture flat = kernel_test::flatPicture(6, 6, 90, 120, 30);
    {
        CurrentImage current(flat);
        EXPECT_EQ(do_edge_detection(3, 3, 1, false, 0, 0), 0.0f);
        EXPECT_EQ(do_edge_detection(0, 5, 2, false, 0, 0), 0.0f);
    }
    // Black left half, white right half: the full Sobel response clamps to 1.
    Picture edge = kernel_test::flatPicture(6, 6, 0, 0, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 3; x < 6; ++x)
            edge.set(x, y, 255, 255, 255);
    {
        CurrentImage current(edge);
        EXPECT_EQ(do_edge_detection(3, 2, 1, false, 0, 0), 1.0f);
        EXPECT_EQ(do_edge_detection(2, 2, 1, false, 0, 0), 1.0f);
        EXPECT_EQ(do_edge_detection(0, 2, 1, false, 0, 0), 0.0f);
    }
    // One column of grey 20 to the right: gx = 4 * 20, magnitude 80 / 255.
    Picture line = kernel_test::flatPicture(6, 6, 0, 0, 0);
    for (int y = 0; y < 6; ++y)
        line.set(4, y, 20, 20, 20);
    {
        CurrentImage current(line);
        EXPECT_EQ(do_edge_detection(3, 3, 1, false, 0, 0), float(80.0 * (1.0 / 255.0)));
        // Reads past the border clamp to the edge pixels: at column 5 the
        // right neighbours repeat column 5 and the left ones are the line.
        EXPECT_EQ(do_edge_detection(5, 3, 1, false, 0, 0), float(80.0 * (1.0 / 255.0)));
    }
}

TEST(ImageSamplers, EdgeDetectionJitterDrawsTwiceForEachNeighbour)
{
    Picture p = kernel_test::randomPicture(20, 20, 3);
    CurrentImage current(p);
    // A jitter range of exactly 1 samples where the plain kernel does ...
    srandom(99);
    const float jittered = do_edge_detection(10, 10, 2, true, 1, 1);
    const long after = random();
    EXPECT_EQ(jittered, do_edge_detection(10, 10, 2, false, 0, 0));
    // ... and has consumed sixteen draws of the sequence.
    srandom(99);
    for (int i = 0; i < 16; ++i)
        random();
    EXPECT_EQ(after, random());
    // The same sequence gives the same result.
    srandom(5);
    const float a = do_edge_detection(10, 10, 3, true, 0.2f, 2.0f);
    srandom(5);
    EXPECT_EQ(a, do_edge_detection(10, 10, 3, true, 0.2f, 2.0f));
    EXPECT_GE(a, 0.0f);
    EXPECT_LE(a, 1.0f);
}

}  // namespace
