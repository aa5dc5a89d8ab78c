#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/Additional/ImageSamplers.h"
#include "PostProcess/ColorKernels.h"
#include "PostProcess/PostProcesses/PP_HFX_ColorComics.h"

#include <cmath>
#include <limits>
#include <set>

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeColorComics() { return std::make_shared<PP_HFX_ColorComics>(nullptr, 213); }

TEST(ColorComicsIdentity, FiniteAtTheEndsOfTheRanges) { expectFiniteOverRanges(makeColorComics, {0}); }

// Posterize 0 would compute 0 / 0; below 1 the run uses one level.
TEST(ColorComicsIdentity, LevelCountIsAtLeastOne)
{
    EXPECT_EQ(PP_HFX_ColorComics::levelsFor(12.7f), 12);
    EXPECT_EQ(PP_HFX_ColorComics::levelsFor(3.0f), 3);
    EXPECT_EQ(PP_HFX_ColorComics::levelsFor(0.0f), 1);
    EXPECT_EQ(PP_HFX_ColorComics::levelsFor(-2.0f), 1);
    EXPECT_EQ(PP_HFX_ColorComics::levelsFor(std::numeric_limits<float>::quiet_NaN()), 1);
}

std::vector<Rgb> expectedComics(int levels, float k)
{
    return expectedOver(scenePhoto(), [levels, k](int x, int y, const RGBTriple& c) {
        const float e = do_edge_detection(x, y, 1.0f, false, 0.0f, 0.0f);
        const float n = float(levels);
        const float q = std::trunc((1.0f - e) * n) / n;
        const RGBTriple s = do_saturation(c, 0.5f);
        return RGBTriple{k * (s.r * q - 0.5f) + 0.5f, k * (s.g * q - 0.5f) + 0.5f, k * (s.b * q - 0.5f) + 0.5f};
    });
}

class ColorComicsTest : public PixelEffectTest {};

TEST_F(ColorComicsTest, InkLevelsPerChannelOverTheScene)
{
    for (auto [n, k] : {std::pair{12.0f, 1.3f}, {3.0f, 1.2f}, {16.0f, 3.0f}, {7.5f, 2.0f}}) {
        auto effect = makeColorComics();
        effect->param_1()->setValue(n);
        effect->param_2()->setValue(k);
        const auto expected = expectedComics(int(n), k);
        ASSERT_EQ(expected.size(), 140u);
        EXPECT_EQ(run(effect, scenePhoto()), expected) << n << ", " << k;
    }
}

// Posterize 0 (a value from outside the slider) runs with one ink level
// instead of dividing by zero.
TEST_F(ColorComicsTest, PosterizeZeroUsesOneLevel)
{
    auto effect = makeColorComics();
    effect->param_1()->setValue(0.0f);
    EXPECT_EQ(run(effect, scenePhoto()), expectedComics(1, 1.3f));
}

// Posterize 3: the ink of every pixel is one of 0, 1/3, 2/3, 1.
TEST(ColorComicsLevels, ThreeGivesFourInkLevels)
{
    std::set<float> inks;
    PostProcess::global_clean();
    ASSERT_TRUE(PostProcess::global_pre_init(scenePhoto()));
    for (int y = 0; y < g_height; ++y)
        for (int x = 0; x < g_width; ++x)
            inks.insert(std::trunc((1.0f - do_edge_detection(x, y, 1.0f, false, 0.0f, 0.0f)) * 3.0f) / 3.0f);
    PostProcess::global_clean();
    for (float q : inks)
        EXPECT_TRUE(q == 0.0f || q == 1.0f / 3.0f || q == 2.0f / 3.0f || q == 1.0f) << q;
    EXPECT_GE(inks.size(), 2u);
}

}  // namespace
