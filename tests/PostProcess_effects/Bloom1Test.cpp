#include "PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_Bloom1.h"

#include <gtest/gtest.h>

namespace {

using namespace pixel_effect_test;

class Bloom1Test : public PixelEffectTest {};

std::shared_ptr<PP_Bloom1> bloom(int type)
{
    auto effect = std::make_shared<PP_Bloom1>(nullptr, 0);
    effect->set_type(type);
    return effect;
}

// The variants in the catalogue are checked against its published list; the
// one outside it and an unknown variant keep the parameters of the others.
TEST_F(Bloom1Test, VariantsOutsideTheCatalogueAndRadii)
{
    for (int type : {5, 6}) {
        PP_Bloom1 effect(nullptr, 0);
        effect.set_type(type);
        ASSERT_NE(effect.param_1(), nullptr);
        ASSERT_NE(effect.param_2(), nullptr);
        EXPECT_EQ(effect.param_1()->name(), "Brightness");
        EXPECT_EQ(effect.param_2()->name(), "Glow Amount");
        EXPECT_EQ(effect.param_2()->default_value(), 0.6f) << type;
    }
    EXPECT_EQ(PP_Bloom1::blur_radius(0, 2048, 1536), 109);
    EXPECT_EQ(PP_Bloom1::blur_radius(2, 2048, 1536), 15);
    // A side below 28 gives m / 14 below 2, taken as 1.
    EXPECT_EQ(PP_Bloom1::blur_radius(0, 40, 27), 1);
    EXPECT_EQ(PP_Bloom1::blur_radius(2, 40, 27), 1);
}

// On a one-colour photo the blurred copy is the photo itself and the edge
// map is white, so each look reduces to its formula with t known.
TEST_F(Bloom1Test, EachLookOnAOneColourPhoto)
{
    const Rgb colour{180, 90, 40};
    const RGBTriple c = readBytes(colour);
    const float br = 0.7f;
    const float avgC = float(180 + 90 + 40) / 255.0f / 3.0f;
    const float avgT = (c.r + c.g + c.b) / 3.0f;
    auto contrast = [](float v, float k) { return (v - 0.5f) * k + 0.5f; };
    auto tinted = [&](float base, float k, float gw, float gain) { return base + (avgT * k * gw * gain + 0.3f); };

    std::vector<std::pair<int, RGBTriple>> cases;
    {
        // Vivid: saturation 2 around the grey 0.33 r + 0.59 g + 0.11 b, of the contrast-2 colour.
        const double R = contrast(c.r, 2), G = contrast(c.g, 2), B = contrast(c.b, 2);
        const double m = 0.33 * R + 0.59 * G + 0.11 * B;
        const float gw = 0.4f;
        cases.push_back({0,
                         {float(m + 2 * (R - m)) * br + c.r * gw, float(m + 2 * (G - m)) * br + c.g * gw,
                          float(m + 2 * (B - m)) * br + c.b * gw}});
    }
    {
        const float v = avgC * br + avgT * 2.0f * 0.4f;
        cases.push_back({1, {v, v, v}});
    }
    // Glowing edges: the edge map is white on a flat photo, so no glow.
    cases.push_back({2, {contrast(c.r, 1.5f) * br, contrast(c.g, 1.5f) * br, contrast(c.b, 1.5f) * br}});
    {
        const float b = (avgC * br * 0.7f - 0.5f) * 2.0f + 0.5f;
        cases.push_back({3,
                         {tinted(b, 99.0f / 255.0f, 0.6f, 2.8f), tinted(b, 44.0f / 255.0f, 0.6f, 2.8f),
                          tinted(b, 1.0f / 255.0f, 0.6f, 2.8f)}});
    }
    {
        const float b = (avgC * br * 0.7f - 0.5f) * 1.4f + 0.5f;
        cases.push_back(
            {4, {tinted(b, 1.0f, 0.6f, 1.6f), tinted(b, 158.0f / 255.0f, 0.6f, 1.6f), tinted(b, 0, 0.6f, 1.6f)}});
        cases.push_back({5,
                         {tinted(b, 245.0f / 255.0f, 0.6f, 1.6f), tinted(b, 36.0f / 255.0f, 0.6f, 1.6f),
                          tinted(b, 144.0f / 255.0f, 0.6f, 1.6f)}});
    }
    const auto photo = makePhoto(30, 20, [&](int, int) { return colour; });
    for (const auto& [type, want] : cases) {
        auto effect = bloom(type);
        const Picture out = runOn(effect, photo);
        EXPECT_EQ(effect->texture(), nullptr);
        EXPECT_EQ(out.at(0, 0), stored(want)) << effect->get_name();
        EXPECT_EQ(out.at(17, 11), stored(want)) << effect->get_name();
    }
}

TEST_F(Bloom1Test, TextureIsFreedAfterACancelledRun)
{
    for (int type : {0, 1, 2, 3, 4, 5})
        expectTextureFreedAfterCancel<PP_Bloom1>(type);
}

TEST_F(Bloom1Test, GrayscaleHasEqualChannelsAndSepiaKeepsBlackBlack)
{
    const Picture grey = runOn(bloom(1), makePhoto(40, 30, [](int x, int y) {
                                   return Rgb{uint8_t(x * 6), uint8_t(y * 8), uint8_t((x * y) & 255)};
                               }));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const Rgb p = grey.at(x, y);
            ASSERT_EQ(p.r, p.g);
            ASSERT_EQ(p.g, p.b);
        }
    // Base -0.5, glow 0.3: -0.2 on every channel, stored as 0.
    const Picture sepia = runOn(bloom(3), makePhoto(30, 30, [](int, int) { return Rgb{0, 0, 0}; }));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(sepia.at(x, y), (Rgb{0, 0, 0}));
}

}  // namespace
