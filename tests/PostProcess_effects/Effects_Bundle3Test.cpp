#include "PixelEffectTestUtil.h"

#include "PostProcess/EngineTestUtil.h"

#include "PostProcess/Additional/FastBlur.h"
#include "PostProcess/BlendKernels.h"
#include "PostProcess/ColorKernels.h"
#include "PostProcess/PostProcessPixel.h"
#include "PostProcess/PostProcessWorkers.h"
#include "PostProcess/PostProcesses/PP_Effects_Bundle3.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "graphics/ImageCodec.h"

#include "support/LogCapture.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using engine_test::EngineTest;

using pixel_effect_test::kByte;

// An overlay whose rows differ strongly, so a vertical flip shows.
std::vector<uint8_t> overlayBytes(int w, int h)
{
    std::vector<uint8_t> bytes(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = bytes.data() + (size_t(y) * w + x) * 4;
            q[0] = uint8_t(y * 30 + 10), q[1] = uint8_t(x * 20 + 5), q[2] = uint8_t(240 - y * 25), q[3] = 255;
        }
    return bytes;
}

std::shared_ptr<PP_Effects_Bundle3> bundle3(int type)
{
    auto effect = std::make_shared<PP_Effects_Bundle3>(nullptr, 0);
    effect->set_type(type);
    return effect;
}

}  // namespace

// Named, not anonymous: the tests derive from the fixture, also when this
// file is compiled together with others (a unity build).
namespace effects_bundle3_test {

class Bundle3Test : public pixel_effect_test::ResourceFolderEngineTest {
protected:
    void writeOverlay(const std::string& name, int w, int h)
    {
        auto bitmap = gfx::Bitmap::create(w, h, gfx::AlphaInfo::PremultipliedLast, overlayBytes(w, h)).value();
        const auto png = gfx::encodePNG(*bitmap);
        ASSERT_TRUE(png);
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(fnd::Paths::appendingPathComponent(folder_, name + ".png"),
                                                          png.value()));
        gfx::Image::clearNamedCache();
    }

    testing_support::LogCapture log_;
};

}  // namespace effects_bundle3_test

using effects_bundle3_test::Bundle3Test;

