#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_ArtNoise.h"

#include <cstdlib>

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeNoise() { return std::make_shared<PP_ArtNoise>(nullptr, 77); }

TEST(NoiseIdentity, FiniteAtTheEndsOfTheRange) { expectFiniteOverRanges(makeNoise, {0}); }

TEST(NoiseRadius, AmountOverFiveHundredOfTheSmallerSide)
{
    EXPECT_EQ(PP_ArtNoise::radiusFor(1, 2048, 1536), 3);  // 1 / 500 x 1536 = 3.07
    EXPECT_EQ(PP_ArtNoise::radiusFor(1, 499, 800), 0);    // below 500 pixels only the factor acts
    EXPECT_EQ(PP_ArtNoise::radiusFor(40, 30, 30), 2);     // 2.4
    EXPECT_EQ(PP_ArtNoise::radiusFor(10, 1536, 2048), 30);
    // Out of the slider's range: never negative, never beyond the image.
    EXPECT_EQ(PP_ArtNoise::radiusFor(0, 2048, 1536), 0);
    EXPECT_EQ(PP_ArtNoise::radiusFor(-40, 2048, 1536), 0);
    EXPECT_EQ(PP_ArtNoise::radiusFor(1000000, 20, 10), 20);
}

class NoiseTest : public PixelEffectTest {
protected:
    // A photo whose pixels all differ, so a displaced pixel shows its origin.
    static Rgb unique(int x, int y) { return {x * 8, y * 8, (x * 3 + y * 5) % 256}; }
};

// Gamma Dispersion 0 makes the brightness factor exactly 1; below 500
// pixels Amount 1 displaces nothing: the photo comes back byte for byte.
TEST_F(NoiseTest, ZeroDispersionAndNoRadiusLeaveThePhoto)
{
    auto effect = makeNoise();
    effect->param_1()->setValue(1.0f);
    effect->param_2()->setValue(0.0f);
    const std::vector<Rgb> out = run(effect, makePhoto(30, 30, unique));
    ASSERT_EQ(out.size(), 900u);
    for (int i = 0; i < 900; ++i)
        ASSERT_EQ(out[size_t(i)], unique(i % 30, i / 30)) << i;
}

// Every pixel comes from a neighbour at most r away on each axis (an axis
// that would leave the image keeps the pixel's own coordinate), and some do move.
TEST_F(NoiseTest, PixelsComeFromTheirNeighbourhood)
{
    auto effect = makeNoise();
    effect->param_1()->setValue(40.0f);  // r = 2 on 30 x 30
    effect->param_2()->setValue(0.0f);
    srandom(7);
    const std::vector<Rgb> out = run(effect, makePhoto(30, 30, unique));
    ASSERT_EQ(out.size(), 900u);
    int moved = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const Rgb p = out[size_t(y * 30 + x)];
            const int sx = p.r / 8, sy = p.g / 8;
            ASSERT_EQ(p, unique(sx, sy)) << x << "," << y;
            EXPECT_LE(std::abs(sx - x), 2);
            EXPECT_LE(std::abs(sy - y), 2);
            moved += (sx != x || sy != y);
        }
    EXPECT_GT(moved, 450);
}

// One factor within 1 - g .. 1 + g scales all three channels of a pixel.
TEST_F(NoiseTest, OneBrightnessFactorPerPixelWithinTheDispersion)
{
    auto effect = makeNoise();
    effect->param_1()->setValue(1.0f);
    effect->param_2()->setValue(0.6f);
    const std::vector<Rgb> out = run(effect, makePhoto(20, 20, [](int, int) { return Rgb{200, 100, 50}; }));
    ASSERT_EQ(out.size(), 400u);
    bool darker = false, lighter = false;
    for (const Rgb& p : out) {
        // The blue channel of 50 times f in 0.4..1.6.
        ASSERT_GE(p.b, 19);
        ASSERT_LE(p.b, 80);
        const float f = float(p.b) / 50.0f;
        EXPECT_NEAR(float(p.g), 100.0f * f, 3.0f);
        EXPECT_NEAR(float(std::min(p.r, 255)), std::min(200.0f * f, 255.0f), 5.0f);
        darker |= p.b < 50;
        lighter |= p.b > 50;
    }
    EXPECT_TRUE(darker);
    EXPECT_TRUE(lighter);
}

// The same seed of the C library's sequence gives the same result.
TEST_F(NoiseTest, SameSeedSameResult)
{
    auto effect = makeNoise();
    effect->param_1()->setValue(40.0f);
    srandom(11);
    const std::vector<Rgb> first = run(effect, makePhoto(30, 30, unique));
    srandom(11);
    const std::vector<Rgb> second = run(effect, makePhoto(30, 30, unique));
    EXPECT_EQ(first, second);
}

}  // namespace
