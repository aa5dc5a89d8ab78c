#include "PixelEffectTestUtil.h"

#include "PostProcess/EngineTestUtil.h"

#include "PostProcess/PostProcessPixel.h"
#include "PostProcess/PostProcesses/PP_BWGrained.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using engine_test::EngineTest;

using pixel_effect_test::kByte;

float meanOf(int x, int y)
{
    return (engine_test::sourceR(x, y) * kByte + engine_test::sourceG(x, y) * kByte +
            engine_test::sourceB(x, y) * kByte) /
        3.0f;
}

}  // namespace

// Named, not anonymous: the tests derive from the fixture, also when this
// file is compiled together with others (a unity build).
namespace bw_grained_test {

class BWGrainedTest : public EngineTest {
protected:
    std::vector<uint8_t> run(const std::shared_ptr<PP_BWGrained>& effect, int w, int h)
    {
        PostProcess::global_clean();
        effect->prepare(engine_test::makeImage(w, h));
        runToEnd(effect);
        return engine_test::currentImageBytes();
    }
};

}  // namespace bw_grained_test

using bw_grained_test::BWGrainedTest;

TEST_F(BWGrainedTest, WithoutGrainItIsAPlainRepeatableContrastGrey)
{
    for (float contrast : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(contrast);
        auto effect = std::make_shared<PP_BWGrained>(nullptr, 7);
        effect->param_1()->setValue(0.0f);
        effect->param_2()->setValue(contrast);
        srand(1);
        const std::vector<uint8_t> first = run(effect, 9, 7);
        srand(99);
        const std::vector<uint8_t> second = run(effect, 9, 7);
        EXPECT_EQ(first, second);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x) {
                const float v = std::clamp((meanOf(x, y) - 0.5f) * (contrast + 0.5f) + 0.5f, 0.0f, 1.0f);
                const uint8_t* p = first.data() + (size_t(y) * 9 + x) * 4;
                ASSERT_EQ(p[1], PostProcessStoreChannel(v));
                ASSERT_EQ(p[1], p[2]);
                ASSERT_EQ(p[1], p[3]);
            }
    }
}

TEST_F(BWGrainedTest, GrainOnlyLightensByAtMostHalfTheGrainAndRendersDiffer)
{
    auto effect = std::make_shared<PP_BWGrained>(nullptr, 7);
    effect->param_1()->setValue(1.0f);
    effect->param_2()->setValue(0.5f);
    srand(5);
    const std::vector<uint8_t> first = run(effect, 16, 12);
    const std::vector<uint8_t> second = run(effect, 16, 12);
    EXPECT_NE(first, second);
    int lifted = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const float base = (meanOf(x, y) - 0.5f) * 1.0f + 0.5f;
            const uint8_t* p = first.data() + (size_t(y) * 16 + x) * 4;
            ASSERT_EQ(p[1], p[2]);
            ASSERT_EQ(p[1], p[3]);
            ASSERT_GE(p[1], PostProcessStoreChannel(base));
            ASSERT_LE(p[1], PostProcessStoreChannel(base + 0.5f));
            lifted += p[1] > PostProcessStoreChannel(base) + 2;
        }
    EXPECT_GT(lifted, 16 * 12 / 2);
    // The same seed gives the same grain.
    srand(5);
    EXPECT_EQ(run(effect, 16, 12), first);
}

TEST(BWGrained, GrainedGreyFormula)
{
    EXPECT_FLOAT_EQ(PP_BWGrained::grainedGrey(0.5f, 1.0f, 0.5f, 255), 1.0f);
    EXPECT_FLOAT_EQ(PP_BWGrained::grainedGrey(0.5f, 0.4f, 0.5f, 255), 0.7f);
    EXPECT_FLOAT_EQ(PP_BWGrained::grainedGrey(0.2f, 0.0f, 0.0f, 200), 0.35f);
    EXPECT_FLOAT_EQ(PP_BWGrained::grainedGrey(-3.0f, 0.0f, 1.0f, 0), 0.0f);
}
