#include "postcard/views/PCImageUtilities.h"

#include "graphics/Bitmap.h"
#include "graphics/Orientation.h"

#include <gtest/gtest.h>

using gfx::Orientation;

namespace {

// 3 x 2 pixels, each of its own colour: any turn or mirror shows.
gfx::BitmapRef asymmetricFixture()
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 6; ++i) {
        const uint8_t colour[4] = {255, static_cast<uint8_t>(40 * i), static_cast<uint8_t>(250 - 40 * i),
                                   static_cast<uint8_t>(i % 2 ? 200 : 30)};
        pixels.insert(pixels.end(), colour, colour + 4);
    }
    return *gfx::Bitmap::create(3, 2, gfx::AlphaInfo::PremultipliedFirst, std::move(pixels));
}

std::vector<uint8_t> packed(const gfx::Bitmap& bitmap)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < bitmap.height(); ++y)
        out.insert(out.end(), bitmap.row(y), bitmap.row(y) + bitmap.width() * 4);
    return out;
}

TEST(PostcardImageUtilities, EveryOrientationIsDrawnUpright)
{
    const gfx::BitmapRef fixture = asymmetricFixture();
    for (int o = 0; o < 8; ++o) {
        SCOPED_TRACE(o);
        const auto orientation = static_cast<Orientation>(o);
        const auto image = gfx::Image::make(fixture, 1, orientation);
        const auto upright = PCImageUtilities::resizeImage(image, image->size());
        ASSERT_TRUE(upright);
        EXPECT_EQ(upright->orientation(), Orientation::Up);
        const gfx::BitmapRef expected = gfx::applyOrientation(fixture, orientation);
        ASSERT_EQ(upright->pixelWidth(), expected->width());
        ASSERT_EQ(upright->pixelHeight(), expected->height());
        EXPECT_EQ(packed(*upright->bitmap()), packed(*expected));
    }
}

TEST(PostcardImageUtilities, AspectFillCutsTheOverflowEvenly)
{
    const gfx::Rect fill =
        PCImageUtilities::fitDrawRect({3000, 2000}, PCImageUtilities::ContentModeAspectFill, {374, 254});
    EXPECT_NEAR(fill.size.width, 381, 1e-3);
    EXPECT_NEAR(fill.size.height, 254, 1e-3);
    EXPECT_NEAR(fill.origin.x, -3.5, 1e-3);
    EXPECT_NEAR(fill.origin.y, 0, 1e-3);
    const gfx::Rect fit =
        PCImageUtilities::fitDrawRect({3000, 2000}, PCImageUtilities::ContentModeAspectFit, {374, 254});
    EXPECT_NEAR(fit.size.width, 374, 1e-3);
    EXPECT_NEAR(fit.origin.y, (254 - 374 * 2000.0 / 3000) / 2, 1e-3);
    const gfx::Rect plain = PCImageUtilities::fitDrawRect({30, 20}, 0, {10, 10});
    EXPECT_EQ(plain, gfx::Rect(-10, -5, 30, 20));

    const auto picture = gfx::Image::make(
        *gfx::Bitmap::create(30, 20, gfx::AlphaInfo::NoneSkipLast, std::vector<uint8_t>(30 * 20 * 4, 128)));
    const auto filled = PCImageUtilities::resizeImage(picture, PCImageUtilities::ContentModeAspectFill, {15, 15});
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->pixelWidth(), 15);
    EXPECT_EQ(filled->pixelHeight(), 15);
}

TEST(PostcardImageUtilities, ACropClosesAThinGapAtTheEdge)
{
    const gfx::Size image(300, 200);
    const auto xFor = [&](gfx::Float offsetX) {
        return PCImageUtilities::cropDrawRect(image, Orientation::Up, {offsetX, 0}, {300, 200}, {300, 200}).origin.x;
    };
    EXPECT_EQ(xFor(-2.5f), 0);
    EXPECT_EQ(xFor(-3), 0);
    EXPECT_EQ(xFor(-4), 4);
    EXPECT_EQ(xFor(10), -10);
    // Up counts the offset from the top, the drawing space from the bottom.
    EXPECT_EQ(PCImageUtilities::cropDrawRect(image, Orientation::Up, {0, 50}, {150, 100}, {150, 100}),
              gfx::Rect(0, -50, 300, 200));
}

}  // namespace
