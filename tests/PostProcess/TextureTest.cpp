#include "PostProcess/Additional/Texture.h"

#include "KernelTestUtil.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "graphics/Bitmap.h"
#include "graphics/Image.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

using kernel_test::Picture;

// A texture whose pixel (x, y) has the bytes given by f(x, y, byte index).
template <typename F>
TextureRef makeTexture(int w, int h, F f)
{
    TextureRef t = tex_create_empty(w, h, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                t->pixel(x, y)[c] = uint8_t(f(x, y, c));
    return t;
}

std::array<uint8_t, 3> sample(const TextureRef& t, float u, float v)
{
    std::array<uint8_t, 3> out{};
    tex_get_pixel_bilinear(out.data(), t, u, v);
    return out;
}

std::array<uint8_t, 3> sampleRgba(const TextureRef& t, float u, float v)
{
    std::array<uint8_t, 3> out{};
    tex_get_pixel_bilinear_rgba(out.data(), t, u, v);
    return out;
}

TEST(Texture, EmptyTextureOfTheAskedSizeAndRefusedSizes)
{
    TextureRef t = tex_create_empty(7, 3, 4);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 7);
    EXPECT_EQ(t->height, 3);
    EXPECT_EQ(t->bytes_per_pixel, 4);
    EXPECT_FALSE(tex_create_empty(0, 3, 4));
    EXPECT_FALSE(tex_create_empty(5, -1, 4));
    EXPECT_FALSE(tex_create_empty(200000, 200000, 4));  // beyond the pixel limit
    tex_free(t);
    EXPECT_FALSE(t);
    tex_free(t);  // freeing nothing is harmless
}

TEST(Texture, RescaleCopiesNearestPixelsWithAMinimumOfTen)
{
    Picture src = kernel_test::randomPicture(40, 20, 21, true);
    TextureRef half = tex_create(40, 20, src.data(), 4, 0.5f, 0.5f);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->width, 20);
    EXPECT_EQ(half->height, 10);
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 20; ++i)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(half->pixel(i, j)[c], src.at(2 * i, 2 * j)[c]);

    // 40 * 0.7 = 28 columns: column i copies source column 40 i div 28.
    TextureRef odd = tex_create(40, 20, src.data(), 4, 0.7f, 1.0f);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->width, 28);
    EXPECT_EQ(odd->height, 20);
    for (int i = 0; i < 28; ++i)
        ASSERT_EQ(odd->pixel(i, 5)[1], src.at(40 * i / 28, 5)[1]) << i;

    for (float factor : {0.001f, 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        TextureRef tiny = tex_create(40, 20, src.data(), 4, factor, factor);
        ASSERT_TRUE(tiny);
        EXPECT_EQ(tiny->width, 10);
        EXPECT_EQ(tiny->height, 10);
        EXPECT_EQ(tiny->pixel(9, 9)[2], src.at(36, 18)[2]);
    }
    EXPECT_FALSE(tex_create(40, 20, src.data(), 4, 1e30f, 1.0f));
    EXPECT_FALSE(tex_create(40, 20, nullptr, 4, 1.0f, 1.0f));
    EXPECT_FALSE(tex_create(0, 20, src.data(), 4, 1.0f, 1.0f));
}

TEST(Texture, InvertedRescaleInvertsEveryByte)
{
    Picture src = kernel_test::randomPicture(12, 12, 22, true);
    TextureRef inv = tex_create_inv(12, 12, src.data(), 4, 1.0f, 1.0f);
    ASSERT_TRUE(inv);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(inv->pixel(x, y)[c], 255 - src.at(x, y)[c]);
}

TEST(Texture, BilinearSampleOfARGBBytes)
{
    TextureRef t = makeTexture(4, 3, [](int x, int y, int c) { return c == 0 ? 9 : 10 * x + 50 * y + c; });
    // The corner is pixel (0, 0) exactly.
    EXPECT_EQ(sample(t, 0, 0), (std::array<uint8_t, 3>{1, 2, 3}));
    // Between pixels the float formula, truncated.
    const float X = 0.3f * 4, fx = X - 1;
    const float Y = 0.5f * 3, fy = Y - 1;
    const auto p = [&](int x, int y) { return float(t->pixel(x, y)[1]); };
    const float expected = ((1 - fx) * p(1, 1) + fx * p(2, 1)) * (1 - fy) + ((1 - fx) * p(1, 2) + fx * p(2, 2)) * fy;
    EXPECT_EQ(sample(t, 0.3f, 0.5f)[0], uint8_t(int(expected)));
    // u and v clamp to 0..1; NaN reads as 0.
    EXPECT_EQ(sample(t, -4, -1), sample(t, 0, 0));
    EXPECT_EQ(sample(t, 9, 0.5f), sample(t, 1, 0.5f));
    EXPECT_EQ(sample(t, std::nanf(""), std::nanf("")), sample(t, 0, 0));
}

TEST(Texture, ExtrapolationInTheLastColumnClampsInsteadOfWrapping)
{
    // Rows [100, 200]: at u = 1 the sample extrapolates to 2 * 200 - 100 = 300.
    TextureRef t = makeTexture(2, 2, [](int x, int, int c) { return c == 0 ? 255 : (x == 0 ? 100 : 200); });
    EXPECT_EQ(sample(t, 1, 0), (std::array<uint8_t, 3>{255, 255, 255}));
    // Rows [200, 100] extrapolate to 0, never below.
    TextureRef down = makeTexture(2, 2, [](int x, int, int c) { return c == 0 ? 255 : (x == 0 ? 200 : 100); });
    EXPECT_EQ(sample(down, 1, 0), (std::array<uint8_t, 3>{0, 0, 0}));
    // Where nothing overflows the extrapolation is kept: [100, 150] gives 200.
    TextureRef gentle = makeTexture(2, 2, [](int x, int, int c) { return c == 0 ? 255 : (x == 0 ? 100 : 150); });
    EXPECT_EQ(sample(gentle, 1, 0)[0], 200);
}

