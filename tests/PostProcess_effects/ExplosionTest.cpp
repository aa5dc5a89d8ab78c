#include "PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_Explosion.h"

#include <gtest/gtest.h>

namespace {

using namespace pixel_effect_test;

class ExplosionTest : public PixelEffectTest {};

Rgb explosionRamp(int x, int y)
{
    return {uint8_t(x * 13 + y * 7), uint8_t(x * 5 + y * 17), uint8_t((x * y * 3) & 255)};
}

TEST_F(ExplosionTest, TakesACentre) { EXPECT_TRUE(PP_Explosion(nullptr, 0).isCenterSupported()); }

TEST_F(ExplosionTest, CornerOfALandscapePhotoHasFactor0625AndFullLength)
{
    // Centre of 2048 x 1536 at (1024, 768); the corner is 1280 away.
    const float f = PP_Explosion::distance_factor(-1024, -768, 2048, 1536);
    EXPECT_EQ(f, 0.625f);
    EXPECT_EQ(PP_Explosion::blur_length(f, 1.0f), 0.390625f);
    EXPECT_EQ(PP_Explosion::blur_length(f, 5.0f), 1.0f);
    EXPECT_EQ(PP_Explosion::blur_length(0.0f, 5.0f), 0.0f);
    // The distance is truncated before the division.
    EXPECT_EQ(PP_Explosion::distance_factor(1, 1, 10, 5), 0.1f);
}

TEST_F(ExplosionTest, CentreKeepsItsColourAndSamplesLeavingThePhotoAreDropped)
{
    constexpr int W = 16, H = 12;
    auto effect = std::make_shared<PP_Explosion>(nullptr, 0);
    effect->param_1()->setValue(2.0f);
    effect->param_2()->setValue(5.0f);
    const Picture out = runOn(effect, makePhoto(W, H, explosionRamp));
    EXPECT_EQ(out.at(8, 6), explosionRamp(8, 6));

    // Corner (0, 0): d = 10, v = 1, samples at (1.6 n, 1.2 n) truncated;
    // from n = 10 on they leave the photo, so ten are averaged.
    float r = 0, g = 0, b = 0;
    for (int n = 0; n < 10; ++n) {
        const RGBTriple s = readBytes(explosionRamp(8 * n / 5, 6 * n / 5));
        r += s.r;
        g += s.g;
        b += s.b;
    }
    EXPECT_EQ(out.at(0, 0), stored({r / 10.0f, g / 10.0f, b / 10.0f}));
}

TEST_F(ExplosionTest, UniformPhotoAndCentreFarOutsideStayWhole)
{
    auto effect = std::make_shared<PP_Explosion>(nullptr, 0);
    effect->setEffectCenter({1.0e12f, -3.0f});
    const Picture out = runOn(effect, makePhoto(20, 10, [](int, int) { return Rgb{90, 120, 200}; }));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(out.at(x, y), stored(readBytes(Rgb{90, 120, 200})));
}

}  // namespace
