#include "PixelEffectTestUtil.h"

#include "PostProcess/Additional/FastBlur.h"
#include "PostProcess/PostProcesses/PP_Blur.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace pixel_effect_test;

class BlurTest : public PixelEffectTest {};

std::shared_ptr<PP_Blur> blur(int type, float amount)
{
    auto effect = std::make_shared<PP_Blur>(nullptr, 0);
    effect->set_type(type);
    effect->param_1()->setValue(amount);
    return effect;
}

// The photo's bytes blurred by the box-blur kernel with the given radii.
std::vector<uint8_t> expectedBlur(const gfx::ImageRef& photo, int w, int h, int ry, int rx)
{
    PostProcess::global_clean();
    EXPECT_TRUE(PostProcess::global_pre_init(photo));
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4, 0);
    fast_blur_argb(gp_data, out.data(), w, h, w * 4, w * 4, ry, rx);
    PostProcess::global_clean();
    return out;
}

void expectSameColours(const Picture& got, const std::vector<uint8_t>& want)
{
    ASSERT_EQ(got.bytes.size(), want.size());
    for (size_t i = 0; i < want.size(); i += 4) {
        const Rgb w{want[i + 1], want[i + 2], want[i + 3]};
        ASSERT_EQ(got.at(int(i / 4 % size_t(got.width)), int(i / 4 / size_t(got.width))), stored(readBytes(w)))
            << "pixel " << i / 4;
    }
}

TEST_F(BlurTest, AnUnknownVariantKeepsTheAmount)
{
    PP_Blur effect(nullptr, 0);
    effect.set_type(3);
    ASSERT_NE(effect.param_1(), nullptr);
    EXPECT_EQ(effect.param_1()->name(), "Amount");
    EXPECT_EQ(effect.param_2(), nullptr);
}

TEST_F(BlurTest, RadiusFollowsTheShorterSideAndTheInvertedAmount)
{
    const struct {
        float amount;
        int radius;
    } cases[] = {{0.5f, 23}, {1.0f, 256}, {0.05f, 12}};
    for (const auto& c : cases) {
        PostProcessParameter amount("Amount", 0.05f, 1.0f, 0.5f);
        amount.setValue(c.amount);
        EXPECT_EQ(PP_Blur::blur_radius(2048, 1536, amount.get_inverted_value()), c.radius) << c.amount;
        EXPECT_EQ(PP_Blur::blur_radius(1536, 2048, amount.get_inverted_value()), c.radius) << c.amount;
    }
    // Tiny images and unusual values still blur by at least 1, and a
    // divisor of 0 gives the kernel's largest radius, not an overflow.
    EXPECT_EQ(PP_Blur::blur_radius(10, 10, 1.0f), 1);
    EXPECT_EQ(PP_Blur::blur_radius(100, 100, -1.0f), 1);
    EXPECT_EQ(PP_Blur::blur_radius(100, 100, std::nanf("")), 1);
    EXPECT_EQ(PP_Blur::blur_radius(100, 100, 0.0f), kFastBlurMaxRadius);
}

TEST_F(BlurTest, EachVariantShowsTheBoxBlurInItsDirections)
{
    constexpr int W = 40, H = 30;
    const auto photo = makePhoto(W, H, gradientRamp);
    // Amount 1 on a 30-pixel side: r = 30 / 6 = 5.
    const struct {
        int type;
        int ry, rx;
    } cases[] = {{0, 5, 5}, {1, 0, 5}, {2, 5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto want = expectedBlur(photo, W, H, c.ry, c.rx);
        auto effect = blur(c.type, 1.0f);
        const Picture got = runOn(effect, photo);
        expectSameColours(got, want);
        EXPECT_EQ(effect->texture(), nullptr) << "freed when the run ended";
    }
    // A variant that blurs nothing leaves the photo as it is.
    const Picture same = runOn(blur(9, 1.0f), photo);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(same.at(x, y), stored(readBytes(gradientRamp(x, y))));
}

TEST_F(BlurTest, FullSizePhotoAtTheDefaultAmountBlursWithRadius23)
{
    constexpr int W = 2048, H = 1536;
    const auto photo = makePhoto(W, H, gradientRamp);
    const auto want = expectedBlur(photo, W, H, 23, 23);
    auto effect = std::make_shared<PP_Blur>(nullptr, 0);
    expectSameColours(runOn(effect, photo), want);
}

TEST_F(BlurTest, TextureIsFreedAfterAPreparedRunEndsAndAfterACancel)
{
    auto effect = blur(0, 0.5f);
    prepareOnly(*effect, makePhoto(64, 48, gradientRamp));
    ASSERT_NE(effect->texture(), nullptr);
    EXPECT_EQ(effect->texture()->width, 64);
    effect->process_ended();
    EXPECT_EQ(effect->texture(), nullptr);

    for (int type = 0; type < 3; ++type)
        expectTextureFreedAfterCancel<PP_Blur>(type);
}

}  // namespace
