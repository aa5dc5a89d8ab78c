#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/Additional/ImageSamplers.h"
#include "PostProcess/BlendKernels.h"
#include "PostProcess/ColorKernels.h"
#include "PostProcess/PostProcesses/PP_HFX_Twilight.h"

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeTwilight() { return std::make_shared<PP_HFX_Twilight>(nullptr, 210); }

TEST(TwilightIdentity, FiniteAtTheEndsOfTheRanges) { expectFiniteOverRanges(makeTwilight, {0}); }

class TwilightTest : public PixelEffectTest {};

// Half saturation times the brightness, a cold colour burn, and a tenth of
// the contrasted ring mean at distance 3.
TEST_F(TwilightTest, ColdBurnWithAGlowOverTheScene)
{
    const RGBTriple cold{152.0f / 255.0f, 235.0f / 255.0f, 1.0f};
    for (float o : {1.0f, 1.15f, 2.0f}) {
        auto effect = makeTwilight();
        effect->param_1()->setValue(o);
        const auto expected = expectedOver(scenePhoto(), [o, cold](int x, int y, const RGBTriple& c) {
            const RGBTriple d = do_saturation(c, 0.5f);
            const RGBTriple b = blend_color_burn({d.r * o, d.g * o, d.b * o}, cold);
            const RGBTriple n = do_blur(x, y, 3.0f);
            const float g = 0.1f *
                ((((n.r - 0.5f) * 1.5f + 0.5f) + ((n.g - 0.5f) * 1.5f + 0.5f) + ((n.b - 0.5f) * 1.5f + 0.5f)) / 3.0f);
            return RGBTriple{b.r + g, b.g + g, b.b + g};
        });
        ASSERT_EQ(expected.size(), 140u);
        EXPECT_EQ(run(effect, scenePhoto()), expected) << o;
    }
}

}  // namespace
