#include "PromoboardSDK/views/PMImageUtils.h"

#include "graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Pixel = std::array<uint8_t, 4>;  // A, R, G, B premultiplied

// A picture of `width` pixels a row, the given pixels row by row.
gfx::ImageRef pictureOf(int width, const std::vector<Pixel>& pixels, float scale = 1)
{
    std::vector<uint8_t> bytes;
    for (const Pixel& p : pixels)
        bytes.insert(bytes.end(), p.begin(), p.end());
    const int height = static_cast<int>(pixels.size()) / width;
    return gfx::Image::make(
        gfx::Bitmap::create(width, height, gfx::AlphaInfo::PremultipliedFirst, std::move(bytes)).value(), scale);
}

std::vector<Pixel> pixelsOf(const gfx::ImageRef& image)
{
    const std::vector<uint8_t> bytes = image->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    std::vector<Pixel> pixels;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
    return pixels;
}

TEST(PMImageUtilsTest, GreyIsThePixelsWeightedSumWithItsAlphaKept)
{
    struct Case {
        Pixel in, out;
    } cases[] = {
        {{255, 200, 100, 50}, {255, 124, 124, 124}},  // 60 + 59 + 5.5, cut
        {{255, 255, 0, 0}, {255, 76, 76, 76}},        // red weighs 0.3 ...
        {{255, 0, 0, 255}, {255, 28, 28, 28}},        // ... blue 0.11
        {{128, 100, 50, 0}, {128, 59, 59, 59}},       // premultiplied values, alpha kept
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    std::vector<Pixel> row;
    for (const Case& c : cases)
        row.push_back(c.in);
    const std::vector<Pixel> grey = pixelsOf(PMImageUtils::convertToGrayscale(pictureOf(int(row.size()), row)));
    ASSERT_EQ(grey.size(), row.size());
    for (size_t i = 0; i < row.size(); ++i)
        EXPECT_EQ(grey[i], cases[i].out) << "pixel " << i;
}

TEST(PMImageUtilsTest, GreyKeepsTheRowsInOrderAtOnePixelAPoint)
{
    // Top half red, bottom half blue, two pixels a point.
    const Pixel red{255, 255, 0, 0}, blue{255, 0, 0, 255};
    const gfx::ImageRef grey =
        PMImageUtils::convertToGrayscale(pictureOf(2, {red, red, red, red, blue, blue, blue, blue}, 2));
    EXPECT_EQ(grey->scale(), 1);
    ASSERT_EQ(grey->pixelWidth(), 1);
    ASSERT_EQ(grey->pixelHeight(), 2);
    EXPECT_EQ(pixelsOf(grey), (std::vector<Pixel>{{255, 76, 76, 76}, {255, 28, 28, 28}}));
}

TEST(PMImageUtilsTest, APictureSmallerThanAPointComesBackAsItWas)
{
    const gfx::ImageRef tiny = pictureOf(1, {{255, 1, 2, 3}}, 2);
    EXPECT_EQ(PMImageUtils::convertToGrayscale(tiny), tiny);
    EXPECT_EQ(PMImageUtils::convertToGrayscale(nullptr), nullptr);
}

TEST(PMImageUtilsTest, BrighteningAddsTheAmountWithinZeroAndAlpha)
{
    const std::vector<Pixel> in = {{255, 10, 200, 250}, {128, 100, 120, 0}, {0, 0, 0, 0}};
    struct Case {
        int amount;
        std::vector<Pixel> out;
    } cases[] = {
        {50, {{255, 60, 250, 255}, {128, 128, 128, 50}, {0, 0, 0, 0}}},
        {-20, {{255, 0, 180, 230}, {128, 80, 100, 0}, {0, 0, 0, 0}}},
        {999, {{255, 255, 255, 255}, {128, 128, 128, 128}, {0, 0, 0, 0}}},  // clamped to 255
        {-999, {{255, 0, 0, 0}, {128, 0, 0, 0}, {0, 0, 0, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pixelsOf(PMImageUtils::brightenImage(pictureOf(3, in), c.amount)), c.out) << c.amount;
}

TEST(PMImageUtilsTest, ScalingFillsTheSizeUpright)
{
    const Pixel red{255, 255, 0, 0}, blue{255, 0, 0, 255};
    const gfx::ImageRef scaled = PMImageUtils::scaleToSize(gfx::Size{3, 4}, pictureOf(1, {red, blue}));
    ASSERT_TRUE(scaled);
    ASSERT_EQ(scaled->pixelWidth(), 3);
    ASSERT_EQ(scaled->pixelHeight(), 4);
    const std::vector<Pixel> pixels = pixelsOf(scaled);
    EXPECT_EQ(pixels.front(), red);
    EXPECT_EQ(pixels.back(), blue);
}

}  // namespace
