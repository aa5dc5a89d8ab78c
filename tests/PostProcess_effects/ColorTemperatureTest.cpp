#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_ColorTemperature.h"

#include <algorithm>

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeTemperature() { return std::make_shared<PP_ColorTemperature>(nullptr, 149); }

TEST(ColorTemperatureIdentity, SimpleColourModificationFiniteAtTheEnds)
{
    EXPECT_TRUE(makeTemperature()->this_filter_is_simply_color_modify());
    expectFiniteOverRanges(makeTemperature, {0, 1, 2, 3, 4, 5, 6});
}

TEST(ColorTemperatureMultipliers, ReciprocalsOfTheRowScaledToASmallestOfOne)
{
    const int rows[] = {0, 10, 18, 30, 50, 80};
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(PP_ColorTemperature::tableRow(t), rows[t]);
        const RGBTriple m = PP_ColorTemperature::multipliers(t);
        EXPECT_EQ(std::min(m.r, std::min(m.g, m.b)), 1.0f) << t;
        const RGBTriple c = PP_ColorTemperature::blackBodyWhiteBalance(rows[t]);
        // One channel of every row is exactly 1.
        EXPECT_EQ(std::max(c.r, std::max(c.g, c.b)), 1.0f) << t;
        // m x row is the same for all three channels (the smallest reciprocal).
        EXPECT_NEAR(m.r * c.r, m.g * c.g, 1e-5) << t;
        EXPECT_NEAR(m.g * c.g, m.b * c.b, 1e-5) << t;
    }
    const RGBTriple cold = PP_ColorTemperature::multipliers(0);
    EXPECT_NEAR(cold.g, 1.507f, 5e-4);
    EXPECT_NEAR(cold.b, 2.791f, 5e-4);
    const RGBTriple hot = PP_ColorTemperature::multipliers(5);
    EXPECT_NEAR(hot.r, 1.841f, 5e-4);
    EXPECT_NEAR(hot.g, 1.565f, 5e-4);
    EXPECT_EQ(hot.b, 1.0f);
    // Unknown variants read row 0.
    EXPECT_EQ(PP_ColorTemperature::multipliers(6).b, cold.b);
    EXPECT_EQ(PP_ColorTemperature::multipliers(-3).g, cold.g);
}

class ColorTemperatureTest : public PixelEffectTest {};

TEST_F(ColorTemperatureTest, EveryVariantAndAmount)
{
    const std::vector<Rgb> input{grey(0), grey(90), grey(160), {200, 120, 60}, {40, 90, 180}, grey(255)};
    for (int type = 0; type <= 6; ++type)
        for (float a : {0.1f, 1.0f, 2.0f}) {
            auto effect = makeTemperature();
            effect->set_type(type);
            effect->param_1()->setValue(a);
            const RGBTriple m = PP_ColorTemperature::multipliers(type);
            std::vector<Rgb> expected;
            for (const Rgb& p : input) {
                const RGBTriple c = readBytes(p);
                expected.push_back(
                    stored({c.r + (c.r * m.r - c.r) * a, c.g + (c.g * m.g - c.g) * a, c.b + (c.b * m.b - c.b) * a}));
            }
            EXPECT_EQ(runRow(effect, input), expected) << type << " at " << a;
            auto* temperature = static_cast<PP_ColorTemperature*>(effect.get());
            EXPECT_EQ(temperature->rgbMultipliers().b, m.b);
        }
}

// White in Cold Blue at 0.1 becomes (1, 1.051, 1.179) and clamps to white;
// at full strength a mid grey turns blue.
TEST_F(ColorTemperatureTest, ColdBlueOnWhiteAndGrey)
{
    auto effect = makeTemperature();
    effect->param_1()->setValue(0.1f);
    EXPECT_EQ(runPixel(effect, grey(255)), grey(255));
    effect->param_1()->setValue(1.0f);
    EXPECT_EQ(runPixel(effect, grey(80)), (Rgb{80, 120, 223}));
}

}  // namespace
