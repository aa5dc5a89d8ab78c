#include "PixelEffectTestUtil.h"

#include "PostProcess/Additional/VariableBlur.h"
#include "PostProcess/PostProcesses/PP_RadialBlur.h"

#include <gtest/gtest.h>

namespace {

using namespace pixel_effect_test;

class RadialBlurTest : public PixelEffectTest {};

Rgb radialRamp(int x, int y) { return {uint8_t(x * 9 + y * 2), uint8_t((x * y) & 255), uint8_t(y * 13 + 7)}; }

std::shared_ptr<PP_RadialBlur> radial(int type, float amount)
{
    auto effect = std::make_shared<PP_RadialBlur>(nullptr, 0);
    effect->set_type(type);
    effect->param_1()->setValue(amount);
    return effect;
}

// The two variants in the catalogue have their parameters checked against
// its published list; here which variants take a centre, and the amount of
// the two outside it and of an unknown one.
TEST_F(RadialBlurTest, CentreUseAndTheVariantsOutsideTheCatalogue)
{
    const struct {
        int type;
        bool centre;
    } variants[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, false}};
    for (const auto& v : variants) {
        PP_RadialBlur effect(nullptr, 0);
        effect.set_type(v.type);
        EXPECT_EQ(effect.isCenterSupported(), v.centre) << v.type;
        if (v.type < 2)
            continue;
        EXPECT_EQ(effect.param_1()->name(), "Amount");
        EXPECT_EQ(effect.param_1()->default_value(), 0.32f) << v.type;
        EXPECT_EQ(effect.param_2()->name(), "Range");
        EXPECT_EQ(effect.param_2()->default_value(), 0.04f) << v.type;
    }
}

TEST_F(RadialBlurTest, MaximumRadiusAndFocusDistanceOfAFullSizePhoto)
{
    auto inverted = [](float amount) {
        PostProcessParameter p("Amount", 0.0f, 0.5f, 0.32f);
        p.setValue(amount);
        return p.get_inverted_value();
    };
    EXPECT_EQ(PP_RadialBlur::max_blur_radius(2048, 1536, inverted(0.45f)), 153);
    EXPECT_EQ(PP_RadialBlur::max_blur_radius(2048, 1536, inverted(0.32f)), 42);
    EXPECT_EQ(PP_RadialBlur::max_blur_radius(2048, 1536, inverted(0.5f)), 384);
    // Above 0.48 the divisor jumps to about 1.
    EXPECT_EQ(PP_RadialBlur::max_blur_radius(2048, 1536, inverted(0.49f)), 384);
    // a = 0.5 - 0.47f is a little above 0.03, so 384 / 1.5 falls just short of 256.
    EXPECT_EQ(PP_RadialBlur::max_blur_radius(2048, 1536, inverted(0.47f)), 255);
    // At least 1 for tiny images.
    EXPECT_EQ(PP_RadialBlur::max_blur_radius(3, 3, inverted(0.0f)), 1);
    EXPECT_EQ(PP_RadialBlur::focus_distance(2048, 1536, 0.04f), 81);
    EXPECT_EQ(PP_RadialBlur::focus_distance(1536, 2048, 0.04f), 81);
    EXPECT_EQ(PP_RadialBlur::focus_distance(2048, 1536, 0.5f), 1024);
}

// The photo's bytes through one of the variable blurs.
template <typename Blur>
Picture kernelResult(const gfx::ImageRef& photo, Blur blur)
{
    PostProcess::global_clean();
    EXPECT_TRUE(PostProcess::global_pre_init(photo));
    Picture out{g_width, g_height, std::vector<uint8_t>(size_t(g_width) * size_t(g_height) * 4, 0)};
    blur(gp_data, out.bytes.data(), g_width, g_height);
    PostProcess::global_clean();
    return out;
}

void expectSameColours(const Picture& got, const Picture& want)
{
    ASSERT_EQ(got.width, want.width);
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x)
            ASSERT_EQ(got.at(x, y), stored(readBytes(want.at(x, y)))) << x << ", " << y;
}

TEST_F(RadialBlurTest, EachVariantIsItsBlurAroundItsSharpZone)
{
    constexpr int W = 60, H = 40;
    // Amount 0.5: M = 10 / ~1 = 10; Range 0.04: F = 2; centre (30, 20).
    const auto photo = makePhoto(W, H, radialRamp);
    using Blur = std::function<void(const uint8_t*, uint8_t*, int, int)>;
    auto tilt = [](int cy) -> Blur {
        return [cy](const uint8_t* s, uint8_t* d, int w, int h) {
            blur_vertical_argb(s, d, w, h, w * 4, w * 4, cy < 0 ? h : cy, 10, 2);
        };
    };
    const struct {
        int type;
        Blur blur;
    } cases[] = {
        {0,
         [](const uint8_t* s, uint8_t* d, int w, int h) { blur_radial_argb(s, d, w, h, w * 4, w * 4, 30, 20, 10, 2); }},
        {1, tilt(20)},
        {2, tilt(0)},
        {3, tilt(-1)},  // the line at y = H
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const Picture want = kernelResult(photo, c.blur);
        auto effect = radial(c.type, 0.5f);
        expectSameColours(runOn(effect, photo), want);
        EXPECT_EQ(effect->texture(), nullptr) << "freed when the run ended";
    }
    // An unknown variant shows the photo as it is.
    const Picture same = runOn(radial(7, 0.5f), photo);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(same.at(x, y), stored(readBytes(radialRamp(x, y))));
}

TEST_F(RadialBlurTest, TextureIsFreedAfterACancelledRun)
{
    for (int type : {0, 1, 2, 3})
        expectTextureFreedAfterCancel<PP_RadialBlur>(type);
}

TEST_F(RadialBlurTest, MovingTheCentreMovesOnlyTheCentredVariants)
{
    const auto photo = makePhoto(60, 40, radialRamp);
    for (int type = 0; type < 4; ++type) {
        auto effect = radial(type, 0.5f);
        const Picture middle = runOn(effect, photo);
        effect->setEffectCenter({0.1f, 0.9f});
        const Picture moved = runOn(effect, photo);
        if (type < 2)
            EXPECT_NE(middle.bytes, moved.bytes) << type;
        else
            EXPECT_EQ(middle.bytes, moved.bytes) << type;
    }
}

}  // namespace
