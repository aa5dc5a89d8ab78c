#include "AdjusterTestSupport.h"

#include "ImageEditorViewController/Adjusters/GammaTable.h"
#include "ImageEditorViewController/Adjusters/ImageAdjusterGamma.h"

#include <algorithm>

namespace {

using namespace adjuster_test;

class ImageAdjusterTilingTest : public ::testing::Test {
protected:
    // Runs a full-size adjustment of `source` to its end; the result.
    gfx::ImageRef adjustMain(ImageAdjuster& adjuster, const gfx::ImageRef& source)
    {
        adjuster.setDelegate(delegate);
        adjuster.setMain_image(source);
        adjuster.adjust_main_image();
        EXPECT_TRUE(runUntil([&] { return !delegate->main_ends.empty(); }));
        return delegate->main_ends.empty() ? nullptr : delegate->main_ends.back();
    }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(ImageAdjusterTilingTest, TilesGoDownEachColumnOfTilesBeforeTheNext)
{
    struct Case {
        int width;
        int height;
        std::vector<gfx::Rect> tiles;
    };
    for (const Case& c : {
             Case{257, 256, {{0, 0, 256, 256}, {256, 0, 1, 256}}},
             Case{256, 257, {{0, 0, 256, 256}, {0, 256, 256, 1}}},
             Case{300,
                  520,
                  {{0, 0, 256, 256},
                   {0, 256, 256, 256},
                   {0, 512, 256, 8},
                   {256, 0, 44, 256},
                   {256, 256, 44, 256},
                   {256, 512, 44, 8}}},
             Case{1, 1, {{0, 0, 1, 1}}},
         }) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        auto adjuster = std::make_shared<RecordingAdjuster>();
        delegate = std::make_shared<RecordingDelegate>();
        ASSERT_TRUE(adjustMain(*adjuster, noiseImage(c.width, c.height, 1)));
        std::vector<gfx::Rect> seen;
        for (const Tile& tile : adjuster->tiles) {
            seen.push_back(tile.rect);
            EXPECT_EQ(tile.width, int(tile.rect.width()));
            EXPECT_EQ(tile.height, int(tile.rect.height()));
        }
        EXPECT_EQ(seen, c.tiles);
    }
}

TEST_F(ImageAdjusterTilingTest, TheHookGetsPremultipliedARGBRowsOfTheTile)
{
    // Every pixel tells where it is; every seventh one is translucent.
    const auto pixel = [](int x, int y) -> std::array<uint8_t, 4> {
        const uint8_t alpha = (x + y) % 7 == 0 ? 128 : 255;
        return {alpha, uint8_t(std::min<int>(x % 256, alpha)), uint8_t(std::min<int>(y % 256, alpha)),
                uint8_t((x / 256) * 16 + (y / 256))};
    };
    auto adjuster = std::make_shared<RecordingAdjuster>();
    ASSERT_TRUE(adjustMain(*adjuster, makeImage(300, 260, pixel)));
    ASSERT_EQ(adjuster->tiles.size(), 4u);
    for (const Tile& tile : adjuster->tiles) {
        SCOPED_TRACE(testing::Message() << "tile at " << tile.rect.origin.x << ", " << tile.rect.origin.y);
        const int x0 = int(tile.rect.origin.x), y0 = int(tile.rect.origin.y);
        for (int y = 0; y < tile.height; ++y)
            for (int x = 0; x < tile.width; ++x) {
                const uint8_t* got = tile.bytes.data() + (size_t(y) * size_t(tile.width) + size_t(x)) * 4;
                const auto expected = pixel(x0 + x, y0 + y);
                ASSERT_EQ(std::vector<uint8_t>(got, got + 4), std::vector<uint8_t>(expected.begin(), expected.end()))
                    << "pixel " << x << ", " << y;
            }
    }
}

TEST_F(ImageAdjusterTilingTest, ANeutralRunReturnsTheImageByteForByte)
{
    // Tiles copied back stretched by a pixel would resample every tile.
    for (auto adjuster : {std::shared_ptr<ImageAdjuster>(std::make_shared<RecordingAdjuster>()),
                          std::shared_ptr<ImageAdjuster>(std::make_shared<ImageAdjusterGamma>())}) {
        const gfx::ImageRef source = noiseImage(257, 256, 7);
        delegate = std::make_shared<RecordingDelegate>();
        const gfx::ImageRef result = adjustMain(*adjuster, source);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->pixelWidth(), 257);
        EXPECT_EQ(result->pixelHeight(), 256);
        EXPECT_TRUE(argbPixels(result) == argbPixels(source));
    }
}

TEST_F(ImageAdjusterTilingTest, ProgressReachesTheDelegateOnTheMainThreadPerTenThousandPixels)
{
    auto gamma = std::make_shared<ImageAdjusterGamma>();
    // 300 x 100: 30,000 pixels in two tiles of 25,600 and 4,400.
    ASSERT_TRUE(adjustMain(*gamma, noiseImage(300, 100, 3)));
    drainMainLoop();
    EXPECT_EQ(delegate->progress, (std::vector<float>{1.0f / 3, 2.0f / 3, 1.0f}));
    EXPECT_FALSE(delegate->called_off_main_thread);
}

TEST_F(ImageAdjusterTilingTest, GammaMapsColoursThroughTheTableAndKeepsAlpha)
{
    ImageAdjuster::build_tables();
    const auto pixel = [](int x, int y) -> std::array<uint8_t, 4> {
        return {uint8_t(y == 0 ? 255 : 100), uint8_t(x), uint8_t(255 - x), uint8_t(x / 2)};
    };
    // Row 0 opaque; row 1 translucent (alpha 100), its colours at most the alpha.
    const auto translucent = [&](int x, int y) -> std::array<uint8_t, 4> {
        auto p = pixel(x, y);
        if (y == 1)
            for (int i = 1; i < 4; ++i)
                p[i] = std::min<uint8_t>(p[i], 100);
        return p;
    };
    const gfx::ImageRef source = makeImage(256, 2, translucent);
    auto gamma = std::make_shared<ImageAdjusterGamma>();
    gamma->view();
    gamma->setDelegate(delegate);
    gamma->setImage(source);
    gamma->sld_gamma()->setValue(1.9f);
    gamma->on_gamma_touch_up_inside(gamma->sld_gamma().get());
    ASSERT_TRUE(runUntil([&] { return !delegate->ends.empty(); }));
    const gfx::ImageRef result = delegate->ends.back().image;
    ASSERT_TRUE(result);
    const std::vector<uint8_t> in = argbPixels(source), out = argbPixels(result);
    for (size_t i = 0; i < in.size(); i += 4) {
        SCOPED_TRACE(testing::Message() << "pixel " << i / 4);
        ASSERT_EQ(out[i], in[i]) << "alpha is kept";
        for (size_t c = 1; c < 4; ++c) {
            const uint8_t mapped = g_gamma_table[size_t(in[i + c]) * kGammaTableColumns + 485];
            ASSERT_EQ(out[i + c], std::min(mapped, in[i])) << "channel " << c;
        }
    }
}

}  // namespace
