#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/Additional/ImageSamplers.h"
#include "PostProcess/ColorKernels.h"
#include "PostProcess/PostProcesses/PP_HFX_Avatar.h"

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeAvatar() { return std::make_shared<PP_HFX_Avatar>(nullptr, 216); }

TEST(AvatarIdentity, FiniteAtTheEndsOfTheRanges) { expectFiniteOverRanges(makeAvatar, {0}); }

// The complementary hue at 1.3 times the saturation, the contrast, and a
// tenth of the contrasted ring mean at distance 3.
RGBTriple alienSkin(int x, int y, const RGBTriple& c, float k)
{
    const HSLValue hsl = RGBToHSL(c.r, c.g, c.b);
    float h = hsl.h + 0.5f;
    if (h < -1.0f)
        h += 1.0f;
    else if (h > 1.0f)
        h -= 1.0f;
    const RGBTriple t = HSLToRGB(h, float(double(hsl.s) * 1.3), hsl.l);
    const RGBTriple b = do_blur(x, y, 3.0f);
    const float o =
        0.1f * ((((b.r - 0.5f) * 1.5f + 0.5f) + ((b.g - 0.5f) * 1.5f + 0.5f) + ((b.b - 0.5f) * 1.5f + 0.5f)) / 3.0f);
    return {k * (t.r - 0.5f) + 0.5f + o, k * (t.g - 0.5f) + 0.5f + o, k * (t.b - 0.5f) + 0.5f + o};
}

class AvatarTest : public PixelEffectTest {};

TEST_F(AvatarTest, ComplementaryHueWithAGlowOverTheScene)
{
    for (float k : {1.1f, 1.35f, 2.0f}) {
        auto effect = makeAvatar();
        effect->param_1()->setValue(k);
        const auto expected =
            expectedOver(scenePhoto(), [k](int x, int y, const RGBTriple& c) { return alienSkin(x, y, c, k); });
        ASSERT_EQ(expected.size(), 140u);
        EXPECT_EQ(run(effect, scenePhoto()), expected) << k;
    }
}

// On a flat red photo red turns cyan; a flat grey stays grey.
TEST_F(AvatarTest, RedTurnsCyanGreyStaysGrey)
{
    auto effect = makeAvatar();
    const std::vector<Rgb> red = run(effect, makePhoto(9, 9, [](int, int) { return Rgb{255, 0, 0}; }));
    ASSERT_EQ(red.size(), 81u);
    EXPECT_LT(red[40].r, 40);
    EXPECT_GT(red[40].g, 200);
    EXPECT_EQ(red[40].g, red[40].b);
    const std::vector<Rgb> grey100 = run(effect, makePhoto(9, 9, [](int, int) { return grey(100); }));
    ASSERT_EQ(grey100.size(), 81u);
    EXPECT_EQ(grey100[40].r, grey100[40].g);
    EXPECT_EQ(grey100[40].g, grey100[40].b);
}

}  // namespace
