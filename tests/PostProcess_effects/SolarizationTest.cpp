#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_Solarization.h"

#include <cmath>

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeSolarization() { return std::make_shared<PP_Solarization>(nullptr, 145); }

TEST(SolarizationIdentity, IsASimpleColourModification)
{
    EXPECT_TRUE(makeSolarization()->this_filter_is_simply_color_modify());
}

TEST(SolarizationIdentity, FiniteAtTheEndsOfTheRange) { expectFiniteOverRanges(makeSolarization, {0}); }

class SolarizationTest : public PixelEffectTest {};

// Black and white both become (1 - 0.5) k + 0.5, mid grey about 0.5 - 0.5 k
// (128 reads a hair above one half, so it stores 1, not 0).
TEST_F(SolarizationTest, BlackAndWhiteLightMidGreyDark)
{
    auto effect = makeSolarization();
    EXPECT_EQ(runRow(effect, {grey(0), grey(255), grey(128), {255, 128, 0}}),
              (std::vector<Rgb>{grey(255), grey(255), grey(1), {255, 1, 255}}));
    effect->param_1()->setValue(0.5f);
    // (1 - 0.5) x 0.5 + 0.5 = 0.75 for black and white.
    EXPECT_EQ(runRow(effect, {grey(0), grey(255)}), (std::vector<Rgb>{grey(191), grey(191)}));
}

TEST_F(SolarizationTest, ContrastTable)
{
    const std::vector<Rgb> input{grey(30), grey(64), grey(100), grey(180), grey(230), {10, 120, 250}};
    for (float k : {0.5f, 1.0f, 1.7f, 2.0f}) {
        auto effect = makeSolarization();
        effect->param_1()->setValue(k);
        std::vector<Rgb> expected;
        for (const Rgb& p : input) {
            const RGBTriple s = readBytes(p);
            auto f = [k](float v) { return (2.0f * std::fabs(v - 0.5f) - 0.5f) * k + 0.5f; };
            expected.push_back(stored({f(s.r), f(s.g), f(s.b)}));
        }
        EXPECT_EQ(runRow(effect, input), expected) << "contrast " << k;
    }
}

}  // namespace
