#include "GraphicsTestUtil.h"

#include "graphics/BitmapContext.h"
#include "graphics/Image.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t A = 0xFFFF0000, B = 0xFF00FF00, C = 0xFF0000FF, D = 0xFFFFFFFF;

std::vector<uint32_t> drawn(const gfx::ImageRef& image, int width, int height)
{
    auto context = gfx::BitmapContext::create(width, height, gfx::AlphaInfo::PremultipliedFirst);
    EXPECT_TRUE(context.ok());
    image->drawInContext(**context, gfx::Rect(0, 0, width, height));
    return gfx_test::allPixels(*(*context)->makeImage());
}

TEST(StretchableImage, TheCapsKeepTheirSizeAndTheMiddleStretches)
{
    const auto plain = gfx::Image::make(gfx_test::argbBitmap(5, 1, {A, A, B, C, C}));
    const auto stretchable = plain->stretchableImageWithLeftCapWidth(2, 0);
    EXPECT_EQ(stretchable->leftCapWidth(), 2);
    EXPECT_EQ(stretchable->size(), plain->size());
    EXPECT_EQ(drawn(stretchable, 11, 1), (std::vector<uint32_t>{A, A, B, B, B, B, B, B, B, C, C}));
    // Without caps the whole picture scales.
    EXPECT_EQ(plain->leftCapWidth(), 0);
    EXPECT_NE(drawn(plain, 11, 1), drawn(stretchable, 11, 1));
}

TEST(StretchableImage, BothDirectionsStretchByTheirMiddle)
{
    // 3 x 3: the corners stay, the middle row and column stretch.
    const auto image = gfx::Image::make(gfx_test::argbBitmap(3, 3, {A, B, A, C, D, C, A, B, A}))
                           ->stretchableImageWithLeftCapWidth(1, 1);
    const auto pixels = drawn(image, 5, 4);
    EXPECT_EQ(pixels, (std::vector<uint32_t>{A, B, B, B, A,  //
                                             C, D, D, D, C,  //
                                             C, D, D, D, C,  //
                                             A, B, B, B, A}));
}

}  // namespace
