#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_LessColors.h"
#include "PostProcess/PostProcesses/PP_MoreColors.h"

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeLessColors() { return std::make_shared<PP_LessColors>(nullptr, 0); }
std::shared_ptr<PostProcess> makeMoreColors() { return std::make_shared<PP_MoreColors>(nullptr, 0); }

TEST(LessColorsIdentity, NamesCategoriesAndParameters)
{
    expectIdentities(makeLessColors,
                     {{0, "Less Colors", "Hidden", ExpectedParameter{"Saturation", 0.0f, 2.5f, 0.5f}, {}}});
    expectIdentities(makeMoreColors,
                     {{0, "Saturation", "Hidden", ExpectedParameter{"Saturation", 0.0f, 3.0f, 2.2f}, {}}});
}

TEST(LessColorsIdentity, FiniteAtTheEndsOfTheRange)
{
    expectFiniteOverRanges(makeLessColors, {0});
    expectFiniteOverRanges(makeMoreColors, {0});
}

class LessColorsTest : public PixelEffectTest {};

// The grey 0.33 R + 0.59 G + 0.11 B in single precision, and each channel
// moved away from it by the saturation.
TEST_F(LessColorsTest, SaturationAroundTheGrey)
{
    const std::vector<Rgb> input{grey(0), grey(255), {200, 40, 90}, {10, 220, 130}};
    for (auto make : {makeLessColors, makeMoreColors})
        for (float k : {-1.0f, 0.0f, 0.5f, 1.0f, 2.2f}) {
            auto effect = make();
            if (k >= 0.0f)
                effect->param_1()->setValue(k);
            const float s = effect->param_1()->value();
            std::vector<Rgb> expected;
            for (const Rgb& p : input) {
                const RGBTriple c = readBytes(p);
                const float g = 0.33f * c.r + 0.59f * c.g + 0.11f * c.b;
                expected.push_back(stored({g + s * (c.r - g), g + s * (c.g - g), g + s * (c.b - g)}));
            }
            EXPECT_EQ(runRow(effect, input), expected) << effect->get_name() << " " << s;
        }
    // Saturation 0 gives the grey: white becomes 1.03, stored 255.
    auto effect = makeLessColors();
    effect->param_1()->setValue(0.0f);
    EXPECT_EQ(runPixel(effect, {200, 40, 90}), grey(int((0.33f * 200 + 0.59f * 40 + 0.11f * 90) * kByte * 255.0f)));
}

}  // namespace
