#include "PostProcess/BlendKernels.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

RGBTriple grey(float v) { return {v, v, v}; }

using Blend = std::function<RGBTriple(const RGBTriple&, const RGBTriple&)>;

struct Mode {
    std::string name;
    Blend blend;
};

std::vector<Mode> perChannelModes()
{
    return {
        {"darken", blend_darken},
        {"lighten", blend_lighten},
        {"difference", blend_difference},
        {"add", blend_add},
        {"screen", blend_screen},
        {"overlay", blend_overlay},
        {"soft_light", blend_soft_light},
        {"hard_light", blend_hard_light},
        {"hard_light2", blend_hard_light2},
        {"color_dodge", blend_color_dodge},
        {"color_burn", blend_color_burn},
        {"linear_light", blend_linear_light},
        {"vivid_light", blend_vivid_light},
        {"hard_mix", blend_hard_mix},
        {"alpha 0.3", [](const RGBTriple& a, const RGBTriple& b) { return blend_alpha(a, b, 0.3f); }},
    };
}

TEST(BlendKernels, DefiningValues)
{
    struct Case {
        const char* name;
        Blend blend;
        float a, b, expected;
    } cases[] = {
        {"overlay", blend_overlay, 0.25f, 0.5f, 0.25f},
        {"soft_light", blend_soft_light, 0.25f, 0.5f, 0.25f},
        {"hard_light", blend_hard_light, 0.5f, 0.25f, 0.25f},
        {"linear_light", blend_linear_light, 0.2f, 0.3f, 0.0f},
        {"linear_light high", blend_linear_light, 0.8f, 0.9f, 1.0f},
        {"color_burn", blend_color_burn, 1.0f, 0.0f, 0.0f},
        {"color_dodge", blend_color_dodge, 0.0f, 1.0f, 1.0f},
        {"vivid b = 0", blend_vivid_light, 0.7f, 0.0f, 0.0f},
        {"vivid b = 1", blend_vivid_light, 0.2f, 1.0f, 1.0f},
        {"hard_mix", blend_hard_mix, 0.5f, 0.5f, 1.0f},
        {"hard_mix low", blend_hard_mix, 0.2f, 0.3f, 0.0f},
        {"darken", blend_darken, 0.2f, 0.3f, 0.2f},
        {"lighten", blend_lighten, 0.2f, 0.3f, 0.3f},
        {"difference", blend_difference, 0.2f, 0.5f, 0.3f},
        {"add", blend_add, 0.75f, 0.5f, 1.25f},  // not clamped
        {"screen", blend_screen, 0.5f, 0.5f, 0.75f},
        {"hard_light2 low", blend_hard_light2, 0.5f, 0.25f, 0.25f},
        {"hard_light2 high", blend_hard_light2, 0.5f, 0.75f, 0.75f},
    };
    for (const Case& c : cases) {
        const RGBTriple v = c.blend(grey(c.a), grey(c.b));
        EXPECT_FLOAT_EQ(v.r, c.expected) << c.name;
        EXPECT_FLOAT_EQ(v.g, c.expected) << c.name;
        EXPECT_FLOAT_EQ(v.b, c.expected) << c.name;
    }
}

TEST(BlendKernels, VividLightAtOneHalfIsTheBase)
{
    for (int i = 0; i <= 100; ++i) {
        const float a = i / 100.0f;
        EXPECT_EQ(blend_vivid_light(grey(a), grey(0.5f)).r, a) << a;
    }
}

TEST(BlendKernels, ChannelsBlendSeparately)
{
    const RGBTriple a{0.1f, 0.5f, 0.9f}, b{0.7f, 0.2f, 0.4f};
    for (const Mode& m : perChannelModes()) {
        const RGBTriple whole = m.blend(a, b);
        EXPECT_EQ(whole.r, m.blend(grey(a.r), grey(b.r)).r) << m.name;
        EXPECT_EQ(whole.g, m.blend(grey(a.g), grey(b.g)).g) << m.name;
        EXPECT_EQ(whole.b, m.blend(grey(a.b), grey(b.b)).b) << m.name;
    }
}

