#include "PixelEffectTestUtil.h"

#include "PostProcess/PostProcesses/PP_FalseMirror.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace pixel_effect_test;

class FalseMirrorTest : public PixelEffectTest {};

Rgb mirrorRamp(int x, int y) { return {uint8_t(x * 7 + y * 3), uint8_t(x * 2 + y * 9 + 40), uint8_t((x * y) & 255)}; }

std::shared_ptr<PP_FalseMirror> mirror(int type)
{
    auto effect = std::make_shared<PP_FalseMirror>(nullptr, 0);
    effect->set_type(type);
    return effect;
}

TEST_F(FalseMirrorTest, FishEyeAndUnknownVariantsHaveNoParameters)
{
    for (int type : {7, 8}) {
        PP_FalseMirror effect(nullptr, 0);
        effect.set_type(type);
        EXPECT_EQ(effect.param_1(), nullptr) << type;
        EXPECT_EQ(effect.param_2(), nullptr) << type;
    }
}

TEST_F(FalseMirrorTest, AmplitudeAndWaveLengthFollowTheWidth)
{
    const auto wide = makePhoto(2048, 1, mirrorRamp);
    auto first = mirror(0);
    prepareOnly(*first, wide);
    EXPECT_EQ(first->amplitude(), 1.0f * 2048.0f / 60.0f);
    EXPECT_NEAR(first->amplitude(), 34.13, 0.01);
    EXPECT_NEAR(first->divisor(), 68.27, 0.01);
    first->process_ended();

    auto second = mirror(1);
    prepareOnly(*second, makePhoto(2000, 1, mirrorRamp));
    EXPECT_EQ(second->amplitude(), 33.0f);
    EXPECT_EQ(second->divisor(), 66.0f);
    second->process_ended();

    auto glass = mirror(4);
    prepareOnly(*glass, wide);
    EXPECT_EQ(glass->amplitude(), 2048.0f / 200.0f * 2.0f);
    EXPECT_EQ(glass->divisor(), 2048.0f / (2.0f * 100.0f));
    glass->process_ended();

    // Narrow images and unusable Frequencies never give a divisor of 0.
    for (int type = 0; type <= 6; ++type) {
        auto narrow = mirror(type);
        if (narrow->param_2())
            narrow->param_2()->setValue(0.0f);
        prepareOnly(*narrow, makePhoto(7, 3, mirrorRamp));
        EXPECT_GT(narrow->divisor(), 0.0f) << type;
        EXPECT_TRUE(std::isfinite(narrow->divisor())) << type;
        narrow->process_ended();
    }
    auto second29 = mirror(1);
    prepareOnly(*second29, makePhoto(29, 3, mirrorRamp));
    EXPECT_EQ(second29->divisor(), 1.0f);
    second29->process_ended();
}

TEST_F(FalseMirrorTest, ReflectionAtTheBorders)
{
    EXPECT_EQ(PP_FalseMirror::mirror_coordinate(-5.0f, 100), 5.0f);
    EXPECT_EQ(PP_FalseMirror::mirror_coordinate(104.0f, 100), 95.0f);
    EXPECT_EQ(PP_FalseMirror::mirror_coordinate(100.0f, 100), 99.0f);
    EXPECT_EQ(PP_FalseMirror::mirror_coordinate(37.25f, 100), 37.25f);
    // A displacement larger than the image: one reflection is not enough.
    EXPECT_EQ(PP_FalseMirror::mirror_coordinate(-50.0f, 10), 0.0f);
    EXPECT_EQ(PP_FalseMirror::mirror_coordinate(25.0f, 10), 0.0f);
    EXPECT_EQ(PP_FalseMirror::mirror_coordinate(9.5f, 10), 9.0f);
    EXPECT_EQ(PP_FalseMirror::mirror_coordinate(std::nanf(""), 10), 0.0f);
    EXPECT_EQ(PP_FalseMirror::mirror_coordinate(3.0f, 1), 0.0f);
}

TEST_F(FalseMirrorTest, BilinearReadOnAndBetweenPixels)
{
    PostProcess::global_clean();
    ASSERT_TRUE(PostProcess::global_pre_init(makePhoto(5, 4, mirrorRamp)));
    EXPECT_EQ(stored(get_pixel_bilinear(2.0f, 1.0f)), mirrorRamp(2, 1));
    // The last column and row read with a factor of 1 from the two before them.
    EXPECT_EQ(stored(get_pixel_bilinear(4.0f, 3.0f)), mirrorRamp(4, 3));
    const RGBTriple mid = get_pixel_bilinear(1.5f, 0.0f);
    EXPECT_EQ(mid.r, (mirrorRamp(1, 0).r * 0.5f + mirrorRamp(2, 0).r * 0.5f) * kByte);
    PostProcess::global_clean();

    ASSERT_TRUE(PostProcess::global_pre_init(makePhoto(1, 1, mirrorRamp)));
    EXPECT_EQ(stored(get_pixel_bilinear(0.0f, 0.0f)), mirrorRamp(0, 0));
    PostProcess::global_clean();
    ASSERT_TRUE(PostProcess::global_pre_init(makePhoto(1, 3, mirrorRamp)));
    EXPECT_EQ(stored(get_pixel_bilinear(0.0f, 2.0f)), mirrorRamp(0, 2));
    PostProcess::global_clean();
}

