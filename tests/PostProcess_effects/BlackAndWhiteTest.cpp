#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_BlackAndWhite.h"

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeGrayscale() { return std::make_shared<PP_BlackAndWhite>(nullptr, 62); }

TEST(GrayscaleIdentity, SimpleColourModificationFiniteAtTheEnds)
{
    EXPECT_TRUE(makeGrayscale()->this_filter_is_simply_color_modify());
    expectFiniteOverRanges(makeGrayscale, {0});
}

class GrayscaleTest : public PixelEffectTest {};

// White at contrast 1 is 1.03 (the weights' sum) before the clamp.
TEST_F(GrayscaleTest, WhiteStaysWhiteBlackStaysBlack)
{
    auto effect = makeGrayscale();
    EXPECT_EQ(runRow(effect, {grey(255), grey(0), {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}),
              (std::vector<Rgb>{grey(255), grey(0), grey(84), grey(150), grey(28)}));
}

TEST_F(GrayscaleTest, ContrastTable)
{
    const std::vector<Rgb> input{grey(40), grey(128), grey(200), {230, 20, 100}, {15, 160, 240}};
    for (float k : {0.4f, 1.0f, 1.6f, 2.0f}) {
        auto effect = makeGrayscale();
        effect->param_1()->setValue(k);
        std::vector<Rgb> expected;
        for (const Rgb& p : input) {
            const RGBTriple c = readBytes(p);
            const float v = float(0.33 * c.r + 0.59 * c.g + 0.11 * c.b);
            const float o = float((double(v) - 0.5) * k + 0.5);
            expected.push_back(stored({o, o, o}));
        }
        EXPECT_EQ(runRow(effect, input), expected) << k;
    }
}

}  // namespace
