#include "PixelEffectTestUtil.h"

#include "PostProcess/EngineTestUtil.h"

#include "PostProcess/PostProcessPixel.h"
#include "PostProcess/PostProcesses/PP_OldCamera.h"

#include "Additional/ImageEditable.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "graphics/ImageCodec.h"

#include "support/LogCapture.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace pixel_effect_test;
using engine_test::EngineTest;

// The old-photo formula for photo bytes s, vignette colour V, contrast c and
// strength v, written from the effect's definition: contrast, the YIQ luma,
// the fixed chroma (I 0.3, Q 0) back to RGB, times 3 v V.
RGBTriple oldPhoto(Rgb s, RGBTriple V, float c, float v)
{
    const float C[3] = {(s.r * kByte - 0.5f) * c + 0.5f, (s.g * kByte - 0.5f) * c + 0.5f,
                        (s.b * kByte - 0.5f) * c + 0.5f};
    const float Y = 0.299f * C[0] + 0.587f * C[1] + 0.114f * C[2] + 0.0f;
    const float T[3] = {1.0f * Y + 0.955688f * 0.3f + 0.619858f * 0.0f + 0.0f,
                        1.0f * Y + -0.271582f * 0.3f + -0.646874f * 0.0f + 0.0f,
                        1.0f * Y + -1.108177f * 0.3f + 1.705065f * 0.0f + 0.0f};
    return {T[0] * 3.0f * v * V.r, T[1] * 3.0f * v * V.g, T[2] * 3.0f * v * V.b};
}

}  // namespace

// Named, not anonymous: the tests derive from the fixture, also when this
// file is compiled together with others (a unity build).
namespace old_camera_test {

class OldCameraTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        folder_ = testing_support::makeTempFolder("vignette");
        fnd::Bundle::main().setResourceRoots({folder_});
    }
    void TearDown() override
    {
        fnd::Bundle::main().setResourceRoots({});
        EngineTest::TearDown();
    }

    std::string path(const std::string& file) const { return fnd::Paths::appendingPathComponent(folder_, file); }
    void writeVignette(int w, int h, const PhotoFn& f)
    {
        const auto bytes = gfx::encodePNG(*makeBitmap(w, h, f, gfx::AlphaInfo::PremultipliedLast));
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(path("Vignette2.png"), bytes.value()));
    }
    std::vector<uint8_t> fullRun(const std::shared_ptr<PostProcess>& effect, const gfx::ImageRef& photo)
    {
        PostProcess::global_clean();
        effect->prepare(photo);
        runToEnd(effect);
        return engine_test::currentImageBytes();
    }

    std::string folder_;
    testing_support::LogCapture log_;
};

}  // namespace old_camera_test

using old_camera_test::OldCameraTest;

TEST(OldCamera, IsASimpleColourModification)
{
    EXPECT_TRUE(PP_OldCamera(nullptr, 63).this_filter_is_simply_color_modify());
}

TEST_F(OldCameraTest, TintOffsetsAndTheVignetteGainAtTheDefault)
{
    constexpr int W = 16, H = 8;
    // A mid-grey vignette of 170 / 255: at the default strength (gain 1.5)
    // it leaves the tint as it is, 1.5 x 2/3 = 1.
    writeVignette(W, H, [](int, int) { return Rgb{170, 170, 170}; });
    const auto effect = std::make_shared<PP_OldCamera>(nullptr, 63);
    effect->param_1()->setValue(1.0f);  // contrast 1: C = S
    const PhotoFn photo = [](int x, int y) {
        const uint8_t v = uint8_t(60 + x * 6 + y * 3);
        return Rgb{v, v, v};
    };
    const auto out = fullRun(effect, makePhoto(W, H, photo));
    ASSERT_EQ(out.size(), size_t(W) * H * 4);
    const RGBTriple V{170 * kByte, 170 * kByte, 170 * kByte};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Rgb s = photo(x, y);
            const Rgb got = pixelOf(out, W, x, y);
            const RGBTriple want = oldPhoto(s, V, 1.0f, 0.5f);
            ASSERT_EQ(got.r, PostProcessStoreChannel(want.r)) << x << "," << y;
            ASSERT_EQ(got.g, PostProcessStoreChannel(want.g)) << x << "," << y;
            ASSERT_EQ(got.b, PostProcessStoreChannel(want.b)) << x << "," << y;
            // The tint: the grey's luma plus +0.2867, -0.0815, -0.3325, to a byte.
            const float Y = s.r * kByte;
            EXPECT_NEAR(got.r, (Y + 0.2867f) * 255.0f, 1.5f);
            EXPECT_NEAR(got.g, (Y - 0.0815f) * 255.0f, 1.5f);
            EXPECT_NEAR(got.b, std::max(0.0f, Y - 0.3325f) * 255.0f, 1.5f);
        }

    // A white vignette at the default strength brightens by half.
    writeVignette(W, H, [](int, int) { return Rgb{255, 255, 255}; });
    const auto bright = fullRun(effect, makePhoto(W, H, [](int, int) { return Rgb{80, 80, 80}; }));
    const float Y = 80 * kByte;
    EXPECT_NEAR(pixelOf(bright, W, 3, 3).g, (Y - 0.0815f) * 1.5f * 255.0f, 1.5f);
    EXPECT_NEAR(pixelOf(bright, W, 3, 3).r, (Y + 0.2867f) * 1.5f * 255.0f, 1.5f);
}

