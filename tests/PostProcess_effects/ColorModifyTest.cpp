#include "PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_ColorModify.h"

#include <gtest/gtest.h>

namespace {

using namespace pixel_effect_test;

class ColorModifyTest : public PixelEffectTest {};

std::shared_ptr<PP_ColorModify> modify(int type)
{
    auto effect = std::make_shared<PP_ColorModify>(nullptr, 0);
    effect->set_type(type);
    return effect;
}

Rgb runOnColour(int type, Rgb colour, float p1)
{
    auto effect = modify(type);
    effect->param_1()->setValue(p1);
    PostProcess::global_clean();
    effect->prepare(makePhoto(3, 3, [&](int, int) { return colour; }));
    auto thread = PostProcess::startProcessThread(effect);
    thread->join();
    engine_test::Recorder::drainMainLoop();
    return currentPicture().at(1, 1);
}

TEST_F(ColorModifyTest, AllButTheContoursAreSimpleColourModifications)
{
    for (int type = 0; type < 5; ++type) {
        PP_ColorModify effect(nullptr, 0);
        effect.set_type(type);
        EXPECT_EQ(effect.this_filter_is_simply_color_modify(), type != 1) << effect.get_name();
    }
    PP_ColorModify none(nullptr, 0);
    none.set_type(5);
    EXPECT_EQ(none.get_categorie(), "none");
    EXPECT_EQ(none.param_1(), nullptr);
}

// The styles' formulas: contrast, a gain, then the saturation around the
// grey 0.33 r + 0.59 g + 0.11 b (weights summing to 1.03).
RGBTriple styled(const RGBTriple& c, float k, float gain, float s)
{
    auto t = [&](float v) { return double(((v - 0.5f) * k + 0.5f) * gain); };
    const double R = t(c.r), G = t(c.g), B = t(c.b);
    const double m = 0.33 * R + 0.59 * G + 0.11 * B;
    return {float(m + s * (R - m)), float(m + s * (G - m)), float(m + s * (B - m))};
}

TEST_F(ColorModifyTest, MagazineAmsterdamAndHippie)
{
    const Rgb colour{200, 100, 50};
    const RGBTriple c = readBytes(colour);
    EXPECT_EQ(runOnColour(2, colour, 1.7f), stored(styled(c, 1.7f, 1.24f, 0.0f)));
    EXPECT_EQ(runOnColour(3, colour, 1.7f), stored(styled(c, 1.7f, 1.24f, 0.5f)));
    EXPECT_EQ(runOnColour(4, colour, 1.7f), stored(styled(c, 1.7f, 1.26f, 1.5f)));
    // White stays white; mid grey becomes about (0.5 x 1.24) x 1.03 = 0.64.
    EXPECT_EQ(runOnColour(2, Rgb{255, 255, 255}, 1.7f), (Rgb{255, 255, 255}));
    const Rgb mid = runOnColour(2, Rgb{128, 128, 128}, 1.7f);
    EXPECT_EQ(mid, stored(styled(readBytes(Rgb{128, 128, 128}), 1.7f, 1.24f, 0.0f)));
    EXPECT_NEAR(mid.r, 0.64 * 255, 1.5);
}

TEST_F(ColorModifyTest, ColorReprintLiftsOnlyDarkStyledColours)
{
    auto overlay = [](float a) { return a < 0.5f ? float(2.0 * a * a) : float(1 - 2 * (1.0 - a) * (1.0 - a)); };
    auto reprint = [&](Rgb colour, float amount) {
        const RGBTriple c = readBytes(colour);
        auto o3 = [&](float v) { return overlay(overlay(overlay(v))); };
        RGBTriple r{o3(c.r) + 0.5f * c.r, o3(c.g) + 0.5f * c.g, o3(c.b) + 0.5f * c.b};
        if ((r.r + r.g + r.b) / 3.0f < 0.3f)
            r = {r.r + 0.2f * c.r, r.g + 0.2f * c.g, r.b + 0.2f * c.b};
        return stored({c.r + (r.r - c.r) * amount, c.g + (r.g - c.g) * amount, c.b + (r.b - c.b) * amount});
    };
    for (const Rgb colour : {Rgb{40, 60, 90}, Rgb{200, 180, 120}, Rgb{128, 10, 250}})
        for (const float amount : {0.7f, 1.0f, 2.0f})
            EXPECT_EQ(runOnColour(0, colour, amount), reprint(colour, amount)) << colour << " " << amount;
}

TEST_F(ColorModifyTest, AbstractContoursAreGreyLinesOnBlack)
{
    auto effect = modify(1);
    const Picture flat = runOn(effect, makePhoto(12, 12, [](int, int) { return Rgb{90, 140, 30}; }));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(flat.at(x, y), (Rgb{0, 0, 0}));
    const Picture edge = runOn(effect, makePhoto(12, 12, [](int x, int) {
                                   return x < 6 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
                               }));
    const Rgb line = edge.at(6, 6);
    EXPECT_GT(line.r, 0);
    EXPECT_EQ(line.r, line.g);
    EXPECT_EQ(line.g, line.b);
}

}  // namespace
