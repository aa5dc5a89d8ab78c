#include "PixelEffectTestUtil.h"

#include "PostProcess/EngineTestUtil.h"

#include "PostProcess/BlendKernels.h"
#include "PostProcess/ColorKernels.h"
#include "PostProcess/PostProcessPixel.h"
#include "PostProcess/PostProcessWorkers.h"
#include "PostProcess/PostProcesses/PP_Effects_Bundle1.h"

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

using namespace pixel_effect_test;
using engine_test::EngineTest;

Rgb bundlePhotoPixel(int x, int y)
{
    return {uint8_t((x * 37 + y * 61 + 11) % 256), uint8_t((x * 91 + y * 17 + 140) % 256),
            uint8_t((x * 13 + y * 97 + 60) % 256)};
}

// A unique overlay colour per pixel (up to 16 x 16).
Rgb overlayPixel(int x, int y) { return {uint8_t(x * 15 + 7), uint8_t(y * 15 + 9), uint8_t(200 - x * 3 - y * 5)}; }

// ---- the looks, written out from their definitions

RGBTriple greyTriple(float v) { return {v, v, v}; }
RGBTriple product(const RGBTriple& a, const RGBTriple& b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
RGBTriple times(const RGBTriple& a, float k) { return {a.r * k, a.g * k, a.b * k}; }
RGBTriple con(const RGBTriple& v, float k)
{
    return {(v.r - 0.5f) * k + 0.5f, (v.g - 0.5f) * k + 0.5f, (v.b - 0.5f) * k + 0.5f};
}

RGBTriple expectedLook(int type, const Rgb& px, const RGBTriple& T, float p1, float p2)
{
    const RGBTriple c{px.r * kByte, px.g * kByte, px.b * kByte};
    const float avg = float(double(px.r + px.g + px.b) / 255.0 / 3.0);
    const RGBTriple tints[12] = {rgb(230, 154, 95),  rgb(95, 154, 230), rgb(154, 230, 95), rgb(215, 215, 215),
                                 rgb(191, 152, 109), rgb(91, 152, 209), rgb(91, 205, 109), rgb(189, 189, 189),
                                 rgb(0, 0, 0),       rgb(255, 10, 10),  rgb(10, 255, 10),  rgb(10, 10, 255)};
    if (type <= 7)
        return product(blend_hard_light2(greyTriple(clamp01(p1 * (avg + p2 - 0.5f) + 0.5f)), tints[type]), T);
    if (type <= 11) {
        const RGBTriple s = type == 8 ? greyTriple(avg + p2) : blend_screen(greyTriple(avg + p2), tints[type]);
        return product(clamp01(con(s, p1)), T);
    }
    switch (type) {
    case 12: {
        const RGBTriple k = con(times(do_saturation(c, 0.5f), 0.7f), p1);
        return blend_overlay(blend_alpha(k, blend_add(k, rgb(40, 0, 222)), p2), T);
    }
    case 13: return blend_screen(con(c, p1), T);
    case 14: {
        const RGBTriple k = con(c, p1);
        const RGBTriple m1 = blend_alpha(k, product(k, rgb(247, 241, 186)), 0.5f);
        return blend_screen(blend_alpha(m1, blend_soft_light(m1, rgb(70, 15, 255)), p2), T);
    }
    case 15: return blend_hard_light(do_saturation(times(con(c, p1), p2), 0.5f), T);
    case 16: return blend_overlay(do_saturation(c, 0.5f), times(T, p1));
    case 17: {
        const RGBTriple k = con(times(do_saturation(c, 0.7f), p2), p1);
        return blend_alpha(k, blend_screen(k, T), 0.2f);
    }
    case 18: return blend_screen(blend_hard_light(con(c, p1), rgb(204, 116, 104)), T);
    }
    return {};
}

RGBTriple overlayAt(int x, int y)
{
    const Rgb o = overlayPixel(x, y);
    return {o.r * kByte, o.g * kByte, o.b * kByte};
}

std::shared_ptr<PP_Effects_Bundle1> bundle1(int type)
{
    auto effect = std::make_shared<PP_Effects_Bundle1>(nullptr, 0);
    effect->set_type(type);
    return effect;
}

}  // namespace

