#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/ColorKernels.h"
#include "PostProcess/PostProcesses/PP_BurntColors.h"

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeBurnt() { return std::make_shared<PP_BurntColors>(nullptr, 78); }

TEST(BurntColorsIdentity, SimpleColourModificationFiniteAtTheEnds)
{
    EXPECT_TRUE(makeBurnt()->this_filter_is_simply_color_modify());
    expectFiniteOverRanges(makeBurnt, {0});
}

class BurntColorsTest : public PixelEffectTest {};

// Contrast 3a, then saturation 4a around the grey 0.33 R + 0.59 G + 0.11 B.
TEST_F(BurntColorsTest, ContrastAndSaturationGrowTogether)
{
    const std::vector<Rgb> input{grey(100), grey(128), grey(150), {160, 120, 110}, {90, 130, 100}, {128, 128, 140}};
    for (float a : {0.3f, 0.7f, 1.0f, 1.5f}) {
        auto effect = makeBurnt();
        effect->param_1()->setValue(a);
        std::vector<Rgb> expected;
        for (const Rgb& p : input) {
            const RGBTriple c = readBytes(p);
            const float k = 3.0f * a;
            expected.push_back(stored(
                do_saturation({(c.r - 0.5f) * k + 0.5f, (c.g - 0.5f) * k + 0.5f, (c.b - 0.5f) * k + 0.5f}, 4.0f * a)));
        }
        EXPECT_EQ(runRow(effect, input), expected) << a;
    }
}

}  // namespace