TEST_F(OldCameraTest, OnlyTheLumaSurvivesAndTheStrengthScalesTheVignette)
{
    constexpr int W = 16, H = 8;
    writeVignette(W, H, [](int, int) { return Rgb{255, 255, 255}; });
    const auto effect = std::make_shared<PP_OldCamera>(nullptr, 63);
    effect->param_1()->setValue(1.0f);
    // A coloured photo and a grey one of the same luma give the same tint.
    // (0.299, 0.587, 0.114 of 200, 100, 50 is 124.25; grey 124.)
    const auto coloured = fullRun(effect, makePhoto(W, H, [](int, int) { return Rgb{200, 100, 50}; }));
    const auto grey = fullRun(effect, makePhoto(W, H, [](int, int) { return Rgb{124, 124, 124}; }));
    for (int c = 0; c < 3; ++c) {
        const int a = coloured[size_t(4 * 5 + 1 + c)];
        const int b = grey[size_t(4 * 5 + 1 + c)];
        EXPECT_NEAR(a, b, 1) << c;
    }
    // Strength 0 is black; strength 1 triples the tint, so light parts clip.
    effect->param_2()->setValue(0.0f);
    const auto black = fullRun(effect, makePhoto(W, H, [](int, int) { return Rgb{200, 180, 160}; }));
    for (size_t i = 0; i < black.size(); i += 4)
        ASSERT_TRUE(black[i + 1] == 0 && black[i + 2] == 0 && black[i + 3] == 0) << i;
    effect->param_2()->setValue(1.0f);
    const auto clipped = fullRun(effect, makePhoto(W, H, [](int, int) { return Rgb{200, 180, 160}; }));
    EXPECT_EQ(pixelOf(clipped, W, 2, 2).r, 255);
    EXPECT_EQ(pixelOf(clipped, W, 2, 2).g, 255);
}

TEST_F(OldCameraTest, VignetteIsReadDirectlyOnLandscapeAndTransposedOnPortrait)
{
    // A landscape vignette with a distinct colour per pixel.
    const PhotoFn vignette = [](int x, int y) { return Rgb{uint8_t(100 + x * 9), uint8_t(90 + y * 9), 200}; };
    writeVignette(16, 8, vignette);
    const auto effect = std::make_shared<PP_OldCamera>(nullptr, 63);
    const PhotoFn photo = [](int x, int y) { return Rgb{uint8_t(40 + x * 5), uint8_t(70 + y * 4), 90}; };
    struct Case {
        int w, h;
        bool transposed;
    };
    for (const Case& c : {Case{16, 8, false}, Case{8, 16, true}}) {
        SCOPED_TRACE(c.transposed ? "portrait" : "landscape");
        const auto out = fullRun(effect, makePhoto(c.w, c.h, photo));
        ASSERT_EQ(out.size(), size_t(c.w) * c.h * 4);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const Rgb v = c.transposed ? vignette(y, x) : vignette(x, y);
                const RGBTriple want = oldPhoto(photo(x, y), {v.r * kByte, v.g * kByte, v.b * kByte}, 1.2f, 0.5f);
                const Rgb got = pixelOf(out, c.w, x, y);
                ASSERT_EQ(got.r, PostProcessStoreChannel(want.r)) << x << "," << y;
                ASSERT_EQ(got.g, PostProcessStoreChannel(want.g)) << x << "," << y;
                ASSERT_EQ(got.b, PostProcessStoreChannel(want.b)) << x << "," << y;
            }
    }
}

TEST_F(OldCameraTest, MissingVignetteGivesBlackAndIsLogged)
{
    const auto effect = std::make_shared<PP_OldCamera>(nullptr, 63);
    const auto out = fullRun(effect, makePhoto(16, 8, [](int, int) { return Rgb{200, 180, 160}; }));
    ASSERT_EQ(out.size(), 16u * 8u * 4u);
    for (size_t i = 0; i < out.size(); i += 4)
        ASSERT_TRUE(out[i] == 255 && out[i + 1] == 0 && out[i + 2] == 0 && out[i + 3] == 0) << i;
    EXPECT_GE(log_.count("Vignette2"), 1u);
}

TEST_F(OldCameraTest, VignetteIsKeptForThePreviewStayOnly)
{
    writeVignette(16, 8, [](int, int) { return Rgb{255, 255, 255}; });
    const auto effect = std::make_shared<PP_OldCamera>(nullptr, 63);
    const gfx::ImageRef photo = makePhoto(16, 8, [](int, int) { return Rgb{120, 120, 120}; });
    auto preview = [&] {
        effect->prepare(photo);
        effect->set_preview_mode(true);
        effect->set_silent_mode(true);
        runToEnd(effect);
        return std::vector<uint8_t>(gp_preview_buf, gp_preview_buf + size_t(g_preview_w) * g_preview_h * 4);
    };
    effect->on_preview_entered();
    const auto first = preview();
    EXPECT_GT(first[1], 0);
    // The file goes away; the stay's later runs still read the vignette.
    ASSERT_TRUE(fnd::FileManager::removeItem(path("Vignette2.png")));
    EXPECT_EQ(preview(), first);
    effect->on_preview_exit();
    // The apply builds its own and finds none: black.
    const auto applied = fullRun(effect, photo);
    EXPECT_EQ(applied[1], 0);
    EXPECT_EQ(effect->vignette(), nullptr);
}
