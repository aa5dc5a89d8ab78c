#include "PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_ArtFilter3.h"

#include <gtest/gtest.h>

namespace {

using namespace pixel_effect_test;

class ArtFilter3Test : public PixelEffectTest {};

TEST_F(ArtFilter3Test, BlurRadius)
{
    EXPECT_EQ(PP_ArtFilter3::blur_radius(2048, 1536, 0.7f), 10);
    EXPECT_EQ(PP_ArtFilter3::blur_radius(2048, 1536, 1.0f), 7);
    EXPECT_EQ(PP_ArtFilter3::blur_radius(100, 50, 0.5f), 1);
    EXPECT_EQ(PP_ArtFilter3::blur_radius(100, 50, 0.0f), 1 << 20);
}

TEST_F(ArtFilter3Test, TextureIsFreedAfterACancelledRun) { expectTextureFreedAfterCancel<PP_ArtFilter3>(0); }

TEST_F(ArtFilter3Test, FlatAreasGoBlackAndEdgesGlowInTheirOwnColour)
{
    constexpr int W = 60, H = 40;
    const Rgb dark{20, 30, 40}, light{200, 160, 120};
    auto effect = std::make_shared<PP_ArtFilter3>(nullptr, 0);
    const Picture out = runOn(effect, makePhoto(W, H, [&](int x, int) { return x < 30 ? dark : light; }));
    EXPECT_EQ(effect->texture(), nullptr) << "freed when the run ended";
    // Far from the edge the blurred edge map is white: c x (1 - 1) x 2 = 0.
    EXPECT_EQ(out.at(3, 20), (Rgb{0, 0, 0}));
    EXPECT_EQ(out.at(55, 20), (Rgb{0, 0, 0}));
    // On the light side of the edge the photo's colour shows, red strongest.
    const Rgb glow = out.at(30, 20);
    EXPECT_GT(glow.r, 0);
    EXPECT_GE(glow.r, glow.g);
    EXPECT_GE(glow.g, glow.b);
}

}  // namespace
