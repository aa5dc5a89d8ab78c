#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_BrighterImage.h"

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeBrighter() { return std::make_shared<PP_BrighterImage>(nullptr, 0); }

TEST(BrighterImageIdentity, NameCategoryAndParameter)
{
    expectIdentities(makeBrighter,
                     {{0, "Brightness", "Hidden", ExpectedParameter{"Brightness", 0.1f, 3.0f, 1.4f}, {}}});
    expectFiniteOverRanges(makeBrighter, {0});
}

class BrighterImageTest : public PixelEffectTest {};

TEST_F(BrighterImageTest, ChannelsTimesTheBrightness)
{
    const std::vector<Rgb> input{grey(0), grey(100), grey(200), {10, 90, 250}};
    for (float b : {0.1f, 1.4f, 3.0f}) {
        auto effect = makeBrighter();
        effect->param_1()->setValue(b);
        std::vector<Rgb> expected;
        for (const Rgb& p : input) {
            const RGBTriple c = readBytes(p);
            expected.push_back(stored({c.r * b, c.g * b, c.b * b}));
        }
        EXPECT_EQ(runRow(effect, input), expected) << b;
    }
}

}  // namespace
