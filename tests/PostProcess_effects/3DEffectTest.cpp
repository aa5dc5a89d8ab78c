#include "PostProcess/EngineTestUtil.h"

#include "PostProcess/PostProcessPixel.h"
#include "PostProcess/PostProcesses/PP_3DEffect.h"

#include <gtest/gtest.h>

namespace {

using engine_test::EngineTest;
using engine_test::sourceB;
using engine_test::sourceG;
using engine_test::sourceR;

// Bytes stored for a byte read and written back: byte * 0.003921569 * 255, truncated.
uint8_t roundTrip(uint8_t v) { return PostProcessStoreChannel(v * 0.003921569f); }

}  // namespace

// Named, not anonymous: the tests derive from the fixture, also when this
// file is compiled together with others (a unity build).
namespace three_d_effect_test {

class ThreeDEffectTest : public EngineTest {
protected:
    std::vector<uint8_t> run(const std::shared_ptr<PP_3DEffect>& effect, int w, int h)
    {
        PostProcess::global_clean();
        effect->prepare(engine_test::makeImage(w, h));
        runToEnd(effect);
        return engine_test::currentImageBytes();
    }
};

}  // namespace three_d_effect_test

using three_d_effect_test::ThreeDEffectTest;

TEST(ThreeDEffect, IsASimpleColourModification)
{
    EXPECT_TRUE(PP_3DEffect(nullptr, 8).this_filter_is_simply_color_modify());
}

TEST_F(ThreeDEffectTest, RedIsShiftedAndHeldAtTheLastColumn)
{
    const int w = 30, h = 4;
    struct Case {
        float amount;
        float shift;
    };
    for (const Case c : {Case{0.0f, 0.0f}, Case{0.5f, 10.0f}, Case{1.0f, 20.0f}, Case{0.33f, 6.6f}}) {
        SCOPED_TRACE(c.amount);
        auto effect = std::make_shared<PP_3DEffect>(nullptr, 8);
        effect->param_1()->setValue(c.amount);
        const std::vector<uint8_t> out = run(effect, w, h);
        EXPECT_FLOAT_EQ(effect->shift(), c.shift);
        ASSERT_EQ(out.size(), size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int xr = int(float(x) + c.shift);
                if (xr >= w)
                    xr = w - 1;
                const uint8_t* p = out.data() + (size_t(y) * w + x) * 4;
                ASSERT_EQ(p[1], roundTrip(sourceR(xr, y))) << x << "," << y;
                ASSERT_EQ(p[2], roundTrip(sourceG(x, y)));
                ASSERT_EQ(p[3], roundTrip(sourceB(x, y)));
            }
        if (c.amount == 1.0f) {
            // The last 20 columns all carry the last column's red.
            for (int x = w - 20; x < w; ++x)
                EXPECT_EQ(out[(size_t(1) * w + x) * 4 + 1], roundTrip(sourceR(w - 1, 1)));
        }
    }
}

TEST_F(ThreeDEffectTest, ShiftWiderThanTheImageAndNegativeShiftStayInside)
{
    // A 5-pixel image at amount 1 (shift 20) takes all red from the last
    // column; an amount driven below 0 by a preset holds at the first.
    auto effect = std::make_shared<PP_3DEffect>(nullptr, 8);
    effect->param_1()->setValue(1.0f);
    std::vector<uint8_t> out = run(effect, 5, 3);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(out[(size_t(2) * 5 + x) * 4 + 1], roundTrip(sourceR(4, 2)));
    effect->param_1()->setValue(-1.0f);
    out = run(effect, 5, 3);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(out[(size_t(2) * 5 + x) * 4 + 1], roundTrip(sourceR(0, 2)));
}
