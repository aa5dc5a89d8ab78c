#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_ArtFilter4.h"

#include <cmath>
#include <limits>

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makePosterize() { return std::make_shared<PP_ArtFilter4>(nullptr, 61); }

TEST(PosterizeIdentity, FiniteAtTheEndsOfTheRange) { expectFiniteOverRanges(makePosterize, {0}); }

// An Amount below 1 would divide by zero (0 / 0 at 0); the run uses one level.
TEST(PosterizeIdentity, LevelCountIsAtLeastOne)
{
    EXPECT_EQ(PP_ArtFilter4::levelsForAmount(5.9f), 5);
    EXPECT_EQ(PP_ArtFilter4::levelsForAmount(2.0f), 2);
    EXPECT_EQ(PP_ArtFilter4::levelsForAmount(1.0f), 1);
    EXPECT_EQ(PP_ArtFilter4::levelsForAmount(0.0f), 1);
    EXPECT_EQ(PP_ArtFilter4::levelsForAmount(-3.0f), 1);
    EXPECT_EQ(PP_ArtFilter4::levelsForAmount(std::numeric_limits<float>::quiet_NaN()), 1);
    EXPECT_GE(PP_ArtFilter4::levelsForAmount(std::numeric_limits<float>::infinity()), 8);
}

class PosterizeTest : public PixelEffectTest {};

// Amount 2: 0.49 falls to 0, 0.5 and above to one half, 1 stays 1.
TEST_F(PosterizeTest, TwoStepsPerChannel)
{
    auto effect = makePosterize();
    effect->param_1()->setValue(2.0f);
    EXPECT_EQ(runRow(effect, {grey(125), grey(128), grey(255), {0, 200, 127}}),
              (std::vector<Rgb>{grey(0), grey(127), grey(255), {0, 127, 0}}));
}

TEST_F(PosterizeTest, LevelsTable)
{
    const std::vector<Rgb> input{grey(0), grey(31), grey(52), grey(100), grey(170), grey(254), {255, 77, 190}};
    for (float amount : {2.0f, 3.7f, 5.0f, 8.0f}) {
        auto effect = makePosterize();
        effect->param_1()->setValue(amount);
        const float n = std::trunc(amount);
        std::vector<Rgb> expected;
        for (const Rgb& p : input) {
            const RGBTriple c = readBytes(p);
            expected.push_back(stored({std::trunc(c.r * n) / n, std::trunc(c.g * n) / n, std::trunc(c.b * n) / n}));
        }
        EXPECT_EQ(runRow(effect, input), expected) << amount;
    }
}

// Saved or preset values outside the slider reach the run unclamped; 0 and
// below give one level (black or white), not a division by zero.
TEST_F(PosterizeTest, AmountZeroGivesOneLevel)
{
    for (float amount : {0.0f, 0.5f, -4.0f}) {
        auto effect = makePosterize();
        effect->param_1()->setValue(amount);
        EXPECT_EQ(runRow(effect, {grey(0), grey(200), grey(255), {255, 254, 0}}),
                  (std::vector<Rgb>{grey(0), grey(0), grey(255), {255, 0, 0}}))
            << amount;
    }
}

}  // namespace