TEST(BlendKernels, InputsInsideTheUnitRangeStayInsideExceptForAdd)
{
    for (const Mode& m : perChannelModes()) {
        if (m.name == "add")
            continue;
        for (int i = 0; i <= 40; ++i)
            for (int j = 0; j <= 40; ++j) {
                const float v = m.blend(grey(i / 40.0f), grey(j / 40.0f)).r;
                ASSERT_GE(v, 0.0f) << m.name << " " << i << " " << j;
                ASSERT_LE(v, 1.0f) << m.name << " " << i << " " << j;
                if (m.name == "hard_mix") {
                    ASSERT_TRUE(v == 0.0f || v == 1.0f);
                }
            }
    }
}

TEST(BlendKernels, AlphaWeighsTheFirstColour)
{
    const RGBTriple a{0.8f, 0.4f, 0.0f}, b{0.0f, 0.4f, 1.0f};
    const RGBTriple full = blend_alpha(a, b, 1);
    EXPECT_EQ(full.r, a.r);
    EXPECT_EQ(full.b, a.b);
    const RGBTriple none = blend_alpha(a, b, 0);
    EXPECT_EQ(none.r, b.r);
    EXPECT_EQ(none.b, b.b);
    const RGBTriple quarter = blend_alpha(a, b, 0.25f);
    EXPECT_FLOAT_EQ(quarter.r, 0.2f);
    EXPECT_FLOAT_EQ(quarter.g, 0.4f);
    EXPECT_FLOAT_EQ(quarter.b, 0.75f);
}

// The natural-order 8-bit conversion: a's hue and saturation, b's lightness.
RGBTriple naturalLuminosity(const RGBTriple& a, const RGBTriple& b)
{
    float ha, la, sa, hb, lb, sb;
    Color_RgbToHls(unsigned(a.r * 255.0f), unsigned(a.g * 255.0f), unsigned(a.b * 255.0f), &ha, &la, &sa);
    Color_RgbToHls(unsigned(b.r * 255.0f), unsigned(b.g * 255.0f), unsigned(b.b * 255.0f), &hb, &lb, &sb);
    unsigned r, g, bl;
    Color_HlsToRgb(ha, lb, sa, &r, &g, &bl);
    return {r / 255.0f, g / 255.0f, bl / 255.0f};
}

TEST(BlendKernels, LuminosityTakesHueAndSaturationOfAAndLightnessOfB)
{
    // Pure red with the lightness of a dark grey: a darker pure red.
    const RGBTriple dark_red = blend_luminocity({1, 0, 0}, grey(0.25f));
    float h, l, s;
    Color_RgbToHls(unsigned(dark_red.r * 255.0f + 0.5f), unsigned(dark_red.g * 255.0f + 0.5f),
                   unsigned(dark_red.b * 255.0f + 0.5f), &h, &l, &s);
    EXPECT_NEAR(l, 0.25f, 1.0f / 255);
    EXPECT_EQ(dark_red.g, 0.0f);
    EXPECT_EQ(dark_red.b, 0.0f);
    EXPECT_GT(dark_red.r, 0.4f);
    // A grey base keeps no hue: the result is a grey of b's lightness.
    const RGBTriple g = blend_luminocity(grey(0.8f), {0.2f, 0.6f, 0.4f});
    EXPECT_EQ(g.r, g.g);
    EXPECT_EQ(g.g, g.b);

    // The channel reversal on the way in and out gives the natural order
    // within one 8-bit step.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            for (int k = 0; k < 6; ++k) {
                const RGBTriple a{i / 5.0f, j / 5.0f, k / 5.0f};
                const RGBTriple b{k / 5.0f, 0.3f, j / 5.0f};
                const RGBTriple v = blend_luminocity(a, b), n = naturalLuminosity(a, b);
                ASSERT_NEAR(v.r, n.r, 1.01f / 255);
                ASSERT_NEAR(v.g, n.g, 1.01f / 255);
                ASSERT_NEAR(v.b, n.b, 1.01f / 255);
            }
}

TEST(BlendKernels, LuminosityClampsChannelsOutsideTheUnitRange)
{
    const RGBTriple b{0.3f, 0.5f, 0.7f};
    const RGBTriple wild = blend_luminocity({-0.5f, 2.0f, 0.3f}, b);
    const RGBTriple clamped = blend_luminocity({0.0f, 1.0f, 0.3f}, b);
    EXPECT_EQ(wild.r, clamped.r);
    EXPECT_EQ(wild.g, clamped.g);
    EXPECT_EQ(wild.b, clamped.b);
    const RGBTriple nan = blend_luminocity({std::nanf(""), 0.5f, 0.5f}, {-3.0f, 9.0f, 0.5f});
    for (float v : {nan.r, nan.g, nan.b}) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

}  // namespace
