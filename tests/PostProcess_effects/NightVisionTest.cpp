#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_NightVision.h"

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeNightVision() { return std::make_shared<PP_NightVision>(nullptr, 73); }

TEST(NightVisionIdentity, IsNotASimpleColourModification)
{
    EXPECT_FALSE(makeNightVision()->this_filter_is_simply_color_modify());
}

TEST(NightVisionIdentity, FiniteAtTheEndsOfTheRange) { expectFiniteOverRanges(makeNightVision, {0}); }

TEST(NightVisionFactor, DarkNeighbourhoodsAreBrightenedTheMore)
{
    EXPECT_FLOAT_EQ(PP_NightVision::factor(0.0f, 5.0f), 4.75f);
    EXPECT_NEAR(PP_NightVision::factor(0.4f, 5.0f), 1.15f, 1e-6);
    EXPECT_EQ(PP_NightVision::factor(0.41f, 5.0f), 1.0f);
    EXPECT_EQ(PP_NightVision::factor(1.0f, 10.0f), 1.0f);
}

class NightVisionTest : public PixelEffectTest {};

// The neighbourhood mean of a flat image is its own grey (an integer mean
// of bytes, times 1/255 in double).
Rgb expectedFlat(int byte, float amount)
{
    const float g = static_cast<float>(double(byte) * (1.0 / 255.0));
    const RGBTriple s = readBytes(grey(byte));
    if (g > 0.4f)
        return stored(s);
    const float f = (g - 0.5f) * (g - 0.5f) * 3.0f * amount + 1.0f;
    return stored({s.r * f, s.g * f, s.b * f});
}

TEST_F(NightVisionTest, FlatDarkAreasBrightenFlatLightAreasStay)
{
    for (int byte : {0, 10, 40, 90, 110, 160, 255})
        for (float amount : {1.0f, 5.0f, 10.0f}) {
            auto effect = makeNightVision();
            effect->param_1()->setValue(amount);
            const std::vector<Rgb> out = run(effect, makePhoto(10, 10, [byte](int, int) { return grey(byte); }));
            ASSERT_EQ(out.size(), 100u);
            for (const Rgb& p : out)
                ASSERT_EQ(p, expectedFlat(byte, amount)) << byte << " at " << amount;
        }
}

// Only the samples inside the image count: the corner of a light strip four
// pixels wide averages those four columns alone and stays as it is, while a
// dark pixel beside the strip (whose block holds both) is brightened.
TEST_F(NightVisionTest, BorderPixelsAverageOnlyTheSamplesInside)
{
    auto effect = makeNightVision();
    const std::vector<Rgb> out = run(effect, makePhoto(12, 1, [](int x, int) { return x < 4 ? grey(200) : grey(20); }));
    ASSERT_EQ(out.size(), 12u);
    EXPECT_EQ(out[0], grey(200));
    // Column 5: block columns 1..8, three light and five dark: mean 87 / 255.
    const float g = static_cast<float>(double((3 * 200 + 5 * 20) / 8) * (1.0 / 255.0));
    const float f = (g - 0.5f) * (g - 0.5f) * 3.0f * 5.0f + 1.0f;
    EXPECT_EQ(out[5], stored({20 * kByte * f, 20 * kByte * f, 20 * kByte * f}));
    EXPECT_NE(out[5], expectedFlat(20, 5.0f));
    // Column 11: only dark samples.
    EXPECT_EQ(out[11], expectedFlat(20, 5.0f));
}

}  // namespace
