#include "graphics/PhotoBackground.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// A 2 x 1 picture of the two premultiplied R, G, B, A pixels given.
gfx::ImageRef twoPixels(std::array<uint8_t, 4> left, std::array<uint8_t, 4> right, gfx::AlphaInfo layout,
                        gfx::Orientation orientation = gfx::Orientation::Up, float scale = 1)
{
    std::vector<uint8_t> pixels(left.begin(), left.end());
    pixels.insert(pixels.end(), right.begin(), right.end());
    return gfx::Image::make(gfx::Bitmap::create(2, 1, layout, std::move(pixels)).value(), scale, orientation);
}

std::vector<uint8_t> premultipliedRGBA(const gfx::Image& image)
{
    return image.bitmap()->pixels(gfx::AlphaInfo::PremultipliedLast);
}

TEST(PhotoBackground, ClearPartsBecomeWhiteHalfClearOnesMixWithItAndOpaqueOnesStay)
{
    struct Case {
        std::array<uint8_t, 4> pixel;
        std::array<uint8_t, 4> flattened;
    };
    for (const Case& c : {Case{{0, 0, 0, 0}, {255, 255, 255, 255}}, Case{{128, 0, 0, 128}, {255, 127, 127, 255}},
                          Case{{0, 0, 51, 51}, {204, 204, 255, 255}}, Case{{10, 20, 30, 255}, {10, 20, 30, 255}}}) {
        SCOPED_TRACE(testing::Message() << int(c.pixel[0]) << ", " << int(c.pixel[3]));
        // The second pixel keeps the picture from being opaque as a whole.
        const auto flat = gfx::PhotoBackground::flattened(
            twoPixels(c.pixel, {0, 0, 0, 0}, gfx::AlphaInfo::PremultipliedLast, gfx::Orientation::Right, 2));
        ASSERT_TRUE(flat);
        EXPECT_TRUE(flat->bitmap()->isOpaque());
        const auto px = premultipliedRGBA(*flat);
        EXPECT_EQ((std::array<uint8_t, 4>{px[0], px[1], px[2], px[3]}), c.flattened);
        EXPECT_EQ(flat->orientation(), gfx::Orientation::Right) << "shown as the photo was";
        EXPECT_EQ(flat->scale(), 2);
    }
}

TEST(PhotoBackground, AnOpaquePictureOrNoneIsAnsweredAsItIs)
{
    const auto opaque = twoPixels({1, 2, 3, 255}, {4, 5, 6, 255}, gfx::AlphaInfo::PremultipliedLast);
    EXPECT_EQ(gfx::PhotoBackground::flattened(opaque), opaque);
    const auto skip = twoPixels({1, 2, 3, 0}, {4, 5, 6, 0}, gfx::AlphaInfo::NoneSkipLast);
    EXPECT_EQ(gfx::PhotoBackground::flattened(skip), skip)
        << "a layout without alpha is opaque whatever its fourth byte";
    EXPECT_EQ(gfx::PhotoBackground::flattened(nullptr), nullptr);
}

}  // namespace
