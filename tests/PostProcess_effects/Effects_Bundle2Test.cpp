#include "PixelEffectTestUtil.h"

#include "PostProcess/EngineTestUtil.h"

#include "PostProcess/BlendKernels.h"
#include "PostProcess/PostProcessPixel.h"
#include "PostProcess/PostProcesses/PP_Effects_Bundle2.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using engine_test::EngineTest;

using pixel_effect_test::clamp01;
using pixel_effect_test::kByte;
using pixel_effect_test::rgb;

std::shared_ptr<PP_Effects_Bundle2> bundle2(int type)
{
    auto effect = std::make_shared<PP_Effects_Bundle2>(nullptr, 32 + type);
    effect->set_type(type);
    return effect;
}

RGBTriple sourceAt(int x, int y)
{
    return {engine_test::sourceR(x, y) * kByte, engine_test::sourceG(x, y) * kByte, engine_test::sourceB(x, y) * kByte};
}

}  // namespace

// Named, not anonymous: the tests derive from the fixture, also when this
// file is compiled together with others (a unity build).
namespace effects_bundle2_test {

class Bundle2Test : public EngineTest {
protected:
    std::vector<uint8_t> run(const std::shared_ptr<PostProcess>& effect, int w, int h)
    {
        PostProcess::global_clean();
        effect->prepare(engine_test::makeImage(w, h));
        runToEnd(effect);
        return engine_test::currentImageBytes();
    }
};

}  // namespace effects_bundle2_test

using effects_bundle2_test::Bundle2Test;

TEST(EffectsBundle2, VariantsNamesAndParameters)
{
    struct P {
        const char* name;
        float min, max, def;
    };
    struct Row {
        int type;
        const char* name;
        const char* categorie;
        std::optional<P> first, second;
    };
    const Row rows[] = {
        {0, "Night Vision Cam", "SFX", P{"Brightness", 1, 3, 1.5f}, {}},
        {1, "Sanibel", "Groovy Lo-Fi", P{"Contrast", 1, 3, 1.2f}, P{"Brightness", 0, 0.5f, 0.2f}},
        {2, "Mars", "Photo Styles", P{"Contrast", 1, 10, 4}, {}},
        {3, "Griffin", "Groovy Lo-Fi", P{"Contrast", 1, 3, 1.2f}, P{"Brightness", 0, 0.5f, 0.2f}},
        {4, "PP_NV1", "Test", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        auto effect = bundle2(row.type);
        EXPECT_EQ(effect->get_name(), row.name);
        EXPECT_EQ(effect->get_categorie(), row.categorie);
        for (auto [param, want] : {std::pair{effect->param_1(), row.first}, std::pair{effect->param_2(), row.second}}) {
            ASSERT_EQ(param != nullptr, want.has_value());
            if (!param)
                continue;
            EXPECT_EQ(param->name(), want->name);
            EXPECT_FLOAT_EQ(param->min_value(), want->min);
            EXPECT_FLOAT_EQ(param->max_value(), want->max);
            EXPECT_FLOAT_EQ(param->default_value(), want->def);
        }
    }
}

TEST_F(Bundle2Test, TintedStylesFollowTheirSteps)
{
    const int w = 12, h = 9;
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        auto effect = bundle2(type);
        effect->param_1()->setValue(type == 2 ? 10.0f : 2.5f);
        if (effect->param_2())
            effect->param_2()->setValue(0.4f);
        const float p1 = effect->param_1()->value(), p2 = effect->param_2() ? effect->param_2()->value() : 0.0f;
        const std::vector<uint8_t> out = run(effect, w, h);
        ASSERT_EQ(out.size(), size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const RGBTriple c = sourceAt(x, y);
                RGBTriple e;
                if (type == 2) {
                    const float v = clamp01(((c.r + c.g + c.b) / 3.0f - 0.5f) * p1 + 0.5f);
                    e = blend_hard_light2({v, v, v}, rgb(230, 154, 95));
                } else {
                    RGBTriple k{(c.r - 0.5f) * p1 + 0.5f + p2, (c.g - 0.5f) * p1 + 0.5f + p2,
                                (c.b - 0.5f) * p1 + 0.5f + p2};
                    if (type == 3)
                        k = {clamp01(k.r), clamp01(k.g), clamp01(k.b)};
                    const RGBTriple o = blend_overlay(k, type == 1 ? rgb(0, 31, 129) : rgb(146, 0, 52));
                    const RGBTriple m = type == 1 ? rgb(252, 247, 183) : rgb(254, 252, 222);
                    e = {o.r * m.r, o.g * m.g, o.b * m.b};
                }
                const uint8_t* p = out.data() + (size_t(y) * w + x) * 4;
                ASSERT_EQ(p[1], PostProcessStoreChannel(e.r)) << x << "," << y;
                ASSERT_EQ(p[2], PostProcessStoreChannel(e.g)) << x << "," << y;
                ASSERT_EQ(p[3], PostProcessStoreChannel(e.b)) << x << "," << y;
            }
    }
}

TEST_F(Bundle2Test, NightVisionFlickersWithinItsFactorsAndKeepsBlackBlack)
{
    // Property checks only: the flicker comes from random().
    const int w = 20, h = 15;
    auto effect = bundle2(0);
    srandom(3);
    const std::vector<uint8_t> first = run(effect, w, h);
    srandom(4);
    const std::vector<uint8_t> second = run(effect, w, h);
    EXPECT_NE(first, second);
    int flickered = 0, kept = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const RGBTriple base = PP_Effects_Bundle2::look(0, sourceAt(x, y), 1.5f, 0.0f);
            const uint8_t* p = first.data() + (size_t(y) * w + x) * 4;
            const uint8_t plain = PostProcessStoreChannel(base.g);
            if (p[2] == plain) {
                ++kept;
                continue;
            }
            ++flickered;
            // Scaled by a factor in 0.82..1.6.
            EXPECT_GE(p[2] + 1, PostProcessStoreChannel(base.g * 0.82f)) << x << "," << y;
            EXPECT_LE(p[2], PostProcessStoreChannel(base.g * 1.6f) + 1) << x << "," << y;
        }
    EXPECT_GT(flickered, kept);
    // Black burns to black whatever the flicker.
    for (int i = 0; i < 50; ++i) {
        const RGBTriple b = PP_Effects_Bundle2::look(0, {0, 0, 0}, 3.0f, 0.0f);
        EXPECT_EQ(PostProcessStoreChannel(b.r * 1.6f), 0);
        EXPECT_EQ(PostProcessStoreChannel(b.g * 1.6f), 0);
    }
}
