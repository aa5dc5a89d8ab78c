#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_Eff1.h"

namespace {

using namespace pixel_effect_test;

TEST(Eff1Identity, NameCategoryAndParameter)
{
    expectIdentities([] { return std::make_shared<PP_Eff1>(nullptr, 0); },
                     {{0, "Test1", "Test", ExpectedParameter{"Amount", 0.0f, 1.0f, 1.0f}, {}}});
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

TEST(GetHsv2, HueSaturationAndValueOfBytes)
{
    struct Case {
        int r, g, b, h, s, v;
    };
    const Case cases[] = {
        {162, 128, 101, 27, 96, 162},  // the sepia colour
        {255, 0, 0, 0, 255, 255},     {0, 255, 0, 120, 255, 255},
        {0, 0, 255, 240, 255, 255},   {255, 0, 1, 360, 255, 255},  // just below a full turn rounds to 360, kept as 0
        {255, 0, 128, 330, 255, 255}, {10, 20, 30, 210, 170, 30},
        {0, 0, 0, -1, 0, 0},          {77, 77, 77, -1, 0, 77},  // greys have no hue
    };
    for (const Case& c : cases) {
        int h = 999, s = 999, v = 999;
        getHsv2(c.r, c.g, c.b, &h, &s, &v);
        EXPECT_EQ(h, c.h % 360) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(s, c.s) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(v, c.v) << c.r << "," << c.g << "," << c.b;
    }
    int h = 5, s = 6;
    getHsv2(10, 20, 30, &h, &s, nullptr);  // one output missing: nothing is written
    EXPECT_EQ(h, 5);
    EXPECT_EQ(s, 6);
}

}  // namespace
