#include "PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_ArtQuad.h"

#include <gtest/gtest.h>

namespace {

using namespace pixel_effect_test;

class ArtQuadTest : public PixelEffectTest {};

Rgb quadRamp(int x, int y) { return {uint8_t(x * 11 + 3), uint8_t(y * 9 + 5), uint8_t(x * y + 1)}; }

TEST_F(ArtQuadTest, NamesAndParameter)
{
    for (int type = 0; type < 10; ++type) {
        PP_ArtQuad effect(nullptr, 0);
        effect.set_type(type);
        EXPECT_EQ(effect.get_name(), "Art Quad " + std::to_string(type + 1));
        EXPECT_EQ(effect.get_categorie(), "Art Quads");
        EXPECT_EQ(effect.param_1()->name(), "Width");
        EXPECT_EQ(effect.param_1()->min_value(), 5.0f);
        EXPECT_EQ(effect.param_1()->max_value(), 30.0f);
        EXPECT_EQ(effect.param_1()->default_value(), 10.0f);
    }
    PP_ArtQuad none(nullptr, 0);
    none.set_type(10);
    EXPECT_EQ(none.get_name(), "none");
}

TEST_F(ArtQuadTest, FourHalfSizeCopiesFramedByBorders)
{
    constexpr int W = 20, H = 16;
    const auto photo = makePhoto(W, H, quadRamp);
    auto unframed = std::make_shared<PP_ArtQuad>(nullptr, 0);
    const Picture quads = runOn(unframed, photo);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(quads.at(x, y), quadRamp(2 * x % W, 2 * y % H)) << x << ", " << y;

    const struct {
        int type;
        Rgb border;
    } framed[] = {
        {1, {255, 255, 255}}, {2, stored({0.5f, 0.5f, 0.5f})}, {5, {0, 0, 0}}, {9, stored({0.5f, 0.5f, 0.5f})}};
    for (const auto& f : framed) {
        auto effect = std::make_shared<PP_ArtQuad>(nullptr, 0);
        effect->set_type(f.type);
        effect->param_1()->setValue(2.0f);
        const Picture out = runOn(effect, photo);
        EXPECT_EQ(out.at(1, 8), f.border) << f.type;   // outer border
        EXPECT_EQ(out.at(18, 3), f.border) << f.type;  // outer border, right
        EXPECT_EQ(out.at(10, 4), f.border) << f.type;  // central cross
        EXPECT_EQ(out.at(4, 4), quadRamp(8, 8)) << f.type;
        EXPECT_EQ(out.at(13, 12), quadRamp(6, 8)) << f.type;
    }
}

}  // namespace
