#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/ColorKernels.h"
#include "PostProcess/PostProcesses/PP_HFX_SinCity.h"

#include <algorithm>

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeSinCity() { return std::make_shared<PP_HFX_SinCity>(nullptr, 215); }

TEST(SinCityIdentity, FiniteAtTheEndsOfTheRanges) { expectFiniteOverRanges(makeSinCity, {0}); }

Rgb expectedSinCity(const Rgb& p, float k, float t)
{
    const RGBTriple c = readBytes(p);
    const float h = ((((c.r - 0.5f) * k + 0.5f) + ((c.g - 0.5f) * k + 0.5f) + ((c.b - 0.5f) * k + 0.5f)) / 3.0f) * 1.4f;
    const float d = std::min(c.r - c.b, c.r - c.g);
    if (c.r - c.b > 0 && c.r - c.g > 0 && d > 0.19f) {
        const float w = (d - 0.19f) * 2.0f;
        const RGBTriple s = do_saturation(c, t);
        return stored({h + w * (s.r - h), h + w * (s.g - h), h + w * (s.b - h)});
    }
    return stored({h, h, h});
}

class SinCityTest : public PixelEffectTest {};

// (0.8, 0.5, 0.5) is red enough (d = 0.3) to show through; (0.6, 0.5, 0.45)
// is not and turns grey.
TEST_F(SinCityTest, StrongRedsShowThroughTheGrey)
{
    auto effect = makeSinCity();
    const std::vector<Rgb> out = runRow(effect, {{204, 128, 128}, {153, 128, 115}});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_GT(out[0].r, out[0].g);
    EXPECT_EQ(out[1].r, out[1].g);
    EXPECT_EQ(out[1].g, out[1].b);
    EXPECT_EQ(
        out,
        (std::vector<Rgb>{expectedSinCity({204, 128, 128}, 1.7f, 2.0f), expectedSinCity({153, 128, 115}, 1.7f, 2.0f)}));
}

TEST_F(SinCityTest, ContrastAndSaturationTable)
{
    const std::vector<Rgb> input{grey(0),         grey(128),       grey(255),       {255, 0, 0},    {230, 60, 50},
                                 {200, 150, 150}, {120, 200, 100}, {190, 140, 160}, {250, 10, 240}, {90, 40, 35}};
    for (auto [k, t] : {std::pair{1.7f, 2.0f}, {1.0f, 1.0f}, {3.0f, 3.0f}, {2.2f, 1.4f}}) {
        auto effect = makeSinCity();
        effect->param_1()->setValue(k);
        effect->param_2()->setValue(t);
        std::vector<Rgb> expected;
        for (const Rgb& p : input)
            expected.push_back(expectedSinCity(p, k, t));
        EXPECT_EQ(runRow(effect, input), expected) << k << ", " << t;
    }
}

}  // namespace
