#include "PostProcess_effects/PixelEffectTestUtil.h"

#include "PostProcess/Additional/ImageSamplers.h"
#include "PostProcess/ColorKernels.h"
#include "PostProcess/PostProcesses/PP_HFX_BWComics.h"

#include <cmath>

namespace {

using namespace pixel_effect_test;

std::shared_ptr<PostProcess> makeBWComics() { return std::make_shared<PP_HFX_BWComics>(nullptr, 214); }

TEST(BWComicsIdentity, FiniteAtTheEndsOfTheRanges) { expectFiniteOverRanges(makeBWComics, {0}); }

class BWComicsTest : public PixelEffectTest {};

// Twelve ink levels from the edge strength at distance 1, over the photo at
// half saturation, with the contrast; the mean of the three on every channel.
TEST_F(BWComicsTest, InkLevelsFromEdgesOverTheScene)
{
    for (float k : {1.5f, 2.5f, 3.0f}) {
        auto effect = makeBWComics();
        effect->param_1()->setValue(k);
        const auto expected = expectedOver(scenePhoto(), [k](int x, int y, const RGBTriple& c) {
            const float e = do_edge_detection(x, y, 1.0f, false, 0.0f, 0.0f);
            const float q = std::trunc((1.0f - e) * 12.0f) / 12.0f;
            const RGBTriple s = do_saturation(c, 0.5f);
            const float v =
                ((k * (s.r * q - 0.5f) + 0.5f) + (k * (s.g * q - 0.5f) + 0.5f) + (k * (s.b * q - 0.5f) + 0.5f)) / 3.0f;
            return RGBTriple{v, v, v};
        });
        ASSERT_EQ(expected.size(), 140u);
        EXPECT_EQ(run(effect, scenePhoto()), expected) << k;
    }
}

// On a flat area the tone depends on the colour alone; on a hard edge the
// ink is 0 and every channel 0.5 - 0.5 k: black at the default.
TEST_F(BWComicsTest, FlatAreasAndHardEdges)
{
    auto effect = makeBWComics();
    const std::vector<Rgb> out = run(effect, scenePhoto());
    ASSERT_EQ(out.size(), 140u);
    // (1, 1): inside the flat dark patch, away from every edge.
    const RGBTriple s = do_saturation(readBytes(grey(20)), 0.5f);
    const float v = ((2.5f * (s.r - 0.5f) + 0.5f) + (2.5f * (s.g - 0.5f) + 0.5f) + (2.5f * (s.b - 0.5f) + 0.5f)) / 3.0f;
    EXPECT_EQ(out[1 * 14 + 1], stored({v, v, v}));
    // (6, 1) and (7, 1): on both sides of the dark-to-light edge.
    EXPECT_EQ(out[1 * 14 + 6], grey(0));
    EXPECT_EQ(out[1 * 14 + 7], grey(0));
}

}  // namespace
