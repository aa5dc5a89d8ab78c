#include "GraphicsTestUtil.h"

#include "graphics/BitmapContext.h"

#include <gtest/gtest.h>

using namespace gfx;
using gfx_test::argbBitmap;
using gfx_test::pixelAt;

namespace {
// A 4 x 1 context of one opaque colour.
BitmapContextRef filledRow(const Color& colour)
{
    auto ctx = BitmapContext::create(4, 1, AlphaInfo::PremultipliedFirst).value();
    ctx->setFillColor(colour);
    ctx->fillRect(Rect(0, 0, 4, 1));
    return ctx;
}
}  // namespace

// Multiply scales each channel by the source's: a fill that covers whole
// pixels must still read what is there (it is no plain replacement).
TEST(BitmapContextMultiply, ScalesWhatIsThereByTheSource)
{
    auto ctx = filledRow(Color::rgba(1, 0.5, 0, 1));
    ctx->setBlendMode(BlendMode::Multiply);
    ctx->setFillColor(Color::rgba(0.5, 0.5, 0.5, 1));
    ctx->fillRect(Rect(0, 0, 2, 1));
    EXPECT_EQ(pixelAt(*ctx->makeImage(), 0, 0), 0xFF804000u);
    EXPECT_EQ(pixelAt(*ctx->makeImage(), 3, 0), 0xFFFF8000u) << "outside the fill";

    // White keeps the picture as it is.
    ctx->setFillColor(Color::white());
    ctx->fillRect(Rect(2, 0, 2, 1));
    EXPECT_EQ(pixelAt(*ctx->makeImage(), 3, 0), 0xFFFF8000u);
}

TEST(BitmapContextMultiply, AppliesToImagesToo)
{
    auto ctx = filledRow(Color::white());
    ctx->setBlendMode(BlendMode::Multiply);
    ctx->drawImage(Rect(0, 0, 4, 1), *argbBitmap(4, 1, {0xFF000000, 0xFF808080, 0xFFFF0000, 0xFFFFFFFF}));
    const auto image = ctx->makeImage();
    EXPECT_EQ(pixelAt(*image, 0, 0), 0xFF000000u);
    EXPECT_EQ(pixelAt(*image, 1, 0), 0xFF808080u);
    EXPECT_EQ(pixelAt(*image, 2, 0), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(*image, 3, 0), 0xFFFFFFFFu);
}

// The mask's grey decides how much of a drawing shows: white all, black
// nothing, grey a blend; beyond the rectangle nothing at all.
TEST(BitmapContextClipToMask, GreyDecidesHowMuchShows)
{
    auto ctx = filledRow(Color::black());
    const auto mask = argbBitmap(3, 1, {0xFFFFFFFF, 0xFF000000, 0xFF808080});
    ctx->clipToMask(Rect(0, 0, 3, 1), *mask);
    ctx->setFillColor(Color::white());
    ctx->fillRect(Rect(0, 0, 4, 1));
    const auto image = ctx->makeImage();
    EXPECT_EQ(pixelAt(*image, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(*image, 1, 0), 0xFF000000u);
    EXPECT_EQ(pixelAt(*image, 2, 0), 0xFF808080u);
    EXPECT_EQ(pixelAt(*image, 3, 0), 0xFF000000u) << "outside the mask's rectangle";
}

// A one-to-one image copy would otherwise bypass every clip.
TEST(BitmapContextClipToMask, ClipsImageCopies)
{
    auto ctx = filledRow(Color::black());
    ctx->clipToMask(Rect(0, 0, 4, 1), *argbBitmap(2, 1, {0xFF000000, 0xFFFFFFFF}));
    ctx->drawImage(Rect(0, 0, 4, 1), *argbBitmap(4, 1, {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF}));
    const auto image = ctx->makeImage();
    EXPECT_EQ(pixelAt(*image, 0, 0), 0xFF000000u);
    EXPECT_EQ(pixelAt(*image, 3, 0), 0xFF0000FFu);
}

// The mask is stretched over the rectangle and laid as drawImage lays a
// bitmap: its top row at the rectangle's top in a y-up space.
TEST(BitmapContextClipToMask, StretchesTheMaskOverTheRectangleUpright)
{
    auto ctx = BitmapContext::create(2, 4, AlphaInfo::PremultipliedLast).value();
    ctx->setInterpolationQuality(InterpolationQuality::None);
    ctx->clipToMask(Rect(0, 0, 2, 4), *argbBitmap(1, 2, {0xFFFFFFFF, 0xFF000000}));
    ctx->setFillColor(Color::rgba(0, 1, 0, 1));
    ctx->fillRect(Rect(0, 0, 2, 4));
    const auto image = ctx->makeImage();
    EXPECT_EQ(pixelAt(*image, 1, 0), 0xFF00FF00u) << "top rows painted";
    EXPECT_EQ(pixelAt(*image, 1, 1), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(*image, 1, 2), 0u) << "bottom rows untouched";
    EXPECT_EQ(pixelAt(*image, 1, 3), 0u);
}

// Saving the state keeps the mask; restoring it lifts the clip; two masks
// intersect.
TEST(BitmapContextClipToMask, FollowsTheGraphicsStateAndIntersects)
{
    auto ctx = filledRow(Color::black());
    ctx->saveGState();
    ctx->clipToMask(Rect(0, 0, 4, 1), *argbBitmap(4, 1, {0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}));
    ctx->clipToMask(Rect(0, 0, 4, 1), *argbBitmap(4, 1, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF808080}));
    ctx->setFillColor(Color::white());
    ctx->fillRect(Rect(0, 0, 4, 1));
    auto image = ctx->makeImage();
    EXPECT_EQ(pixelAt(*image, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(*image, 1, 0), 0xFF000000u);
    EXPECT_EQ(pixelAt(*image, 2, 0), 0xFF000000u);
    EXPECT_EQ(pixelAt(*image, 3, 0), 0xFF808080u);
    ctx->restoreGState();
    ctx->setFillColor(Color::white());
    ctx->fillRect(Rect(0, 0, 4, 1));
    image = ctx->makeImage();
    EXPECT_EQ(pixelAt(*image, 1, 0), 0xFFFFFFFFu) << "no clip after the restore";
}
