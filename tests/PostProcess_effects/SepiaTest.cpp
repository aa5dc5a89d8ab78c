#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_Sepia.h"

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeSepia() { return std::make_shared<PP_Sepia>(nullptr, 148); }

struct HsvCase {
    int r, g, b;
    int h, s, v;
};

TEST(SepiaHsv, GetHsvOfPrimariesGreysAndTheSepiaColour)
{
    const HsvCase cases[] = {
        {162, 128, 101, 27, 96, 162},  // the sepia colour
        {0, 0, 0, -1, 0, 0},
        {128, 128, 128, -1, 0, 128},
        {255, 0, 0, 0, 255, 255},
        {0, 255, 0, 120, 255, 255},
        {0, 0, 255, 240, 255, 255},
        {255, 255, 0, 60, 255, 255},
        {0, 255, 255, 180, 255, 255},
        {255, 0, 255, 300, 255, 255},
        {200, 100, 150, 330, 128, 200},  // red largest, blue above green
        {100, 200, 50, 100, 191, 200},   // green largest, red above blue
        {100, 50, 200, 260, 191, 200},   // blue largest, red above green
    };
    for (const HsvCase& c : cases) {
        int h = 999, s = 999, v = 999;
        getHsv(c.r, c.g, c.b, &h, &s, &v);
        EXPECT_EQ(h, c.h) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(s, c.s) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(v, c.v) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(SepiaHsv, HsvToRgbSectorsAndGuards)
{
    const HsvCase cases[] = {
        {128, 101, 80, 27, 96, 128},  // the sepia of grey 128
        {255, 0, 0, 0, 255, 255},    {0, 255, 0, 120, 255, 255},
        {0, 0, 255, 240, 255, 255},  {255, 0, 0, 360, 255, 255},  // a full turn wraps
        {90, 90, 90, -1, 200, 90},                                // no hue: grey
        {90, 90, 90, 45, 0, 90},                                  // no saturation: grey
    };
    for (const HsvCase& c : cases) {
        int r = -5, g = -5, b = -5;
        hsvToRGB(c.h, c.s, c.v, &r, &g, &b);
        EXPECT_EQ((Rgb{r, g, b}), (Rgb{c.r, c.g, c.b})) << c.h << "," << c.s << "," << c.v;
    }
    // Outside the domain the outputs stay as they were; null outputs are ignored.
    for (const HsvCase& bad : {HsvCase{0, 0, 0, -2, 10, 10}, {0, 0, 0, 10, 256, 10}, {0, 0, 0, 10, 10, 256}}) {
        int r = 7, g = 8, b = 9;
        hsvToRGB(bad.h, bad.s, bad.v, &r, &g, &b);
        EXPECT_EQ((Rgb{r, g, b}), (Rgb{7, 8, 9}));
    }
    int r = 1, g = 2;
    hsvToRGB(27, 96, 128, &r, &g, nullptr);
    EXPECT_EQ((Rgb{r, g, 0}), (Rgb{1, 2, 0}));
    int h = 1, s = 2;
    getHsv(1, 2, 3, &h, &s, nullptr);
    EXPECT_EQ((Rgb{h, s, 0}), (Rgb{1, 2, 0}));
}

// With hue 27 and saturation 96 the sepia of a grey V has the closed form
// (V, (24264 V + 15300) div 30600, (318 V + 255) div 510).
TEST(SepiaHsv, SepiaOfEveryGreyMatchesTheClosedForm)
{
    for (int V = 0; V <= 255; ++V) {
        int r = -1, g = -1, b = -1;
        hsvToRGB(27, 96, V, &r, &g, &b);
        EXPECT_EQ((Rgb{r, g, b}), (Rgb{V, (24264 * V + 15300) / 30600, (318 * V + 255) / 510})) << V;
    }
}

TEST(SepiaIdentity, IsASimpleColourModification) { EXPECT_TRUE(makeSepia()->this_filter_is_simply_color_modify()); }

TEST(SepiaIdentity, FiniteAtTheEndsOfTheRange) { expectFiniteOverRanges(makeSepia, {0}); }

class SepiaTest : public PixelEffectTest {};

// The expected bytes: the grey V of the photo, its sepia from the closed
// form, mixed with the photo by Amount in single precision.
Rgb expectedSepia(const Rgb& p, float amount)
{
    const RGBTriple s = readBytes(p);
    const int V = int(255.0f * (0.3f * s.r + 0.59f * s.g + 0.11f * s.b));
    const RGBTriple t{float(V) / 255.0f, float((24264 * V + 15300) / 30600) / 255.0f,
                      float((318 * V + 255) / 510) / 255.0f};
    return stored({s.r + (t.r - s.r) * amount, s.g + (t.g - s.g) * amount, s.b + (t.b - s.b) * amount});
}

TEST_F(SepiaTest, GreyOneTwentyEightBecomesTheSepiaColour)
{
    auto effect = makeSepia();
    EXPECT_EQ(runPixel(effect, grey(128)), (Rgb{128, 101, 80}));
    auto* sepia = static_cast<PP_Sepia*>(effect.get());
    EXPECT_EQ(sepia->hue(), 27);
    EXPECT_EQ(sepia->saturation(), 96);
}

TEST_F(SepiaTest, AmountMixesWithThePhoto)
{
    const std::vector<Rgb> input{grey(0), grey(1), grey(77), grey(200), grey(255), {255, 0, 0}, {20, 180, 240}};
    for (float amount : {1.0f, 0.5f, 1.1f}) {
        auto effect = makeSepia();
        effect->param_1()->setValue(amount);
        std::vector<Rgb> expected;
        for (const Rgb& p : input)
            expected.push_back(expectedSepia(p, amount));
        EXPECT_EQ(runRow(effect, input), expected) << "amount " << amount;
    }
    // Amount 0 leaves the photo exactly as it was.
    auto effect = makeSepia();
    effect->param_1()->setValue(0.0f);
    EXPECT_EQ(runRow(effect, input), input);
}

}  // namespace
