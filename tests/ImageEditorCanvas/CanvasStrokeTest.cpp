#include "CanvasTestUtil.h"

#include "ImageEditorViewController/Canvas/Canvas.h"

#include "uikit/HeadlessDriver.h"
#include "uikit/Window.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using canvas_test::maskImage;
using canvas_test::pixelAt;
using canvas_test::solidImage;
using gfx::Point;

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// A canvas at the window's origin whose every stamp paints exactly one pixel,
// the stamp's centre: a red texture the canvas's size through a mask of
// 2r x 2r that is white only at (r, r), which lands one to one on the centre.
class CanvasStrokeTest : public ::testing::Test {
protected:
    std::shared_ptr<Canvas> makeCanvas(int radius)
    {
        auto canvas = std::make_shared<Canvas>(gfx::Rect(0, 0, 64, 48));
        canvas->setCur_texture(solidImage(64, 48, 0xFFFF0000));
        canvas->setImg_mask(
            maskImage(2 * radius, 2 * radius, [radius](int x, int y) { return x == radius && y == radius; }));
        canvas->setDraw_radius(float(radius));
        driver.window().addSubview(canvas);
        return canvas;
    }

    static PixelSet paintedPixels(const Canvas& canvas)
    {
        const auto image = canvas.get_image();
        PixelSet painted;
        for (int y = 0; y < image->pixelHeight(); ++y)
            for (int x = 0; x < image->pixelWidth(); ++x)
                if (pixelAt(*image, x, y) != 0)
                    painted.insert({x, y});
        return painted;
    }

    ui::HeadlessDriver driver;
};

}  // namespace

// The previous stamp, then a second move: stamps every radius in between,
// then one at the new point.
TEST_F(CanvasStrokeTest, InterpolatesEveryRadiusBetweenMoves)
{
    struct Case {
        const char* what;
        int radius;
        Point from, to;
        PixelSet stamps;
    } cases[] = {
        {"5r away: 4 stamps r apart and one at the point",
         4,
         {10, 10},
         {30, 10},
         {{10, 10}, {14, 10}, {18, 10}, {22, 10}, {26, 10}, {30, 10}}},
        {"5r to the left", 4, {30, 10}, {10, 10}, {{30, 10}, {26, 10}, {22, 10}, {18, 10}, {14, 10}, {10, 10}}},
        {"5r up", 4, {10, 30}, {10, 10}, {{10, 30}, {10, 26}, {10, 22}, {10, 18}, {10, 14}, {10, 10}}},
        {"1.5r: one two thirds of the way", 4, {10, 10}, {16, 10}, {{10, 10}, {14, 10}, {16, 10}}},
        {"under r: only the point", 4, {10, 10}, {13, 10}, {{10, 10}, {13, 10}}},
        {"diagonal 4r (3-4-5)", 5, {10, 10}, {22, 26}, {{10, 10}, {13, 14}, {16, 18}, {19, 22}, {22, 26}}},
        {"positions round down",
         4,
         {10.9f, 10.5f},
         {30.7f, 10.9f},
         {{10, 10}, {14, 10}, {18, 10}, {22, 10}, {26, 10}, {30, 10}}},
    };
    for (const Case& c : cases) {
        auto canvas = makeCanvas(c.radius);
        driver.touchDown(c.from);
        driver.touchMove(c.from);
        driver.touchMove(c.to);
        driver.touchUp(c.to);
        EXPECT_EQ(paintedPixels(*canvas), c.stamps) << c.what;
        canvas->removeFromSuperview();
    }
}

TEST_F(CanvasStrokeTest, TheFirstMoveNeverInterpolates)
{
    auto canvas = makeCanvas(4);
    driver.touchDown({10, 10});
    driver.touchMove({30, 10});
    driver.touchUp({30, 10});
    EXPECT_EQ(paintedPixels(*canvas), (PixelSet{{30, 10}}));

    // A new stroke starts afresh: its first move does not join the last one.
    driver.touchDown({10, 20});
    driver.touchMove({10, 40});
    driver.touchUp({10, 40});
    EXPECT_EQ(paintedPixels(*canvas), (PixelSet{{30, 10}, {10, 40}}));
}

TEST_F(CanvasStrokeTest, ATouchWithoutMovePaintsNothing)
{
    auto canvas = makeCanvas(4);
    driver.tap({20, 20});
    EXPECT_TRUE(paintedPixels(*canvas).empty());
    EXPECT_FALSE(canvas->did_painting_begin());
}

// The radius is read again for every stamp: the editor changes it with the zoom.
TEST_F(CanvasStrokeTest, ReadsTheRadiusAtEachMove)
{
    auto canvas = makeCanvas(4);
    driver.touchDown({10, 10});
    driver.touchMove({10, 10});
    canvas->setDraw_radius(5);
    canvas->setImg_mask(maskImage(10, 10, [](int x, int y) { return x == 5 && y == 5; }));
    driver.touchMove({30, 10});
    driver.touchUp({30, 10});
    EXPECT_EQ(paintedPixels(*canvas), (PixelSet{{10, 10}, {15, 10}, {20, 10}, {25, 10}, {30, 10}}));
}

// A slider at its end can set a radius of 0 or next to it: the stroke still
// ends, and its empty stamps paint nothing.
TEST_F(CanvasStrokeTest, AStrokeWithAVanishingRadiusEnds)
{
    for (const float radius : {0.0f, 1e-30f}) {
        auto canvas = makeCanvas(4);
        canvas->setDraw_radius(radius);
        driver.touchDown({2, 2});
        driver.touchMove({2, 2});
        driver.touchMove({60, 40});
        driver.touchUp({60, 40});
        EXPECT_TRUE(paintedPixels(*canvas).empty()) << radius;
        canvas->removeFromSuperview();
    }
}
