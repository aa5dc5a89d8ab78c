#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/BlendKernels.h"
#include "PostProcess/ColorKernels.h"
#include "PostProcess/PostProcesses/PP_HFX_Sparta.h"

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeSparta() { return std::make_shared<PP_HFX_Sparta>(nullptr, 211); }

TEST(SpartaIdentity, FiniteAtTheEndsOfTheRanges) { expectFiniteOverRanges(makeSparta, {0}); }

class SpartaTest : public PixelEffectTest {};

// Contrast and brightness, saturation 0.35, then the bronze overlay.
TEST_F(SpartaTest, ContrastBrightnessDesaturationAndBronze)
{
    const std::vector<Rgb> input{grey(0), grey(60), grey(128), grey(255), {220, 40, 50}, {30, 160, 230}};
    const RGBTriple bronze{134.0f / 255.0f, 87.0f / 255.0f, 0.0f};
    for (auto [k, o] : {std::pair{1.35f, 1.2f}, {1.2f, 1.0f}, {2.0f, 2.0f}}) {
        auto effect = makeSparta();
        effect->param_1()->setValue(k);
        effect->param_2()->setValue(o);
        std::vector<Rgb> expected;
        for (const Rgb& p : input) {
            const RGBTriple c = readBytes(p);
            const RGBTriple t{((c.r - 0.5f) * k + 0.5f) * o, ((c.g - 0.5f) * k + 0.5f) * o,
                              ((c.b - 0.5f) * k + 0.5f) * o};
            expected.push_back(stored(blend_overlay(do_saturation(t, 0.35f), bronze)));
        }
        EXPECT_EQ(runRow(effect, input), expected) << k << ", " << o;
    }
    // Black stays black: the overlay of 0 is 0.
    auto effect = makeSparta();
    EXPECT_EQ(runPixel(effect, grey(0)), grey(0));
}

}  // namespace
