#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_MoreContrast.h"

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeMoreContrast() { return std::make_shared<PP_MoreContrast>(nullptr, 0); }

TEST(MoreContrastIdentity, NameCategoryAndParameter)
{
    expectIdentities(makeMoreContrast,
                     {{0, "Contrast", "Hidden", ExpectedParameter{"Contrast", 0.4f, 2.0f, 1.5f}, {}}});
    expectFiniteOverRanges(makeMoreContrast, {0});
}

class MoreContrastTest : public PixelEffectTest {};

TEST_F(MoreContrastTest, ContrastAroundMidGrey)
{
    const std::vector<Rgb> input{grey(0), grey(49), grey(128), grey(200), {255, 90, 10}};
    for (float k : {0.4f, 1.0f, 1.5f, 2.0f}) {
        auto effect = makeMoreContrast();
        effect->param_1()->setValue(k);
        std::vector<Rgb> expected;
        for (const Rgb& p : input) {
            const RGBTriple c = readBytes(p);
            expected.push_back(stored({(c.r - 0.5f) * k + 0.5f, (c.g - 0.5f) * k + 0.5f, (c.b - 0.5f) * k + 0.5f}));
        }
        EXPECT_EQ(runRow(effect, input), expected) << k;
    }
    auto effect = makeMoreContrast();
    EXPECT_EQ(runRow(effect, {grey(0), grey(255)}), (std::vector<Rgb>{grey(0), grey(255)}));
}

}  // namespace
