#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/ColorKernels.h"
#include "PostProcess/PostProcesses/PP_CS.h"

#include <cmath>

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeCS() { return std::make_shared<PP_CS>(nullptr, 217); }

TEST(CSIdentity, FiniteAtTheEndsOfTheRanges) { expectFiniteOverRanges(makeCS, {0, 1, 2, 3, 4, 5, 6}); }

// One colour stroke written out from its target, extra distance term and
// tolerance.
struct Target {
    RGBTriple colour;
    int extra;  // 0 none, 1 |G - B|, 2 |R - B|, 3 0.35 |G - R|
    float tolerance;
};

const Target kTargets[] = {
    {{1, 0, 0}, 1, 0.9f},  {{0, 1, 0}, 2, 0.9f},  {{0, 0, 1}, 3, 0.9f},
    {{1, 1, 0}, 0, 0.73f}, {{1, 0, 1}, 0, 0.73f}, {{0, 1, 1}, 0, 0.73f},
};

Rgb expectedStroke(const Rgb& p, const Target& t, float saturation)
{
    const RGBTriple c = readBytes(p);
    const float dr = c.r - t.colour.r, dg = c.g - t.colour.g, db = c.b - t.colour.b;
    double extra = 0;
    if (t.extra == 1)
        extra = std::fabs(double(c.g) - double(c.b));
    else if (t.extra == 2)
        extra = std::fabs(double(c.r) - double(c.b));
    else if (t.extra == 3)
        extra = 0.35 * std::fabs(double(c.g) - double(c.r));
    const float D = float(double(std::sqrt(dr * dr + dg * dg + db * db)) + extra);
    const float m = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    RGBTriple o{m, m, m};
    if (D < t.tolerance) {
        const float w = float(1.0 - double(D) / double(t.tolerance));
        const RGBTriple s = do_saturation(c, saturation);
        o = {m + w * (s.r - m), m + w * (s.g - m), m + w * (s.b - m)};
    }
    return stored({(o.r - 0.5f) * 1.4f + 0.5f, (o.g - 0.5f) * 1.4f + 0.5f, (o.b - 0.5f) * 1.4f + 0.5f});
}

class CSTest : public PixelEffectTest {};

// Pure red keeps its colour (boosted and contrasted, green and blue below 0);
// pure green is far from red: grey 0.59, 0.626 after the contrast.
TEST_F(CSTest, RedStrokeOnRedAndGreen)
{
    auto effect = makeCS();
    EXPECT_EQ(runRow(effect, {{255, 0, 0}, {0, 255, 0}}), (std::vector<Rgb>{{255, 0, 0}, grey(159)}));
}

TEST_F(CSTest, EveryVariantAndSaturation)
{
    const std::vector<Rgb> input{{255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {255, 255, 0}, {255, 0, 255},
                                 {0, 255, 255}, {255, 128, 0}, {200, 60, 70}, {60, 180, 90}, {70, 90, 200},
                                 grey(128),     grey(255),     grey(0),       {230, 210, 40}};
    for (int type = 0; type < 6; ++type)
        for (float s : {1.7f, 2.1f, 4.0f}) {
            auto effect = makeCS();
            effect->set_type(type);
            effect->param_1()->setValue(s);
            std::vector<Rgb> expected;
            for (const Rgb& p : input)
                expected.push_back(expectedStroke(p, kTargets[type], s));
            EXPECT_EQ(runRow(effect, input), expected) << type << " at " << s;
            // The run leaves its saturation for the hue functions.
            EXPECT_EQ(g_cs_saturation, s);
        }
}

// Orange is 0.5 from yellow (< 0.73): it keeps about a third of its boost,
// so its red and green stay apart, unlike a grey.
TEST_F(CSTest, YellowStrokeKeepsOrangePartly)
{
    auto effect = makeCS();
    effect->set_type(3);
    const Rgb out = runPixel(effect, {255, 128, 0});
    EXPECT_EQ(out, expectedStroke({255, 128, 0}, kTargets[3], 2.1f));
    EXPECT_GT(out.r, out.g);
    EXPECT_GT(out.g, out.b);
}

TEST_F(CSTest, UnknownVariantLeavesThePhoto)
{
    auto effect = makeCS();
    effect->set_type(9);
    const std::vector<Rgb> input{{255, 0, 0}, grey(77), {10, 200, 30}};
    EXPECT_EQ(runRow(effect, input), input);
}

}  // namespace
