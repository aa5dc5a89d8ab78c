#include "PostProcess/ColorKernels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ColorKernels, RGBToHSLOfPrimariesGreysAndTies)
{
    struct Case {
        float r, g, b;
        float h, s, l;
    } cases[] = {
        {1, 0, 0, 0, 1, 0.5f},           // red
        {0, 1, 0, 1.0f / 3, 1, 0.5f},    // green
        {0, 0, 1, 2.0f / 3, 1, 0.5f},    // blue
        {0.4f, 0.4f, 0.4f, 0, 0, 0.4f},  // grey: no hue, no saturation
        {1, 1, 0, 1.0f / 6, 1, 0.5f},    // red and green tie: the red branch
        {0, 1, 1, 0.5f, 1, 0.5f},        // green and blue tie: the green branch
        {1, 0, 1, 5.0f / 6, 1, 0.5f},    // red and blue tie: the red branch, wrapped
        {0.2f, 0.1f, 0.1f, 0, 1.0f / 3, 0.15f},
    };
    for (const Case& c : cases) {
        const HSLValue v = RGBToHSL(c.r, c.g, c.b);
        EXPECT_NEAR(v.h, c.h, 1e-6) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(v.s, c.s, 1e-6) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(v.l, c.l, 1e-6) << c.r << " " << c.g << " " << c.b;
    }
    const HSLValue red = RGBToHSL(1, 0, 0);
    EXPECT_EQ(red.h, 0.0f);
    EXPECT_EQ(red.s, 1.0f);
    EXPECT_EQ(red.l, 0.5f);
}

TEST(ColorKernels, HSLRoundTripReturnsTheColourWithinFloatRounding)
{
    for (int r = 0; r <= 20; ++r)
        for (int g = 0; g <= 20; ++g)
            for (int b = 0; b <= 20; ++b) {
                const float R = r / 20.0f, G = g / 20.0f, B = b / 20.0f;
                const HSLValue hsl = RGBToHSL(R, G, B);
                ASSERT_GE(hsl.h, 0.0f);
                ASSERT_LE(hsl.h, 1.0f);
                const RGBTriple back = HSLToRGB(hsl.h, hsl.s, hsl.l);
                ASSERT_NEAR(back.r, R, 2e-6) << R << " " << G << " " << B;
                ASSERT_NEAR(back.g, G, 2e-6) << R << " " << G << " " << B;
                ASSERT_NEAR(back.b, B, 2e-6) << R << " " << G << " " << B;
            }
}

TEST(ColorKernels, HueToRGBWrapsTheHueOnceAndPicksTheSegment)
{
    // p = 0.2, q = 0.8: rising below 1/6, q up to 1/2, falling up to 2/3, then p.
    EXPECT_FLOAT_EQ(HueToRGB(0.2f, 0.8f, 0.1f), 0.2f + 0.6f * 6 * 0.1f);
    EXPECT_FLOAT_EQ(HueToRGB(0.2f, 0.8f, 0.4f), 0.8f);
    EXPECT_FLOAT_EQ(HueToRGB(0.2f, 0.8f, 0.6f), 0.2f + 0.6f * (2.0f / 3 - 0.6f) * 6);
    EXPECT_FLOAT_EQ(HueToRGB(0.2f, 0.8f, 0.9f), 0.2f);
    EXPECT_FLOAT_EQ(HueToRGB(0.2f, 0.8f, -0.6f), HueToRGB(0.2f, 0.8f, 0.4f));
    EXPECT_FLOAT_EQ(HueToRGB(0.2f, 0.8f, 1.4f), HueToRGB(0.2f, 0.8f, 0.4f));
    // A hue of -0.05 (a red pushed below 0) reads as 0.95.
    const RGBTriple pushed = HSLToRGB(-0.05f, 1, 0.5f);
    const RGBTriple wrapped = HSLToRGB(0.95f, 1, 0.5f);
    EXPECT_NEAR(pushed.r, wrapped.r, 1e-6);
    EXPECT_NEAR(pushed.g, wrapped.g, 1e-6);
    EXPECT_NEAR(pushed.b, wrapped.b, 1e-6);
}

