#include "PostProcesses/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_Eff1.h"

namespace {

using namespace pixel_effect_test;

TEST(Eff1Identity, NameCategoryAndParameter)
{
    expectIdentities([] { return std::make_shared<PP_Eff1>(nullptr, 0); },
                     {{0, "Test1", "Test", ParamSpec{"Amount", 0.0f, 1.0f, 1.0f}, {}}});
}

class Eff1Test : public PixelEffectTest {};

TEST_F(Eff1Test, LeavesThePhotoAndComputesTheSepiaHue)
{
    auto effect = std::make_shared<PP_Eff1>(nullptr, 0);
    const std::vector<Rgb> input{grey(0), {12, 200, 99}, grey(255)};
    EXPECT_EQ(runRow(effect, input), input);
    EXPECT_EQ(effect->hue(), 27);
    EXPECT_EQ(effect->saturation(), 96);
}

}  // namespace
