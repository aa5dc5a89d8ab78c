#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/ColorKernels.h"
#include "PostProcess/PostProcesses/PP_Hue.h"

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeHue() { return std::make_shared<PP_Hue>(nullptr, 91); }

TEST(HueIdentity, IsASimpleColourModification) { EXPECT_TRUE(makeHue()->this_filter_is_simply_color_modify()); }

TEST(HueIdentity, FiniteAtTheEndsOfTheRange) { expectFiniteOverRanges(makeHue, {0, 1, 2, 3, 4, 5, 6, 7}); }

TEST(HueIdentity, Offsets)
{
    const float offsets[] = {0.6f, 0.3f, 0.9f, 0.5f, 0.75f, 0.15f, -0.05f};
    for (int t = 0; t < 7; ++t)
        EXPECT_EQ(PP_Hue::hueOffset(t), offsets[t]) << t;
    EXPECT_EQ(PP_Hue::hueOffset(7), 0.0f);
}

// The shift written out: the hue turned by the offset (folded only beyond
// -1 or 1), back to RGB, mixed with the photo by Amount.
Rgb expectedHue(const Rgb& p, float offset, float amount)
{
    const RGBTriple c = readBytes(p);
    const HSLValue hsl = RGBToHSL(c.r, c.g, c.b);
    float h = hsl.h + offset;
    if (h < -1.0f)
        h += 1.0f;
    else if (h > 1.0f)
        h -= 1.0f;
    const RGBTriple s = HSLToRGB(h, hsl.s, hsl.l);
    return stored({c.r + (s.r - c.r) * amount, c.g + (s.g - c.g) * amount, c.b + (s.b - c.b) * amount});
}

class HueTest : public PixelEffectTest {};

// Hue Red turns pure red to -0.05, which the conversion back takes as 0.95.
TEST_F(HueTest, PinnedShifts)
{
    auto red = makeHue();
    red->set_type(6);
    EXPECT_EQ(runPixel(red, {255, 0, 0}), (Rgb{255, 0, 76}));
    auto turquoise = makeHue();
    turquoise->set_type(3);
    EXPECT_EQ(runRow(turquoise, {{255, 0, 0}, grey(90)}), (std::vector<Rgb>{{0, 255, 255}, grey(90)}));
}

TEST_F(HueTest, EveryVariantAndAmount)
{
    const std::vector<Rgb> input{{255, 0, 0}, {30, 200, 90}, {120, 60, 220}, grey(77), {250, 240, 10}};
    for (int type = 0; type <= 7; ++type)
        for (float amount : {0.1f, 1.0f, 2.0f}) {
            auto effect = makeHue();
            effect->set_type(type);
            effect->param_1()->setValue(amount);
            std::vector<Rgb> expected;
            for (const Rgb& p : input)
                expected.push_back(expectedHue(p, PP_Hue::hueOffset(type), amount));
            EXPECT_EQ(runRow(effect, input), expected) << type << " at " << amount;
        }
}

// Amount 0.1 keeps nine tenths of the unshifted colour.
TEST_F(HueTest, SmallAmountStaysNearThePhoto)
{
    auto effect = makeHue();
    effect->set_type(0);
    effect->param_1()->setValue(0.1f);
    const Rgb out = runPixel(effect, {200, 40, 40});
    EXPECT_NEAR(out.r, 200 - 0.1 * (200 - 40), 1.0);
    EXPECT_NEAR(out.b, 40 + 0.1 * (200 - 40), 1.0);
}

}  // namespace
