#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_XRay.h"

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeXRay() { return std::make_shared<PP_XRay>(nullptr, 31); }

TEST(XRayIdentity, IsASimpleColourModification) { EXPECT_TRUE(makeXRay()->this_filter_is_simply_color_modify()); }

TEST(XRayIdentity, FiniteAtTheEndsOfTheRange) { expectFiniteOverRanges(makeXRay, {0}); }

class XRayTest : public PixelEffectTest {};

TEST_F(XRayTest, BlackBecomesBlueWhiteWhiteBecomesBlack)
{
    auto effect = makeXRay();
    EXPECT_EQ(runRow(effect, {grey(0), grey(255)}), (std::vector<Rgb>{{237, 255, 255}, grey(0)}));
}

TEST_F(XRayTest, ContrastAndBrightnessTable)
{
    const std::vector<Rgb> input{grey(60), grey(128), grey(170), {250, 10, 90}, {40, 200, 120}};
    const RGBTriple L{155.0f / 255.0f, 189.0f / 255.0f, 233.0f / 255.0f};
    for (auto [k, o] : {std::pair{4.0f, 1.0f}, {0.5f, 0.3f}, {5.0f, 2.0f}, {1.0f, 1.5f}}) {
        auto effect = makeXRay();
        effect->param_1()->setValue(k);
        effect->param_2()->setValue(o);
        std::vector<Rgb> expected;
        for (const Rgb& p : input) {
            const RGBTriple s = readBytes(p);
            const float h = 1.0f - (s.r + s.g + s.b) / 3.0f;
            expected.push_back(stored(
                {(h * o * L.r - 0.5f) * k + 0.5f, (h * o * L.g - 0.5f) * k + 0.5f, (h * o * L.b - 0.5f) * k + 0.5f}));
        }
        EXPECT_EQ(runRow(effect, input), expected) << k << ", " << o;
    }
}

}  // namespace
