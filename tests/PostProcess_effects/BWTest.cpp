#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_BW.h"

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeBW() { return std::make_shared<PP_BW>(nullptr, 98); }

TEST(BWIdentity, SimpleColourModificationFiniteAtTheEnds)
{
    EXPECT_TRUE(makeBW()->this_filter_is_simply_color_modify());
    expectFiniteOverRanges(makeBW, {0});
}

class BWTest : public PixelEffectTest {};

TEST_F(BWTest, ContrastThenMeanThenBrightness)
{
    const std::vector<Rgb> input{grey(0), grey(110), grey(128), grey(140), {200, 60, 90}, {10, 250, 100}};
    for (auto [k, o] : {std::pair{4.0f, 3.0f}, {0.5f, 1.0f}, {5.0f, 5.0f}, {1.0f, 1.0f}}) {
        auto effect = makeBW();
        effect->param_1()->setValue(k);
        effect->param_2()->setValue(o);
        std::vector<Rgb> expected;
        for (const Rgb& p : input) {
            const RGBTriple c = readBytes(p);
            const float v =
                o * ((((c.r - 0.5f) * k + 0.5f) + ((c.g - 0.5f) * k + 0.5f) + ((c.b - 0.5f) * k + 0.5f)) / 3.0f);
            expected.push_back(stored({v, v, v}));
        }
        EXPECT_EQ(runRow(effect, input), expected) << k << ", " << o;
    }
    // Mid grey gives half the brightness: 1.5 at the default, white.
    auto effect = makeBW();
    EXPECT_EQ(runRow(effect, {grey(128), grey(90)}), (std::vector<Rgb>{grey(255), grey(0)}));
}

}  // namespace
