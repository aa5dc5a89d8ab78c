// The drawing preview's window around the finger: kept inside the picture,
// the marker moving instead (at most half the preview), and the read-back
// clamped to the framebuffer when zoomed far out.

#include "GLPaintingViewController/Shared/DrawingPreviewWindow.h"

#include <gtest/gtest.h>

TEST(DrawingPreviewWindow, FollowsTheFingerAndStopsAtThePicturesEdges)
{
    struct Case {
        const char* what;
        float qx, qy, zoom;
        float x, y, markerX, markerY;
    };
    // Preview 200 x 150, picture 800 x 600.
    const Case cases[] = {
        {"middle", 400, 300, 1, 300, 225, 100, 75},
        {"near the right edge", 790, 300, 1, 600, 225, 190, 75},
        {"past the right edge", 805, 300, 1, 600, 225, 200, 75},
        {"top left corner", 10, 10, 1, 0, 450, 10, 10},
        {"zoom 2 at the bottom", 400, 590, 2, 350, 0, 100, 130},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto w = drawingPreviewWindow(c.qx, c.qy, c.zoom, 200, 150, 800, 600);
        EXPECT_FLOAT_EQ(w.width, 200 / c.zoom);
        EXPECT_FLOAT_EQ(w.height, 150 / c.zoom);
        EXPECT_FLOAT_EQ(w.x, c.x);
        EXPECT_FLOAT_EQ(w.y, c.y);
        EXPECT_FLOAT_EQ(w.markerX, c.markerX);
        EXPECT_FLOAT_EQ(w.markerY, c.markerY);
    }
}

TEST(DrawingPreviewWindow, ReadBacksKeepToTheFramebuffer)
{
    struct Case {
        PixelBox wanted;
        PixelBox got;
    };
    const Case cases[] = {
        {{10, 20, 30, 40}, {10, 20, 30, 40}},
        // Zoomed out to 0.25, an 800 x 400 picture: the window is 800 x 600.
        {{0, -100, 800, 600}, {0, 0, 800, 400}},
        {{-5, -5, 10, 10}, {0, 0, 5, 5}},
        {{900, 0, 10, 10}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto got = clampToFramebuffer(c.wanted, 800, 400);
        EXPECT_EQ(got.x, c.got.x);
        EXPECT_EQ(got.y, c.got.y);
        EXPECT_EQ(got.width, c.got.width);
        EXPECT_EQ(got.height, c.got.height);
    }
}