TEST(ColorKernels, HLSOnBytesConvertsAndRoundTripsWithinOneStep)
{
    float h, l, s;
    ASSERT_TRUE(Color_RgbToHls(255, 0, 0, &h, &l, &s));
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(l, 0.5f);
    EXPECT_EQ(s, 1.0f);
    unsigned r, g, b;
    ASSERT_TRUE(Color_HlsToRgb(h, l, s, &r, &g, &b));
    EXPECT_EQ(r, 255u);
    EXPECT_EQ(g, 0u);
    EXPECT_EQ(b, 0u);

    // A grey keeps no hue and converts back to itself (truncation may lose one step).
    for (unsigned v = 0; v < 256; ++v) {
        Color_RgbToHls(v, v, v, &h, &l, &s);
        ASSERT_EQ(h, 0.0f);
        ASSERT_EQ(s, 0.0f);
        Color_HlsToRgb(h, l, s, &r, &g, &b);
        ASSERT_LE(v - r, 1u) << v;
        ASSERT_EQ(r, g);
        ASSERT_EQ(r, b);
    }
    for (unsigned R = 0; R < 256; R += 15)
        for (unsigned G = 0; G < 256; G += 17)
            for (unsigned B = 0; B < 256; B += 51) {
                Color_RgbToHls(R, G, B, &h, &l, &s);
                ASSERT_GE(h, 0.0f);
                ASSERT_LE(h, 1.0f);
                Color_HlsToRgb(h, l, s, &r, &g, &b);
                ASSERT_LE(std::abs(int(r) - int(R)), 1) << R << " " << G << " " << B;
                ASSERT_LE(std::abs(int(g) - int(G)), 1) << R << " " << G << " " << B;
                ASSERT_LE(std::abs(int(b) - int(B)), 1) << R << " " << G << " " << B;
            }
}

TEST(ColorKernels, HlsToRgbNeverWrapsOutOfRangeValues)
{
    unsigned r, g, b;
    Color_HlsToRgb(0.3f, 1.5f, 0, &r, &g, &b);
    EXPECT_EQ(r, 255u);
    Color_HlsToRgb(0.3f, -0.5f, 0, &r, &g, &b);
    EXPECT_EQ(r, 0u);
}

TEST(ColorKernels, DoSaturationMovesAroundTheGreyOfWeightsSummingTo103)
{
    // The weights add up to 1.03: white at s = 0 comes out above 1 (the run clamps it).
    const RGBTriple white = do_saturation(1, 1, 1, 0);
    EXPECT_FLOAT_EQ(white.r, 1.03f);
    EXPECT_FLOAT_EQ(white.g, 1.03f);
    EXPECT_FLOAT_EQ(white.b, 1.03f);

    const RGBTriple c{0.8f, 0.3f, 0.1f};
    const float m = float(0.33 * 0.8f + 0.59 * 0.3f + 0.11 * 0.1f);
    const RGBTriple grey = do_saturation(c, 0);
    EXPECT_FLOAT_EQ(grey.r, m);
    EXPECT_FLOAT_EQ(grey.g, m);
    EXPECT_FLOAT_EQ(grey.b, m);
    const RGBTriple same = do_saturation(c, 1);
    EXPECT_EQ(same.r, c.r);
    EXPECT_EQ(same.g, c.g);
    EXPECT_EQ(same.b, c.b);
    const RGBTriple more = do_saturation(c, 2);
    EXPECT_GT(more.r, c.r);
    EXPECT_LT(more.b, c.b);
}

TEST(ColorKernels, SmoothStep)
{
    EXPECT_EQ(smoothstep(0, 1, 0.5), 0.5);
    EXPECT_EQ(smoothstep(0, 1, 1), 1.0);
    EXPECT_EQ(smoothstep(0, 1, -0.1), 0.0);
    EXPECT_EQ(smoothstep(0.2, 0.6, 0.6), 1.0);
    EXPECT_NEAR(smoothstep(0.2, 0.6, 0.3), 0.25 * 0.25 * (3 - 0.5), 1e-15);
    // Equal edges are a step, never a division by zero.
    EXPECT_EQ(smoothstep(0.5, 0.5, 0.4), 0.0);
    EXPECT_EQ(smoothstep(0.5, 0.5, 0.5), 1.0);
}

}  // namespace