// Named, not anonymous: the tests derive from the fixture, also when this
// file is compiled together with others (a unity build).
namespace effects_bundle1_test {

class Bundle1Test : public pixel_effect_test::ResourceFolderEngineTest {
protected:
    // The overlay `name` as "<name>.png" (the look-up tries jpg, then png).
    void writeOverlay(const std::string& name, int w, int h)
    {
        const auto png = gfx::encodePNG(*makeBitmap(w, h, overlayPixel, gfx::AlphaInfo::PremultipliedLast));
        ASSERT_TRUE(png);
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(fnd::Paths::appendingPathComponent(folder_, name + ".png"),
                                                          png.value()));
    }
    void writeAllOverlays(int w, int h)
    {
        for (int type = 0; type < 19; ++type)
            writeOverlay(PP_Effects_Bundle1::overlayName(type), w, h);
    }
    std::vector<uint8_t> fullRun(const std::shared_ptr<PostProcess>& effect, const gfx::ImageRef& photo)
    {
        PostProcess::global_clean();
        effect->prepare(photo);
        runToEnd(effect);
        return engine_test::currentImageBytes();
    }
    void previewRun(const std::shared_ptr<PostProcess>& effect, const gfx::ImageRef& photo)
    {
        effect->prepare(photo);
        effect->set_preview_mode(true);
        effect->set_silent_mode(true);
        runToEnd(effect);
        effect->set_silent_mode(false);
    }

    testing_support::LogCapture log_;
};

}  // namespace effects_bundle1_test

using effects_bundle1_test::Bundle1Test;