// Every variant against the waves written out here, mirrored and clamped.
TEST_F(FalseMirrorTest, EachVariantReadsTheDisplacedPosition)
{
    constexpr int W = 64, H = 48;
    const float fw = W;
    auto bring = [](float v, int s) {
        if (v < 0)
            v = -v;
        if (v >= float(s))
            v = 2.0f * float(s) - v - 1.0f;
        return std::fmin(std::fmax(v, 0.0f), float(s - 1));
    };
    auto bilinear = [&](float fx, float fy) {
        int ix = int(std::floor(fx)), iy = int(std::floor(fy));
        if (ix + 1 >= W)
            ix -= 1;
        if (iy + 1 >= H)
            iy -= 1;
        const float tx = fx - float(ix), ty = fy - float(iy);
        auto ch = [&](int Rgb::*c) {
            const float top = float(mirrorRamp(ix, iy).*c) * (1 - tx) + float(mirrorRamp(ix + 1, iy).*c) * tx;
            const float bottom =
                float(mirrorRamp(ix, iy + 1).*c) * (1 - tx) + float(mirrorRamp(ix + 1, iy + 1).*c) * tx;
            return (top * (1 - ty) + bottom * ty) * kByte;
        };
        return stored({ch(&Rgb::r), ch(&Rgb::g), ch(&Rgb::b)});
    };
    const auto photo = makePhoto(W, H, mirrorRamp);
    for (int type = 0; type <= 7; ++type) {
        auto effect = mirror(type);
        const Picture out = runOn(effect, photo);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const float fx = float(x), fy = float(y);
                float sx = fx, sy = fy;
                switch (type) {
                case 0: {
                    const float A = fw / 60.0f, P = fw / 30.0f;
                    sx = bring(fx + A * std::sin(fx / P), W);
                    sy = bring(fy - A * std::cos(fx / P), H);
                    break;
                }
                case 1: {
                    const float A = 1.0f, P = 2.0f;  // 64 div 60, 64 div 30
                    sy = bring(fy - A * std::sin(fy / P), H);
                    break;
                }
                case 2: sx = bring(fx + fw / 60.0f * std::sin(fy / (fw / 30.0f)), W); break;
                case 3: sx = bring(fx + fw / 20.0f * float(std::cos((double(x) / W - 0.5) * 10.0)), W); break;
                case 4: {
                    const float A = fw / 200.0f * 2.0f, P = fw / 200.0f;
                    sx = bring(fx + A * std::cos(fy / P), W);
                    sy = bring(fy - A * std::sin(fx / P), H);
                    break;
                }
                case 5: {
                    const float A = fw / 200.0f * 2.2f, P = fw / 300.0f;
                    sx = bring(fx + A * std::cos(fx / P), W);
                    sy = bring(fy - A * std::sin(fy / P), H);
                    break;
                }
                case 6: {
                    const float A = fw / 200.0f * 2.5f, P = fw / 300.0f;
                    const float v = fx + 2.0f * A * std::cos(fx / P) * std::cos(fy / P);
                    sx = (v >= 0 && v < fw) ? v : fx;
                    break;
                }
                default: break;
                }
                ASSERT_EQ(out.at(x, y), bilinear(sx, sy)) << effect->get_name() << " at " << x << ", " << y;
            }
    }
}

TEST_F(FalseMirrorTest, NarrowAndOnePixelImagesAreReadSafely)
{
    for (int type = 0; type <= 7; ++type) {
        SCOPED_TRACE(type);
        const Picture one = runOn(mirror(type), makePhoto(1, 1, mirrorRamp));
        EXPECT_EQ(one.at(0, 0), mirrorRamp(0, 0));
        for (const auto& [w, h] : {std::pair{1, 9}, std::pair{9, 1}, std::pair{3, 40}, std::pair{29, 5}}) {
            auto effect = mirror(type);
            if (PostProcessParameter* distortion = effect->param_1())
                distortion->setValue(distortion->max_value() * 3.0f);
            const Picture out = runOn(effect, makePhoto(w, h, mirrorRamp));
            EXPECT_EQ(out.width, w);
        }
    }
    // "False Mirror 2" below 60 pixels wide has no amplitude: the photo as it is.
    const Picture flat = runOn(mirror(1), makePhoto(20, 10, mirrorRamp));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(flat.at(x, y), mirrorRamp(x, y));
}

}  // namespace
