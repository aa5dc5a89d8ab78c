#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/ColorKernels.h"
#include "PostProcess/PostProcesses/PP_HFX_Predator.h"

#include <algorithm>

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makePredator() { return std::make_shared<PP_HFX_Predator>(nullptr, 212); }

TEST(PredatorIdentity, FiniteAtTheEndsOfTheRanges) { expectFiniteOverRanges(makePredator, {0}); }

class PredatorTest : public PixelEffectTest {};

// Black is dark blue, white full red, light grey yellow, mid grey cyan.
TEST_F(PredatorTest, PinnedBands)
{
    auto effect = makePredator();
    EXPECT_EQ(runRow(effect, {grey(0), grey(255), grey(230), grey(128)}),
              (std::vector<Rgb>{{0, 0, 127}, {255, 0, 0}, {255, 255, 0}, {0, 187, 187}}));
}

// The heat map of every grey and a few colours: the band from six times
// the smooth step of the mean, scaled by min(1, l + 0.5).
TEST_F(PredatorTest, EveryGrey)
{
    std::vector<Rgb> input;
    for (int v = 0; v < 256; ++v)
        input.push_back(grey(v));
    input.push_back({255, 0, 0});
    input.push_back({250, 250, 240});
    std::vector<Rgb> expected;
    for (const Rgb& p : input) {
        const RGBTriple c = readBytes(p);
        const double l = smoothstep(0.0, 1.6, (double(c.r) + double(c.g) + double(c.b)) / 3.0);
        const double m = 6.0 * l;
        const RGBTriple band = m < 1 ? RGBTriple{0, 0, 1}
            : m < 2                  ? RGBTriple{0, 1, 1}
            : m < 3                  ? RGBTriple{0, 1, 0}
            : m < 4                  ? RGBTriple{1, 1, 0}
                                     : RGBTriple{1, 0, 0};
        const float f = float(std::min(1.0, l + 0.5));
        expected.push_back(stored({band.r * f, band.g * f, band.b * f}));
    }
    auto effect = makePredator();
    const std::vector<Rgb> out = runRow(effect, input);
    EXPECT_EQ(out, expected);
    // Red starts only near white.
    for (int v = 0; v < 250; ++v)
        EXPECT_FALSE(out[size_t(v)].r == 255 && out[size_t(v)].g == 0) << v;
}

}  // namespace