TEST(EffectsBundle3, VariantsNamesOverlaysAndParameters)
{
    struct P {
        const char* name;
        float min, max, def;
    };
    struct Row {
        int type;
        const char* name;
        const char* categorie;
        const char* overlay;
        int divisor;
        std::optional<P> first, second;
    };
    const Row rows[] = {
        {0, "Kenai", "Groovy Lo-Fi", "lomo_overlayer", 20, P{"Contrast", 0.7f, 2.5f, 1.3f},
         P{"Color", 0.1f, 0.9f, 0.5f}},
        {1, "Noir Blue", "Photo Styles", "horror", 20, P{"Contrast", 1.2f, 2.5f, 1.3f}, P{"Color", 0.1f, 0.9f, 0.5f}},
        {2, "Conley", "Groovy Lo-Fi", "lomo_overlayer", 20, P{"Contrast", 0.7f, 2.5f, 1.3f},
         P{"Color", 0.1f, 0.9f, 0.5f}},
        {3, "Noir Red", "Photo Styles", "horror", 6, P{"Contrast", 1.2f, 2.7f, 2}, P{"Color", 0.15f, 0.6f, 0.5f}},
        {4, "Noir Sepia", "Photo Styles", "horror", 6, P{"Contrast", 0.7f, 2, 1}, P{"Color", 0.05f, 0.5f, 0.3f}},
        {5, "Tokyo", "Groovy Lo-Fi", "lomo_overlayer", 20, P{"Contrast", 1, 3, 1.7f}, P{"Color", 0.6f, 2.9f, 1.5f}},
        {6, "Dixon", "Groovy Lo-Fi", "lomo_overlayer", 20, P{"Contrast", 0.7f, 2.5f, 1.3f}, {}},
        {7, "tmp", "Groovy Lo-Fi", nullptr, 0, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        auto effect = bundle3(row.type);
        EXPECT_EQ(effect->get_name(), row.name);
        EXPECT_EQ(effect->get_categorie(), row.categorie);
        if (row.overlay) {
            EXPECT_STREQ(PP_Effects_Bundle3::overlayName(row.type), row.overlay);
            EXPECT_EQ(PP_Effects_Bundle3::blurRadius(row.type, 400, 300), 300 / row.divisor);
            EXPECT_EQ(PP_Effects_Bundle3::blurRadius(row.type, row.divisor - 1, 500), 0);
        } else {
            EXPECT_EQ(PP_Effects_Bundle3::overlayName(row.type), nullptr);
        }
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

TEST(EffectsBundle3, NoirSwapsTheOverlaysGreenAndBlueAndSepiaDoubles)
{
    const RGBTriple T{1.0f, 0.2f, 0.6f};
    const RGBTriple c{0.6f, 0.6f, 0.6f};
    for (int type : {1, 3, 4}) {
        const RGBTriple r = PP_Effects_Bundle3::look(type, c, 459, c, 153, T, 1.0f, 1.0f);
        // p2 = 1 keeps the grey v = 0.6 alone: (0.6, 0.6 * T.b, 0.6 * T.g).
        const float k = type == 4 ? 2.0f : 1.0f;
        EXPECT_FLOAT_EQ(r.r, 0.6f * k) << type;
        EXPECT_FLOAT_EQ(r.g, 0.6f * 0.6f * k) << type;
        EXPECT_FLOAT_EQ(r.b, 0.6f * 0.2f * k) << type;
    }
    // An unknown variant shows the overlay itself.
    const RGBTriple t = PP_Effects_Bundle3::look(9, c, 0, c, 0, T, 0, 0);
    EXPECT_EQ(t.b, 0.6f);
}

TEST_F(Bundle3Test, LooksMixPhotoBlurAndOverlayAndDixonFlipsItVertically)
{
    struct Case {
        int type;
        int photoW, photoH, overlayW, overlayH;
        bool transposed;
    };
    const Case cases[] = {
        {6, 40, 24, 10, 6, false},  // Dixon, landscape on landscape: flipped rows
        {6, 24, 40, 10, 6, true},   // Dixon on a portrait photo: transposed and flipped
        {0, 40, 24, 10, 6, false}, {2, 24, 40, 10, 6, true},  {1, 40, 24, 6, 10, true},
        {3, 40, 24, 10, 6, false}, {4, 40, 24, 10, 6, false}, {5, 40, 24, 10, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.photoW) + "x" + std::to_string(c.photoH));
        writeOverlay(PP_Effects_Bundle3::overlayName(c.type), c.overlayW, c.overlayH);
        const int W = c.photoW, H = c.photoH;
        const gfx::ImageRef photo = engine_test::makeImage(W, H);
        PostProcess::global_clean();
        ASSERT_TRUE(PostProcess::global_pre_init(photo));
        const std::vector<uint8_t> source = engine_test::currentImageBytes();
        std::vector<uint8_t> blur(source.size(), 0);
        const int r = PP_Effects_Bundle3::blurRadius(c.type, W, H);
        fast_blur_argb(source.data(), blur.data(), W, H, W * 4, W * 4, r, r);

        auto effect = bundle3(c.type);
        effect->on_preview_entered();
        effect->prepare(photo);
        runToEnd(effect);
        ASSERT_TRUE(effect->held() && effect->held()->overlay);
        const ImageEditable& overlay = *effect->held()->overlay;
        EXPECT_EQ(int(overlay.width()), c.overlayW);
        EXPECT_EQ(effect->readsTransposed(), c.transposed);
        const std::vector<uint8_t> out = engine_test::currentImageBytes();
        const float p1 = effect->param_1()->value(), p2 = effect->param_2() ? effect->param_2()->value() : 0.0f;
        int differsFromUnflipped = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t* s = source.data() + (size_t(y) * W + x) * 4;
                const uint8_t* b = blur.data() + (size_t(y) * W + x) * 4;
                const int ry = c.type == 6 ? H - y : y;
                const RGBTriple T = c.transposed ? overlay.get_pixel_relative_e_x(ry, x, H, W)
                                                 : overlay.get_pixel_relative_e_x(x, ry, W, H);
                const RGBTriple e = PP_Effects_Bundle3::look(
                    c.type, {s[1] * kByte, s[2] * kByte, s[3] * kByte}, s[1] + s[2] + s[3],
                    {b[1] * kByte, b[2] * kByte, b[3] * kByte}, (b[1] + b[2] + b[3]) / 3, T, p1, p2);
                const uint8_t* p = out.data() + (size_t(y) * W + x) * 4;
                ASSERT_EQ(p[1], PostProcessStoreChannel(e.r)) << x << "," << y;
                ASSERT_EQ(p[2], PostProcessStoreChannel(e.g)) << x << "," << y;
                ASSERT_EQ(p[3], PostProcessStoreChannel(e.b)) << x << "," << y;
                if (c.type == 6) {
                    const RGBTriple U = c.transposed ? overlay.get_pixel_relative_e_x(y, x, H, W)
                                                     : overlay.get_pixel_relative_e_x(x, y, W, H);
                    differsFromUnflipped += U.r != T.r || U.g != T.g;
                }
            }
        if (c.type == 6) {
            EXPECT_GT(differsFromUnflipped, W * H / 2);
        }
        effect->on_preview_exit();
        EXPECT_EQ(effect->held(), nullptr);
    }
}

TEST_F(Bundle3Test, OverlayAndBlurAreMadeOncePerPreviewStayAndAgainAfterItsExit)
{
    writeOverlay("lomo_overlayer", 8, 6);
    const gfx::ImageRef photo = engine_test::makeImage(24, 16);
    auto effect = bundle3(0);
    PostProcess::global_clean();
    effect->on_preview_entered();
    for (int i = 0; i < 3; ++i) {
        effect->param_1()->setValue(1.0f + 0.2f * i);
        effect->prepare(photo);
        effect->set_preview_mode(true);
        effect->set_silent_mode(true);
        runToEnd(effect);
    }
    EXPECT_EQ(effect->resourcesMade(), 1);
    ASSERT_TRUE(effect->held());
    EXPECT_TRUE(effect->held()->blur);
    effect->on_preview_exit();
    EXPECT_EQ(effect->held(), nullptr);
    // The apply after leaving makes its own and frees it.
    effect->set_silent_mode(false);
    PostProcess::global_clean();
    effect->prepare(photo);
    runToEnd(effect);
    EXPECT_EQ(effect->resourcesMade(), 2);
    EXPECT_EQ(effect->held(), nullptr);
}

TEST_F(Bundle3Test, CancelledRunFreesOverlayAndBlurOutsideAPreviewStayAndKeepsThemForTheStay)
{
    writeOverlay("lomo_overlayer", 8, 6);
    writeOverlay("horror", 6, 8);
    const pixel_effect_test::HoldsFn<PP_Effects_Bundle3> holds = [](const PP_Effects_Bundle3& e) {
        return e.held() != nullptr;
    };
    for (int type = 0; type <= 6; ++type) {
        SCOPED_TRACE(type);
        pixel_effect_test::expectReleasedAfterCancel<PP_Effects_Bundle3>(type, holds);
    }
    // In a preview stay the set a cancelled run made serves the stay's next
    // run; leaving the stay frees it.
    auto effect = std::make_shared<pixel_effect_test::CancelAtFirstPixel<PP_Effects_Bundle3>>(nullptr, 0);
    effect->set_type(0);
    effect->holds = holds;
    effect->on_preview_entered();
    pixel_effect_test::runCancelledAtFirstPixel<PP_Effects_Bundle3>(effect);
    ASSERT_TRUE(effect->held());
    EXPECT_TRUE(effect->held()->overlay);
    EXPECT_TRUE(effect->held()->blur);
    PostProcess::global_clean();
    effect->prepare(engine_test::makeImage(48, 32));
    runToEnd(effect);
    EXPECT_EQ(effect->resourcesMade(), 1);
    effect->on_preview_exit();
    EXPECT_EQ(effect->held(), nullptr);
}

TEST_F(Bundle3Test, SmallImageGetsBlurRadiusZeroAndMissingOverlayIsBlack)
{
    // 5 pixels high: radius 5 / 20 = 0, the blurred copy is the photo. No
    // overlay file: T is black, so Noir Red comes out black and Dixon is
    // the hard light of its contrast over black.
    const gfx::ImageRef photo = engine_test::makeImage(12, 5);
    PostProcess::global_clean();
    ASSERT_TRUE(PostProcess::global_pre_init(photo));
    const std::vector<uint8_t> source = engine_test::currentImageBytes();
    auto dixon = bundle3(6);
    dixon->on_preview_entered();
    dixon->prepare(photo);
    runToEnd(dixon);
    ASSERT_TRUE(dixon->held() && dixon->held()->blur);
    const Texture& blur = *dixon->held()->blur;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 12; ++x)
            for (int ch = 1; ch < 4; ++ch)
                ASSERT_EQ(blur.pixel(x, y)[ch], source[(size_t(y) * 12 + x) * 4 + ch]);
    const std::vector<uint8_t> out = engine_test::currentImageBytes();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 12; ++x) {
            const uint8_t* s = source.data() + (size_t(y) * 12 + x) * 4;
            const RGBTriple c{s[1] * kByte, s[2] * kByte, s[3] * kByte};
            const RGBTriple e = PP_Effects_Bundle3::look(6, c, 0, c, 0, {}, 1.3f, 0);
            ASSERT_EQ(out[(size_t(y) * 12 + x) * 4 + 1], PostProcessStoreChannel(e.r));
        }
    dixon->on_preview_exit();
    PostProcess::global_clean();
    auto noir = bundle3(3);
    noir->prepare(photo);
    runToEnd(noir);
    const std::vector<uint8_t> black = engine_test::currentImageBytes();
    ASSERT_EQ(black.size(), 12u * 5u * 4u);
    for (size_t i = 0; i < black.size(); i += 4) {
        ASSERT_EQ(black[i + 1], 0);
        ASSERT_EQ(black[i + 2], 0);
        ASSERT_EQ(black[i + 3], 0);
    }
    EXPECT_NE(log_.text().find("horror"), std::string::npos);
}

// The bands read the overlay through tables of its texels and weights by
// column and row. Every variant, on a landscape and a portrait photo (the
// overlay read directly and transposed, Dixon's upside down), gives the
// column loop's bytes.
TEST_F(Bundle3Test, BandsOnFourThreadsGiveTheColumnLoopsBytes)
{
    const engine_test::DefaultRunsOnExit restore;
    writeOverlay("lomo_overlayer", 23, 11);
    writeOverlay("horror", 17, 9);
    for (const auto& [w, h] : {std::pair{97, 41}, std::pair{41, 97}})
        for (int type = 0; type <= 7; ++type) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", variant " + std::to_string(type));
            auto run = [&, w = w, h = h](bool serial) {
                PostProcess::setSerialReferenceRuns(serial);
                PostProcessWorkers::shared().setThreadCount(serial ? 1 : 4);
                PostProcess::global_clean();
                auto effect = bundle3(type);
                effect->prepare(engine_test::makeImage(w, h));
                runToEnd(effect);
                return engine_test::currentImageBytes();
            };
            const std::vector<uint8_t> serial = run(true);
            ASSERT_EQ(serial.size(), size_t(w) * size_t(h) * 4);
            EXPECT_TRUE(run(false) == serial) << "the pixels differ";
        }
}
