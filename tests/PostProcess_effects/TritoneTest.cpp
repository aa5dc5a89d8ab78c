#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_Tritone.h"

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeTritone() { return std::make_shared<PP_Tritone>(nullptr, 146); }

TEST(TritoneIdentity, IsASimpleColourModification) { EXPECT_TRUE(makeTritone()->this_filter_is_simply_color_modify()); }

TEST(TritoneIdentity, FiniteAtTheEndsOfTheRange) { expectFiniteOverRanges(makeTritone, {0}); }

// The tritone mapping written out: the mean of the contrasted channels picks
// a blend between two of the three tone colours.
Rgb expectedTritone(const Rgb& p, float k, RGBTriple sh, RGBTriple mid, RGBTriple hi)
{
    const RGBTriple s = readBytes(p);
    const float m = (((s.r - 0.5f) * k + 0.5f) + ((s.g - 0.5f) * k + 0.5f) + ((s.b - 0.5f) * k + 0.5f)) / 3.0f;
    RGBTriple a = sh, b = mid;
    float t = 2.0f * m;
    if (m > 0.5f) {
        a = mid;
        b = hi;
        t = 2.0f * (m - 0.5f);
    }
    return stored({a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t});
}

class TritoneTest : public PixelEffectTest {};

// 128 reads just above one half and starts toward blue; 127 just below.
TEST_F(TritoneTest, BlackRedMidGreyGreenWhiteBlue)
{
    auto effect = makeTritone();
    EXPECT_EQ(runRow(effect, {grey(0), grey(128), grey(127), grey(255)}),
              (std::vector<Rgb>{{255, 0, 0}, {0, 253, 1}, {0, 254, 0}, {0, 0, 255}}));
}

TEST_F(TritoneTest, DepthTable)
{
    const std::vector<Rgb> input{grey(20), grey(90), grey(140), grey(220), {200, 30, 90}, {0, 255, 128}};
    for (float k : {0.1f, 1.0f, 2.2f, 3.0f}) {
        auto effect = makeTritone();
        effect->param_1()->setValue(k);
        std::vector<Rgb> expected;
        for (const Rgb& p : input)
            expected.push_back(expectedTritone(p, k, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
        EXPECT_EQ(runRow(effect, input), expected) << "depth " << k;
    }
}

}  // namespace
