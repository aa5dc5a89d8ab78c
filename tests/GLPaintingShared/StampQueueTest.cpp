// The stamps queued along a stroke segment: how many, where, their vertices,
// and a segment too long for the arrays, which is flushed and goes on.

#include "GLPaintingViewController/Shared/StampQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Stamp {
    float x, Y;
};

// The centres of the queued stamps.
std::vector<Stamp> centres()
{
    std::vector<Stamp> out;
    for (int v = 0; v < cur_vertex; v += kVerticesPerStamp) {
        const float* q = vertexBuffer + v * 2;
        out.push_back({(q[0] + q[2]) / 2, (q[1] + q[5]) / 2});
    }
    return out;
}

const auto noFlush = [] { FAIL() << "flushed a short segment"; };

TEST(StampQueue, SegmentsStampEverySpacingAndNeverAtTheirEnd)
{
    struct Case {
        const char* what;
        float x0, y0, x1, y1, spacing;
        std::vector<float> xs;
    };
    // brushRadius 40 at scale 1 gives spacing 10; at scale 2 it halves.
    const Case cases[] = {
        {"length 0", 10, 10, 10, 10, 10, {10}},
        {"25 units", 10, 10, 35, 10, 10, {10, 18.333f, 26.667f}},
        {"exactly two spacings", 0, 10, 20, 10, 10, {0, 10}},
        {"scale 2", 10, 10, 35, 10, 5, {10, 15, 20, 25, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetStampQueue();
        queueSegment(c.x0, c.y0, c.x1, c.y1, {c.spacing, 256, 600}, noFlush);
        const auto got = centres();
        ASSERT_EQ(got.size(), c.xs.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.xs[i], 1e-3);
            EXPECT_FLOAT_EQ(got[i].Y, 590);  // content height - y
        }
    }
}

TEST(StampQueue, EachStampIsTwoTrianglesOfHalfSideGWithTheWholeBrush)
{
    resetStampQueue();
    queueSegment(100, 50, 100, 50, {10, 128, 600}, noFlush);
    ASSERT_EQ(cur_vertex, 6);
    const float vertices[] = {-28, 422, 228, 422, -28, 678, -28, 678, 228, 422, 228, 678};
    const float coords[] = {0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1};
    for (int i = 0; i < 12; ++i) {
        EXPECT_FLOAT_EQ(vertexBuffer[i], vertices[i]) << i;
        EXPECT_FLOAT_EQ(coordBuffer[i], coords[i]) << i;
    }
    EXPECT_FALSE(g_stamp_bounds.empty);
    EXPECT_FLOAT_EQ(g_stamp_bounds.minX, -28);
    EXPECT_FLOAT_EQ(g_stamp_bounds.maxY, 678);
}

TEST(StampQueue, AFullQueueIsFlushedAndTheSegmentGoesOn)
{
    // 800 units at spacing 0.05: 16,000 stamps, more than the arrays hold.
    resetStampQueue();
    std::vector<Stamp> all;
    int flushes = 0;
    queueSegment(0, 10, 800, 10, {0.05f, 51.2f, 600}, [&] {
        ++flushes;
        EXPECT_EQ(cur_vertex, kStampVertexCapacity - kStampVertexCapacity % kVerticesPerStamp);
        const auto part = centres();
        all.insert(all.end(), part.begin(), part.end());
    });
    const auto rest = centres();
    all.insert(all.end(), rest.begin(), rest.end());
    EXPECT_EQ(flushes, 2);
    ASSERT_EQ(all.size(), 16000u);
    for (size_t i = 0; i < all.size(); i += 997)
        EXPECT_NEAR(all[i].x, 800.0f * float(i) / 16000.0f, 1e-2) << i;
}

}  // namespace
