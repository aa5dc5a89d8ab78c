#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_Gamma.h"

#include <cmath>

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeGamma() { return std::make_shared<PP_Gamma>(nullptr, 0); }

TEST(GammaIdentity, NameCategoryAndParameter)
{
    expectIdentities(makeGamma, {{0, "Gamma", "Hidden", ExpectedParameter{"Gamma", 0.1f, 1.9f, 1.0f}, {}}});
    expectFiniteOverRanges(makeGamma, {0});
}

// Gamma 0 or below has no exponent; it is taken as its limit from above.
TEST(GammaApply, PowerCappedAtOneAndTheZeroLimit)
{
    EXPECT_FLOAT_EQ(PP_Gamma::apply(0.5f, 0.1f), float(std::pow(0.5, 10.0)));
    EXPECT_FLOAT_EQ(PP_Gamma::apply(1.0f, 1.9f), 1.0f);
    EXPECT_FLOAT_EQ(PP_Gamma::apply(0.0f, 1.9f), 0.0f);
    EXPECT_EQ(PP_Gamma::apply(0.999f, 0.0f), 0.0f);
    EXPECT_EQ(PP_Gamma::apply(1.0f, 0.0f), 1.0f);
    EXPECT_EQ(PP_Gamma::apply(0.5f, -1.0f), 0.0f);
}

class GammaTest : public PixelEffectTest {};

TEST_F(GammaTest, EachChannelToTheInverseGamma)
{
    const std::vector<Rgb> input{grey(0), grey(60), grey(128), grey(255), {30, 160, 240}};
    for (float g : {0.1f, 0.7f, 1.9f}) {
        auto effect = makeGamma();
        effect->param_1()->setValue(g);
        std::vector<Rgb> expected;
        for (const Rgb& p : input) {
            const RGBTriple c = readBytes(p);
            auto f = [g](float v) { return std::min(1.0f, float(std::pow(double(v), 1.0 / double(g)))); };
            expected.push_back(stored({f(c.r), f(c.g), f(c.b)}));
        }
        EXPECT_EQ(runRow(effect, input), expected) << g;
    }
}

}  // namespace