TEST(Texture, RgbaSamplerReadsBytesZeroToTwoAndRepeats)
{
    TextureRef t = makeTexture(8, 5, [](int x, int y, int c) { return 20 * x + 7 * y + c; });
    std::array<uint8_t, 3> corner = sampleRgba(t, 0, 0);
    EXPECT_EQ(corner, (std::array<uint8_t, 3>{0, 1, 2}));
    EXPECT_EQ(sampleRgba(t, 1.25f, 0.5f), sampleRgba(t, 0.25f, 0.5f));
    EXPECT_EQ(sampleRgba(t, 3.75f, 2.5f), sampleRgba(t, 0.75f, 0.5f));
    EXPECT_EQ(sampleRgba(t, 1.0f, 1.0f), sampleRgba(t, 0.0f, 0.0f));
    EXPECT_EQ(sampleRgba(t, -0.5f, 0.5f), sampleRgba(t, 0.0f, 0.5f));
    // Huge or infinite coordinates end instead of subtracting 1 forever.
    EXPECT_EQ(sampleRgba(t, 1e30f, std::numeric_limits<float>::infinity()), sampleRgba(t, 0.0f, 0.0f));
}

TEST(Texture, NarrowTexturesAndNoTextureAreSafe)
{
    TextureRef column = makeTexture(1, 1, [](int, int, int c) { return 40 + c; });
    EXPECT_EQ(sample(column, 0.7f, 0.9f), (std::array<uint8_t, 3>{41, 42, 43}));
    EXPECT_EQ(sampleRgba(column, 0.7f, 0.9f), (std::array<uint8_t, 3>{40, 41, 42}));
    TextureRef none;
    EXPECT_EQ(sample(none, 0.5f, 0.5f), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(sampleRgba(none, 0.5f, 0.5f), (std::array<uint8_t, 3>{0, 0, 0}));
}

// The four-lane mix gives the sum of tex_mix's bytes for every axis the
// clamped sampler makes (the last column and row extrapolating) and for
// weights past 0..1, on random bytes and on a black-and-white board whose
// extrapolations leave 0..255.
TEST(Texture, LaneMixSumIsTheSumOfTexMixBytes)
{
    const Picture random = kernel_test::randomPicture(12, 7, 21, true);
    TextureRef noise = makeTexture(12, 7, [&](int x, int y, int c) { return random.at(x, y)[c]; });
    TextureRef board = makeTexture(12, 7, [](int x, int y, int c) { return c == 0 || (x + y) % 2 ? 255 : 0; });
    std::vector<TextureAxis> columns, rows;
    for (int i = 0; i <= 96; ++i) {
        columns.push_back(tex_axis_clamped(float(i) / 96.0f, 12));
        rows.push_back(tex_axis_clamped(float(i) / 96.0f, 7));
    }
    for (const float weight : {-0.75f, -0.001f, 1.001f, 1.5f, 3.0f}) {
        columns.push_back({3, 4, weight});
        rows.push_back({5, 6, weight});
    }
    for (const TextureRef* t : {&noise, &board})
        for (const TextureAxis& row : rows)
            for (const TextureAxis& column : columns) {
                uint8_t rgb[3];
                tex_mix(rgb, **t, column, row, 1);
                ASSERT_EQ(tex_mix_rgb_sum(**t, column, row), rgb[0] + rgb[1] + rgb[2])
                    << column.first << "+" << column.weight << ", " << row.first << "+" << row.weight;
            }
}

class TextureFromFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = testing_support::makeTempFolder("textures");
        setenv("KESTROVA_RESOURCES", folder_.c_str(), 1);
        gfx::Image::clearNamedCache();
    }
    void TearDown() override
    {
        setenv("KESTROVA_RESOURCES", "", 1);
        gfx::Image::clearNamedCache();
    }
    std::string folder_;
};

TEST_F(TextureFromFile, BundleImageAsRGBABytes)
{
    // An opaque 3 x 2 picture written as PNG.
    std::vector<uint8_t> argb(3 * 2 * 4);
    for (int i = 0; i < 6; ++i) {
        argb[size_t(i) * 4] = 255;
        argb[size_t(i) * 4 + 1] = uint8_t(10 * i);
        argb[size_t(i) * 4 + 2] = uint8_t(100 + i);
        argb[size_t(i) * 4 + 3] = uint8_t(200 - i);
    }
    auto bitmap = gfx::Bitmap::create(3, 2, gfx::AlphaInfo::PremultipliedFirst, argb).value();
    auto png = gfx::Image::make(bitmap)->pngRepresentation();
    ASSERT_TRUE(png);
    ASSERT_TRUE(
        fnd::FileManager::writeFileAtomically(fnd::Paths::appendingPathComponent(folder_, "paper.png"), png.value()));
    TextureRef t = tex_create_from_file("paper");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 3);
    EXPECT_EQ(t->height, 2);
    for (int i = 0; i < 6; ++i) {
        const uint8_t* p = t->pixel(i % 3, i / 3);
        EXPECT_EQ(p[0], 10 * i);
        EXPECT_EQ(p[1], 100 + i);
        EXPECT_EQ(p[2], 200 - i);
        EXPECT_EQ(p[3], 255);
    }
    EXPECT_FALSE(tex_create_from_file("no_such_texture"));
}

}  // namespace