TEST(EffectsBundle1, VariantsNamesOverlaysAndParameters)
{
    struct P {
        const char* name;
        float min, max, def;
    };
    const P stencil{"Contrast", 1, 20, 10}, bright{"Brightness", 0, 0.4f, 0};
    struct Row {
        int type;
        const char* name;
        const char* categorie;
        const char* overlay;
        std::optional<P> first, second;
    };
    const Row rows[] = {
        {0, "Stencil Poster Red", "Grunge", "red_poster_paper", stencil, bright},
        {1, "Stencil Poster Blue", "Grunge", "red_poster_paper", stencil, bright},
        {2, "Stencil Poster Green", "Grunge", "red_poster_paper", stencil, bright},
        {3, "Stencil Poster", "Grunge", "red_poster_paper", stencil, bright},
        {4, "Grunge Rays Sepia", "Grunge", "old_paper_groovi", stencil, bright},
        {5, "Grunge Rays Blue", "Grunge", "old_paper_groovi", stencil, bright},
        {6, "Grunge Rays Green", "Grunge", "old_paper_groovi", stencil, bright},
        {7, "Grunge Rays", "Grunge", "old_paper_groovi", stencil, bright},
        {8, "Stencil Graffiti Black", "Grunge", "wall_texture", stencil, bright},
        {9, "Stencil Graffiti Red", "Grunge", "wall_texture", stencil, bright},
        {10, "Stencil Graffiti Green", "Grunge", "wall_texture", stencil, bright},
        {11, "Stencil Graffiti Blue", "Grunge", "wall_texture", stencil, bright},
        {12, "Derby", "Groovy Lo-Fi", "retro_1_overlayer", P{"Contrast", 1, 3, 1.6f}, P{"Overlay", 0.5f, 0.9f, 0.75f}},
        {13, "Turin", "Groovy Lo-Fi", "paloroid_overlayer", P{"Contrast", 1, 3, 2}, {}},
        {14, "Napa", "Groovy Lo-Fi", "retro_3_overlayer", P{"Contrast", 1, 3, 1.7f}, P{"Color", 0.2f, 0.9f, 0.4f}},
        {15, "Ancona", "Groovy Lo-Fi", "retro_2_overlayer", P{"Contrast", 1, 3, 2.2f}, P{"Brightness", 1, 3, 2}},
        {16, "Bilbao", "Groovy Lo-Fi", "retro_2_overlayer", P{"Amount", 1, 3, 1.4f}, {}},
        {17, "Ensley", "Groovy Lo-Fi", "retro_1_overlayer", P{"Contrast", 1, 8, 2.4f},
         P{"Brightness", 0.2f, 1.5f, 0.5f}},
        {18, "Lantana", "Groovy Lo-Fi", "red", P{"Contrast", 1.5f, 4, 2.5f}, {}},
        {19, "Test1", "Test", nullptr, {}, {}},
        {-1, "Test1", "Test", nullptr, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        auto effect = bundle1(row.type);
        EXPECT_EQ(effect->get_name(), row.name);
        EXPECT_EQ(effect->get_categorie(), row.categorie);
        EXPECT_TRUE(effect->this_filter_is_simply_color_modify());
        if (row.overlay)
            EXPECT_STREQ(PP_Effects_Bundle1::overlayName(row.type), row.overlay);
        else
            EXPECT_EQ(PP_Effects_Bundle1::overlayName(row.type), nullptr);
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

TEST_F(Bundle1Test, EveryLookCombinesThePhotoWithItsOverlay)
{
    const int w = 10, h = 8;
    writeAllOverlays(w, h);
    const gfx::ImageRef photo = makePhoto(w, h, bundlePhotoPixel);
    for (int type = 0; type < 19; ++type) {
        SCOPED_TRACE(type);
        auto effect = bundle1(type);
        // Defaults, and a second setting away from them.
        for (int setting = 0; setting < 2; ++setting) {
            PostProcessParameter* p1 = effect->param_1();
            PostProcessParameter* p2 = effect->param_2();
            if (setting == 1) {
                p1->setValue(p1->min_value() + 0.3f * (p1->max_value() - p1->min_value()));
                if (p2)
                    p2->setValue(p2->min_value() + 0.8f * (p2->max_value() - p2->min_value()));
            }
            const float v1 = p1->value(), v2 = p2 ? p2->value() : 0.0f;
            const std::vector<uint8_t> out = fullRun(effect, photo);
            ASSERT_EQ(out.size(), size_t(w) * h * 4);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    expectStoredPixel(out, w, x, y,
                                      expectedLook(type, bundlePhotoPixel(x, y), overlayAt(x, y), v1, v2));
            EXPECT_EQ(effect->overlay(), nullptr) << "a run outside a preview frees its overlay";
        }
    }
}

TEST_F(Bundle1Test, OverlayOfTheOtherOrientationIsReadTransposed)
{
    struct Case {
        const char* what;
        int photoW, photoH, overlayW, overlayH;
        bool transposed;
    };
    const Case cases[] = {
        {"portrait photo, landscape overlay", 8, 10, 10, 8, true},
        {"landscape photo, portrait overlay", 10, 8, 8, 10, true},
        {"landscape photo, landscape overlay", 10, 8, 10, 8, false},
        {"square photo, landscape overlay", 8, 8, 10, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeOverlay("wall_texture", c.overlayW, c.overlayH);
        gfx::Image::clearNamedCache();
        // "Stencil Graffiti Black" at contrast 1: the photo's mean times T.
        auto effect = bundle1(8);
        effect->param_1()->setValue(1.0f);
        effect->prepare(makePhoto(c.photoW, c.photoH, bundlePhotoPixel));
        PostProcess::global_clean();
        effect->on_preview_entered();  // keeps the overlay for a look after the run
        runToEnd(effect);
        ASSERT_TRUE(effect->heldOverlay());
        EXPECT_EQ(effect->readsTransposed(), c.transposed);
        const int ow = int(effect->heldOverlay()->width()), oh = int(effect->heldOverlay()->height());
        const std::vector<uint8_t> out = engine_test::currentImageBytes();
        for (int y = 0; y < c.photoH; ++y)
            for (int x = 0; x < c.photoW; ++x) {
                // The nearest overlay pixel at the same relative position,
                // of the transposed photo when transposed.
                const RGBTriple T = c.transposed
                    ? effect->heldOverlay()->get_pixel_x(y * ow / c.photoH, x * oh / c.photoW)
                    : effect->heldOverlay()->get_pixel_x(x * ow / c.photoW, y * oh / c.photoH);
                expectStoredPixel(out, c.photoW, x, y, expectedLook(8, bundlePhotoPixel(x, y), T, 1.0f, 0.0f));
            }
        if (c.transposed) {
            // The stretched overlay keeps the resource's own orientation, so
            // photo (x, y) meets the resource's (y, x).
            EXPECT_EQ(ow, c.overlayW);
            EXPECT_EQ(oh, c.overlayH);
            const RGBTriple T = effect->heldOverlay()->get_pixel_x(3, 1);
            const RGBTriple R = overlayAt(3, 1);
            EXPECT_EQ(T.r, R.r);
        }
        effect->on_preview_exit();
    }
}

TEST_F(Bundle1Test, MissingOverlayGivesTheBlackMultipliedLook)
{
    const gfx::ImageRef photo = makePhoto(6, 4, bundlePhotoPixel);
    for (int type : {0, 4, 9}) {
        SCOPED_TRACE(type);
        const std::vector<uint8_t> out = fullRun(bundle1(type), photo);
        ASSERT_EQ(out.size(), 6u * 4u * 4u);
        for (size_t i = 0; i < out.size(); i += 4) {
            ASSERT_EQ(out[i + 1], 0);
            ASSERT_EQ(out[i + 2], 0);
            ASSERT_EQ(out[i + 3], 0);
        }
    }
    // A screened look shows its own steps over the black overlay.
    const std::vector<uint8_t> turin = fullRun(bundle1(13), photo);
    expectStoredPixel(turin, 6, 2, 1, expectedLook(13, bundlePhotoPixel(2, 1), {}, 2.0f, 0.0f));
    EXPECT_NE(log_.text().find("red_poster_paper"), std::string::npos);
}

TEST_F(Bundle1Test, OverlayIsMadeOncePerPreviewStayAndAgainAfterItsExit)
{
    writeAllOverlays(8, 6);
    const gfx::ImageRef photo = makePhoto(8, 6, bundlePhotoPixel);
    auto effect = bundle1(12);
    PostProcess::global_clean();
    effect->on_preview_entered();
    EXPECT_TRUE(effect->inPreview());
    previewRun(effect, photo);
    previewRun(effect, photo);
    effect->param_1()->setValue(2.5f);  // a slider move
    previewRun(effect, photo);
    EXPECT_EQ(effect->overlaysMade(), 1);
    effect->on_preview_exit();
    EXPECT_FALSE(effect->inPreview());
    effect->on_preview_exit();  // a second exit in a row does nothing
    // The apply after the preview makes its own overlay and frees it.
    fullRun(effect, photo);
    EXPECT_EQ(effect->overlaysMade(), 2);
    EXPECT_EQ(effect->overlay(), nullptr);
    fullRun(effect, photo);
    EXPECT_EQ(effect->overlaysMade(), 3);
    // A new stay makes one again.
    PostProcess::global_clean();
    effect->on_preview_entered();
    previewRun(effect, photo);
    previewRun(effect, photo);
    EXPECT_EQ(effect->overlaysMade(), 4);
    effect->on_preview_exit();
}

TEST(EffectsBundle1, StencilContrastTwentyIsNearlyTwoLevels)
{
    // Above 0.525 the grey is 1, below 0.475 it is 0 (before the tint).
    const RGBTriple white{1, 1, 1};
    const RGBTriple tint = rgb(230, 154, 95);
    auto at = [&](float avg) { return PP_Effects_Bundle1::look(0, greyTriple(avg), avg, white, 20.0f, 0.0f); };
    const RGBTriple hi = at(0.53f), lo = at(0.47f);
    EXPECT_EQ(hi.r, blend_hard_light2(greyTriple(1), tint).r);
    EXPECT_EQ(lo.g, blend_hard_light2(greyTriple(0), tint).g);
    // Graffiti black at brightness 0 on mid grey: 0.5 T.
    const RGBTriple T{0.8f, 0.4f, 0.2f};
    const RGBTriple g = PP_Effects_Bundle1::look(8, greyTriple(0.5f), 0.5f, T, 10.0f, 0.0f);
    EXPECT_FLOAT_EQ(g.r, 0.4f);
    EXPECT_FLOAT_EQ(g.b, 0.1f);
}

// The bands read the overlay's texels from column and row tables and the
// stencil and rays looks from a table by byte sum. Every variant, with its
// parameters away from the defaults, on a landscape and a portrait photo
// (the overlay read directly and transposed) whose byte sums spread over
// the range, gives the column loop's bytes.
TEST_F(Bundle1Test, BandsOnFourThreadsGiveTheColumnLoopsBytes)
{
    const engine_test::DefaultRunsOnExit restore;
    writeAllOverlays(29, 13);
    for (const auto& [w, h] : {std::pair{256, 9}, std::pair{9, 256}}) {
        const gfx::ImageRef photo = engine_test::makeImage(w, h);
        for (int type = 0; type <= 19; ++type) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", variant " + std::to_string(type));
            auto run = [&](bool serial) {
                PostProcess::setSerialReferenceRuns(serial);
                PostProcessWorkers::shared().setThreadCount(serial ? 1 : 4);
                auto effect = bundle1(type);
                if (PostProcessParameter* p = effect->param_1())
                    p->setValue(p->min_value() + 0.3f * (p->max_value() - p->min_value()));
                if (PostProcessParameter* p = effect->param_2())
                    p->setValue(p->min_value() + 0.6f * (p->max_value() - p->min_value()));
                return fullRun(effect, photo);
            };
            const std::vector<uint8_t> serial = run(true);
            ASSERT_EQ(serial.size(), size_t(w) * size_t(h) * 4);
            EXPECT_TRUE(run(false) == serial) << "the pixels differ";
        }
    }
}
