#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_Tritone2.h"

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeTritone2() { return std::make_shared<PP_Tritone2>(nullptr, 147); }

TEST(Tritone2Identity, IsASimpleColourModification)
{
    EXPECT_TRUE(makeTritone2()->this_filter_is_simply_color_modify());
}

TEST(Tritone2Identity, FiniteAtTheEndsOfTheRange) { expectFiniteOverRanges(makeTritone2, {0}); }

class Tritone2Test : public PixelEffectTest {};

// Dark red, white, dark blue: mid grey turns white.
TEST_F(Tritone2Test, ShadowsDarkRedMidGreyWhiteHighlightsDarkBlue)
{
    auto effect = makeTritone2();
    EXPECT_EQ(runRow(effect, {grey(0), grey(128), grey(255)}),
              (std::vector<Rgb>{{153, 0, 0}, {253, 253, 254}, {0, 0, 127}}));
    effect->param_1()->setValue(3.0f);
    // A strong contrast takes quarter tones beyond the tone colours: the
    // blend extrapolates (t = -0.494 and 1.494) and only the run clamps.
    EXPECT_EQ(runRow(effect, {grey(64), grey(191)}), (std::vector<Rgb>{{102, 0, 0}, {0, 0, 64}}));
}

}  // namespace
