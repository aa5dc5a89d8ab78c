#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_Invert.h"

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeInvert() { return std::make_shared<PP_Invert>(nullptr, 59); }

TEST(InvertIdentity, IsASimpleColourModification) { EXPECT_TRUE(makeInvert()->this_filter_is_simply_color_modify()); }

TEST(InvertIdentity, FiniteAtTheEndsOfTheRange) { expectFiniteOverRanges(makeInvert, {0}); }

class InvertTest : public PixelEffectTest {};

// Truncation loses a step: 49 reads as 0.19215688, its negative stores 205.
TEST_F(InvertTest, PlainNegativeAtContrastOne)
{
    auto effect = makeInvert();
    EXPECT_EQ(runRow(effect, {grey(0), grey(49), grey(255), {255, 0, 49}}),
              (std::vector<Rgb>{grey(255), grey(205), grey(0), {0, 255, 205}}));
}

TEST_F(InvertTest, ContrastPushesMidTonesApartBeforeInverting)
{
    const std::vector<Rgb> input{grey(0), grey(64), grey(100), grey(128), grey(160), grey(255), {30, 140, 220}};
    for (float k : {0.5f, 1.5f, 2.0f}) {
        auto effect = makeInvert();
        effect->param_1()->setValue(k);
        std::vector<Rgb> expected;
        for (const Rgb& p : input) {
            const RGBTriple s = readBytes(p);
            expected.push_back(stored({1.0f - ((s.r - 0.5f) * k + 0.5f), 1.0f - ((s.g - 0.5f) * k + 0.5f),
                                       1.0f - ((s.b - 0.5f) * k + 0.5f)}));
        }
        EXPECT_EQ(runRow(effect, input), expected) << "contrast " << k;
    }
    // At 2 the quarter tones already reach the ends.
    auto effect = makeInvert();
    effect->param_1()->setValue(2.0f);
    EXPECT_EQ(runRow(effect, {grey(60), grey(200)}), (std::vector<Rgb>{grey(255), grey(0)}));
}

// A run stores each channel's byte straight from a table of stored bytes:
// every source byte must store what the formula, read and stored as a pixel,
// gives, also for contrasts outside the slider and in every channel.
TEST_F(InvertTest, EveryByteStoresTheFormulasResult)
{
    for (float k : {1.0f, 0.5f, 1.37f, 2.0f, -3.0f, 40.0f}) {
        std::vector<Rgb> input, expected;
        for (int b = 0; b < 256; ++b) {
            input.push_back({b, 255 - b, (b * 7) % 256});
            const RGBTriple s = readBytes(input.back());
            expected.push_back(stored({1.0f - ((s.r - 0.5f) * k + 0.5f), 1.0f - ((s.g - 0.5f) * k + 0.5f),
                                       1.0f - ((s.b - 0.5f) * k + 0.5f)}));
        }
        auto effect = makeInvert();
        effect->param_1()->setValue(k);
        EXPECT_EQ(runRow(effect, input), expected) << "contrast " << k;
    }
}

}  // namespace
