#include "PixelEffectTestUtil.h"

#include "PostProcess/EngineTestUtil.h"

#include "PostProcess/Additional/ImageSamplers.h"
#include "PostProcess/Additional/Texture.h"
#include "PostProcess/PostProcessPixel.h"
#include "PostProcess/PostProcesses/PP_SketchA.h"
#include "PostProcess/PostProcesses/PP_SketchB.h"
#include "PostProcess/PostProcesses/PP_SketchC.h"
#include "PostProcess/PostProcesses/PP_SketchD.h"
#include "PostProcess/PostProcesses/PP_SketchE.h"
#include "PostProcess/PostProcesses/PP_SketchF.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "graphics/ImageCodec.h"

#include "support/LogCapture.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace {

using namespace pixel_effect_test;
using engine_test::EngineTest;

std::vector<uint8_t> rgbaBytes(int w, int h, const PhotoFn& f)
{
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb p = f(x, y);
            uint8_t* q = bytes.data() + (size_t(y) * w + x) * 4;
            q[0] = p.r, q[1] = p.g, q[2] = p.b, q[3] = 255;
        }
    return bytes;
}

// The photo of the formula tests: a ramp over all three hatching bands with
// a dark bar across it, so that ink lines and every band show.
Rgb rampPhoto(int x, int y)
{
    if (y == 5 && x > 2 && x < 20)
        return {10, 20, 15};
    const int v = std::min(255, x * 11 + y * 3);
    return {uint8_t(v), uint8_t(std::min(255, v + 20)), uint8_t(std::max(0, v - 30))};
}

// Texture fixtures: small, non-uniform, one per name, told apart by salt.
PhotoFn textureFn(int salt)
{
    return [salt](int x, int y) {
        return Rgb{uint8_t(40 + salt * 60 + x * 9 + y * 4), uint8_t(20 + salt * 50 + x * 3 + y * 11),
                   uint8_t(30 + salt * 40 + x * 7 + y * 5)};
    };
}

void expectImage(const std::vector<uint8_t>& out, int w, int h, const std::vector<RGBTriple>& want)
{
    ASSERT_EQ(out.size(), size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const RGBTriple& e = want[size_t(y) * w + x];
            const uint8_t* p = out.data() + (size_t(y) * w + x) * 4;
            ASSERT_EQ(p[1], PostProcessStoreChannel(e.r)) << x << "," << y;
            ASSERT_EQ(p[2], PostProcessStoreChannel(e.g)) << x << "," << y;
            ASSERT_EQ(p[3], PostProcessStoreChannel(e.b)) << x << "," << y;
        }
}

struct Tone {
    float R, G, B, S, L;
};
Tone toneOf(const Rgb& p)
{
    Tone t{p.r * kByte, p.g * kByte, p.b * kByte, 0, 0};
    t.S = t.R + t.G + t.B;
    t.L = t.S / 3.0f;
    return t;
}
int bandOf(float L) { return L < 60.0f / 255.0f ? 0 : (L < 150.0f / 255.0f ? 1 : 2); }

constexpr int kW = 24, kH = 12;

}  // namespace

// Named, not anonymous: the tests derive from the fixture, also when this
// file is compiled together with others (a unity build).
namespace sketch_test {

class SketchTest : public pixel_effect_test::ResourceFolderEngineTest {
protected:
    // Writes the texture `name` (PNG bytes; the decoder goes by content) and
    // keeps a texture record of the same pixels for the expected values.
    void writeTexture(const std::string& name, int w, int h, const PhotoFn& f)
    {
        std::vector<uint8_t> bytes = rgbaBytes(w, h, f);
        auto bitmap = gfx::Bitmap::create(w, h, gfx::AlphaInfo::PremultipliedLast, std::vector<uint8_t>(bytes)).value();
        const auto png = gfx::encodePNG(*bitmap);
        ASSERT_TRUE(png);
        ASSERT_TRUE(
            fnd::FileManager::writeFileAtomically(fnd::Paths::appendingPathComponent(folder_, name), png.value()));
        auto t = std::make_unique<Texture>();
        t->width = w;
        t->height = h;
        t->data = std::make_unique<uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), t->data.get());
        textures_[name] = std::move(t);
        gfx::Image::clearNamedCache();
    }
    void writeHatching(const char* a, const char* b, const char* c)
    {
        writeTexture(a, 5, 4, textureFn(0));
        writeTexture(b, 4, 6, textureFn(1));
        writeTexture(c, 6, 5, textureFn(2));
    }
    // The test's own sample of a written texture (white when not written).
    Rgb sampleOf(const std::string& name, float u, float v) const
    {
        auto it = textures_.find(name);
        if (it == textures_.end())
            return {255, 255, 255};
        uint8_t out[3];
        tex_get_pixel_bilinear_rgba(out, it->second.get(), u, v);
        return {out[0], out[1], out[2]};
    }

    // Runs the effect on the photo; `before` sees the engine holding the
    // photo, before the run replaces it.
    std::vector<uint8_t> run(const std::shared_ptr<PostProcess>& effect, const gfx::ImageRef& photo,
                             const std::function<void()>& before = {})
    {
        PostProcess::global_clean();
        EXPECT_TRUE(PostProcess::global_pre_init(photo));
        if (before)
            before();
        effect->prepare(photo);
        runToEnd(effect);
        return engine_test::currentImageBytes();
    }
    // The edge term written out from the ring mean of the current image.
    static float edgeOf(int x, int y, float S, int r)
    {
        const RGBTriple b = do_blur(x, y, float(r));
        const float e = float(4.0 * (double(S) - double(b.r + b.g + b.b)) / 3.0);
        return std::clamp(1.0f + std::min(0.0f, e), 0.0f, 1.0f);
    }

    std::map<std::string, std::unique_ptr<Texture>> textures_;
    testing_support::LogCapture log_;
};

}  // namespace sketch_test

using sketch_test::SketchTest;

TEST(Sketch, AllAreSimpleColourModifications)
{
    const std::shared_ptr<PostProcess> effects[] = {
        std::make_shared<PP_SketchA>(nullptr, 9),  std::make_shared<PP_SketchB>(nullptr, 11),
        std::make_shared<PP_SketchC>(nullptr, 14), std::make_shared<PP_SketchD>(nullptr, 12),
        std::make_shared<PP_SketchE>(nullptr, 13), std::make_shared<PP_SketchF>(nullptr, 10),
    };
    for (const auto& effect : effects)
        EXPECT_TRUE(effect->this_filter_is_simply_color_modify()) << effect->get_name();
}

TEST(Sketch, SharedTerms)
{
    // Bands by tone.
    EXPECT_EQ(PP_SketchA::hatchingBand(0.0f), 0);
    EXPECT_EQ(PP_SketchA::hatchingBand(59.0f / 255.0f), 0);
    EXPECT_EQ(PP_SketchA::hatchingBand(0.23529412f), 1);
    EXPECT_EQ(PP_SketchA::hatchingBand(149.0f / 255.0f), 1);
    EXPECT_EQ(PP_SketchA::hatchingBand(0.5882353f), 2);
    EXPECT_EQ(PP_SketchA::hatchingBand(1.0f), 2);
    // The edge radius: whole part of p E, at least 1.
    EXPECT_EQ(PP_SketchA::edgeRadius(5, 100.0f / 1600.0f), 1);
    EXPECT_EQ(PP_SketchA::edgeRadius(5, 2048.0f / 1600.0f), 6);
    EXPECT_EQ(PP_SketchA::edgeRadius(20, 3200.0f / 1600.0f), 40);
    EXPECT_EQ(PP_SketchA::edgeRadius(1, 0.0f), 1);
    // Eight levels: every tone in 0..31/255 is level 0, 32..63 level 32.
    for (int b = 0; b < 32; ++b)
        EXPECT_EQ(PP_SketchA::eightLevels(float(b) * kByte), 0.0f) << b;
    EXPECT_FLOAT_EQ(PP_SketchA::eightLevels(40.0f * kByte), 32.0f / 255.0f);
    EXPECT_FLOAT_EQ(PP_SketchA::eightLevels(1.0f), 224.0f / 255.0f);
    // Pen: g = 1 with brightness 0 is white; mid tones are blue.
    const RGBTriple white = PP_SketchC::inkRamp(1.0f, 0.0f);
    EXPECT_EQ(white.r, 1.0f);
    EXPECT_EQ(white.g, 1.0f);
    EXPECT_EQ(white.b, 1.0f);
    const RGBTriple mid = PP_SketchC::inkRamp(0.5f, 0.0f);
    EXPECT_GT(mid.b, mid.g);
    EXPECT_GT(mid.g, mid.r);
    // Soft light stays at most 1 for a charcoal value above 1.
    EXPECT_EQ(PP_SketchE::softLight(1.6f, 0.9f), 1.0f);
    EXPECT_LE(PP_SketchE::softLight(1.3f, 0.2f), 1.0f);
    EXPECT_FLOAT_EQ(PP_SketchE::softLight(0.5f, 0.25f), float(2 * 0.5 * 0.25 + 0.25 * 0.5));
}

TEST_F(SketchTest, PencilSketchPicksItsHatchingByToneAndInksDarkerPixels)
{
    writeHatching(PP_SketchA::kCross, PP_SketchA::kOblique, PP_SketchA::kVertical);
    const char* names[3] = {PP_SketchA::kCross, PP_SketchA::kOblique, PP_SketchA::kVertical};
    for (auto [edges, contrast] : {std::pair{5.0f, 2.0f}, std::pair{20.0f, 1.0f}, std::pair{1.0f, 3.0f}}) {
        SCOPED_TRACE(edges);
        auto effect = std::make_shared<PP_SketchA>(nullptr, 9);
        effect->param_1()->setValue(edges);
        effect->param_2()->setValue(contrast);
        std::vector<RGBTriple> want(size_t(kW) * kH);
        int bands[3] = {0, 0, 0};
        const std::vector<uint8_t> out =
            run(effect, makePhoto(kW, kH, rampPhoto), [&, edges = edges, contrast = contrast] {
                const int r = std::max(1, int(edges * (float(kW) / 1600.0f)));
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) {
                        const Tone t = toneOf(rampPhoto(x, y));
                        const int band = bandOf(t.L);
                        ++bands[band];
                        const Rgb s = sampleOf(names[band], 2.5f * x / kW, 2.5f * y / kH);
                        const float T = clamp01((s.r * kByte - 250.0f / 255.0f) * contrast + 250.0f / 255.0f);
                        const float g = T * (edgeOf(x, y, t.S, r) + t.L) / 2.0f;
                        want[size_t(y) * kW + x] = {g, g, g};
                    }
            });
        expectImage(out, kW, kH, want);
        EXPECT_GT(bands[0], 0);
        EXPECT_GT(bands[1], 0);
        EXPECT_GT(bands[2], 0);
        EXPECT_FALSE(effect->holdsTextures());
    }
}

TEST_F(SketchTest, BlackPicksTheFirstHatchingAndWhiteTheThird)
{
    // Uniform hatchings whose red tells them apart; contrast 1 passes it on.
    writeTexture(PP_SketchA::kCross, 4, 4, [](int, int) { return Rgb{60, 60, 60}; });
    writeTexture(PP_SketchA::kOblique, 4, 4, [](int, int) { return Rgb{150, 150, 150}; });
    writeTexture(PP_SketchA::kVertical, 4, 4, [](int, int) { return Rgb{240, 240, 240}; });
    auto effect = std::make_shared<PP_SketchA>(nullptr, 9);
    effect->param_2()->setValue(1.0f);
    std::vector<uint8_t> out = run(effect, makePhoto(8, 8, [](int, int) { return Rgb{0, 0, 0}; }));
    // Black: edge 1, L 0, g = T / 2 with T the first texture's red.
    EXPECT_EQ(out[(3 * 8 + 3) * 4 + 1], PostProcessStoreChannel(60 * kByte / 2.0f));
    out = run(effect, makePhoto(8, 8, [](int, int) { return Rgb{255, 255, 255}; }));
    EXPECT_EQ(out[(3 * 8 + 3) * 4 + 1], PostProcessStoreChannel(240 * kByte * (1.0f + 255 * kByte * 3 / 3.0f) / 2.0f));
}

TEST_F(SketchTest, MissingTexturesReadAsWhitePaperAndAreLogged)
{
    // No textures at all: the hatching is white (T = 1), the papers too.
    const gfx::ImageRef photo = makePhoto(kW, kH, rampPhoto);
    {
        auto effect = std::make_shared<PP_SketchA>(nullptr, 9);
        std::vector<RGBTriple> want(size_t(kW) * kH);
        const std::vector<uint8_t> out = run(effect, photo, [&] {
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const Tone t = toneOf(rampPhoto(x, y));
                    const float g = (edgeOf(x, y, t.S, 1) + t.L) / 2.0f;
                    want[size_t(y) * kW + x] = {g, g, g};
                }
        });
        expectImage(out, kW, kH, want);
    }
    for (const std::shared_ptr<PostProcess>& effect :
         {std::shared_ptr<PostProcess>(std::make_shared<PP_SketchB>(nullptr, 11)),
          std::shared_ptr<PostProcess>(std::make_shared<PP_SketchC>(nullptr, 14)),
          std::shared_ptr<PostProcess>(std::make_shared<PP_SketchD>(nullptr, 12)),
          std::shared_ptr<PostProcess>(std::make_shared<PP_SketchE>(nullptr, 13)),
          std::shared_ptr<PostProcess>(std::make_shared<PP_SketchF>(nullptr, 10))}) {
        SCOPED_TRACE(effect->get_name());
        const std::vector<uint8_t> out = run(effect, photo);
        ASSERT_EQ(out.size(), size_t(kW) * kH * 4);
    }
    // Charcoal on a missing (white) paper is white: Lc + 1 clamps to 1.
    auto charcoal = std::make_shared<PP_SketchD>(nullptr, 12);
    const std::vector<uint8_t> out = run(charcoal, photo);
    EXPECT_EQ(out[(2 * kW + 2) * 4 + 1], 255);
    const std::string text = log_.text();
    for (const char* name : {PP_SketchA::kCross, PP_SketchA::kOblique, PP_SketchA::kVertical, PP_SketchB::kCross,
                             PP_SketchB::kGradient, PP_SketchD::kPaper, PP_SketchF::kPaper})
        EXPECT_NE(text.find(name), std::string::npos) << name;
}

TEST_F(SketchTest, ColorPencilSketchMixesTheCurvedColourThroughTheStrokes)
{
    writeHatching(PP_SketchB::kCross, PP_SketchB::kOblique, PP_SketchB::kVertical);
    // A full 256-entry curve: red = 255 (i / 255)^0.8, a gentle lift.
    auto curve = [](int i) { return uint8_t(std::lround(255.0 * std::pow(i / 255.0, 0.8))); };
    writeTexture(PP_SketchB::kGradient, 16, 16, [&](int x, int y) {
        const uint8_t v = curve(y * 16 + x);
        return Rgb{v, v, v};
    });
    const char* names[3] = {PP_SketchB::kCross, PP_SketchB::kOblique, PP_SketchB::kVertical};
    for (auto [edges, contrast] : {std::pair{1.0f, 2.0f}, std::pair{10.0f, 4.5f}}) {
        auto effect = std::make_shared<PP_SketchB>(nullptr, 11);
        effect->param_1()->setValue(edges);
        effect->param_2()->setValue(contrast);
        const float kappa = 1.0f + (5.0f - contrast);
        std::vector<RGBTriple> want(size_t(kW) * kH);
        const std::vector<uint8_t> out = run(effect, makePhoto(kW, kH, rampPhoto), [&, edges = edges] {
            const int r = std::max(1, int(edges * (float(kW) / 1600.0f)));
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const Tone t = toneOf(rampPhoto(x, y));
                    const Rgb s = sampleOf(names[bandOf(t.L)], 2.5f * x / kW, 2.5f * y / kH);
                    const float k200 = 200.0f / 255.0f;
                    const float T[3] = {clamp01(k200 + kappa * (k200 - s.r * kByte)),
                                        clamp01(k200 + kappa * (k200 - s.g * kByte)),
                                        clamp01(k200 + kappa * (k200 - s.b * kByte))};
                    float C[3] = {t.R, t.G, t.B};
                    const int i = int(t.L * 255.0f);
                    if (i >= 1)
                        for (float& c : C)
                            c = clamp01(c * float(double(curve(i)) / i));
                    const float edge = edgeOf(x, y, t.S, r);
                    want[size_t(y) * kW + x] = {edge * (T[0] * C[0] + (1 - T[0])), edge * (T[1] * C[1] + (1 - T[1])),
                                                edge * (T[2] * C[2] + (1 - T[2]))};
                }
        });
        expectImage(out, kW, kH, want);
        EXPECT_FALSE(effect->holdsGradient());
    }
}

TEST_F(SketchTest, ToneCurveIndexIsHeldAtTheCurvesLastPixel)
{
    // A curve of only 4 pixels: any index from 3 on reads pixel 3.
    writeTexture(PP_SketchB::kGradient, 2, 2, [](int x, int y) { return Rgb{uint8_t(10 + 50 * (y * 2 + x)), 0, 0}; });
    auto image = gfx::Image::named(PP_SketchB::kGradient);
    ASSERT_TRUE(image);
    auto curve = ImageEditable::create(image);
    ASSERT_TRUE(curve);
    EXPECT_FLOAT_EQ(PP_SketchB::curveRatio(curve.get(), 1), 60.0f);
    EXPECT_FLOAT_EQ(PP_SketchB::curveRatio(curve.get(), 3), 160.0f / 3.0f);
    EXPECT_FLOAT_EQ(PP_SketchB::curveRatio(curve.get(), 255), float(160.0 / 255.0));
    EXPECT_FLOAT_EQ(PP_SketchB::curveRatio(nullptr, 200), 1.0f);

    // A run over a white photo reads index 255 of that short curve.
    writeHatching(PP_SketchB::kCross, PP_SketchB::kOblique, PP_SketchB::kVertical);
    auto effect = std::make_shared<PP_SketchB>(nullptr, 11);
    const std::vector<uint8_t> out = run(effect, makePhoto(8, 8, [](int, int) { return Rgb{255, 255, 255}; }));
    const Rgb s = sampleOf(PP_SketchB::kVertical, 2.5f * 4 / 8, 2.5f * 4 / 8);
    const float kappa = 1.0f + (5.0f - 2.0f);
    const float T = clamp01(200.0f / 255.0f + kappa * (200.0f / 255.0f - s.r * kByte));
    const float C = clamp01(255 * kByte * float(160.0 / 255.0));
    EXPECT_EQ(out[(4 * 8 + 4) * 4 + 1], PostProcessStoreChannel(T * C + (1 - T)));

    // A nearly black pixel (index 0) keeps its colour unscaled.
    const std::vector<uint8_t> dark = run(effect, makePhoto(8, 8, [](int, int) { return Rgb{2, 0, 0}; }));
    const Rgb d = sampleOf(PP_SketchB::kCross, 2.5f * 4 / 8, 2.5f * 4 / 8);
    const float Td = clamp01(200.0f / 255.0f + kappa * (200.0f / 255.0f - d.r * kByte));
    EXPECT_EQ(dark[(4 * 8 + 4) * 4 + 1], PostProcessStoreChannel(Td * (2 * kByte) + (1 - Td)));
}

TEST_F(SketchTest, PenSketchRunsTheToneThroughTheBlueRamp)
{
    writeHatching(PP_SketchA::kCross, PP_SketchA::kOblique, PP_SketchA::kVertical);
    const char* names[3] = {PP_SketchA::kCross, PP_SketchA::kOblique, PP_SketchA::kVertical};
    for (auto [contrast, brightness] : {std::pair{4.5f, 0.0f}, std::pair{8.0f, -0.3f}, std::pair{1.0f, 0.3f}}) {
        SCOPED_TRACE(contrast);
        auto effect = std::make_shared<PP_SketchC>(nullptr, 14);
        effect->param_1()->setValue(contrast);
        effect->param_2()->setValue(brightness);
        std::vector<RGBTriple> want(size_t(kW) * kH);
        const std::vector<uint8_t> out =
            run(effect, makePhoto(kW, kH, rampPhoto), [&, contrast = contrast, brightness = brightness] {
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) {
                        const Tone t = toneOf(rampPhoto(x, y));
                        const Rgb s = sampleOf(names[bandOf(t.L)], 3.0f * x / kW, 3.0f * y / kH);
                        const float tau = float((double(s.r) + s.g + s.b) / 765.0);
                        const float T = clamp01(2 * tau - 250.0f / 255.0f);
                        const float Lc = clamp01(float((double(t.L) - 0.5) * contrast / 4.0 + 0.5));
                        const double g = T * (edgeOf(x, y, t.S, 1) + Lc) / 2.0f;
                        want[size_t(y) * kW + x] = {clamp01(float((36 * g + 219 * g * g) / 255 + brightness)),
                                                    clamp01(float((60 * g + 195 * g * g) / 255 + brightness)),
                                                    clamp01(float((250 * g + 5 * g * g) / 255 + brightness))};
                    }
            });
        expectImage(out, kW, kH, want);
    }
}

TEST_F(SketchTest, CharcoalSketchesQuantiseTheToneOverBlackPaper)
{
    writeTexture(PP_SketchD::kPaper, 6, 4, [](int x, int y) {
        return Rgb{uint8_t(x * 6), uint8_t(y * 9), uint8_t(20 + x + y)};
    });
    for (auto [contrast, brightness] : {std::pair{4.5f, 0.0f}, std::pair{8.0f, 0.3f}, std::pair{1.0f, -0.3f}}) {
        SCOPED_TRACE(contrast);
        std::vector<RGBTriple> wantD(size_t(kW) * kH), wantE(size_t(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Tone t = toneOf(rampPhoto(x, y));
                const int q = int(t.L * 255.0f) & ~31;
                const float Lc = clamp01(float((double(float(q / 255.0)) - 0.5) * contrast / 4.0 + 0.5));
                const Rgb P = sampleOf(PP_SketchD::kPaper, float(x) / kW, float(y) / kH);
                const float V[3] = {Lc + P.r * kByte + brightness, Lc + P.g * kByte + brightness,
                                    Lc + P.b * kByte + brightness};
                wantD[size_t(y) * kW + x] = {clamp01(V[0]), clamp01(V[1]), clamp01(V[2])};
                auto soft = [](float v, float o) {
                    const double Vd = std::max(0.0f, v), O = o;
                    const double r =
                        O < 0.5 ? 2 * Vd * O + Vd * Vd * (1 - 2 * O) : std::sqrt(Vd) * (2 * O - 1) + 2 * Vd * (1 - O);
                    return float(std::min(r, 1.0));
                };
                wantE[size_t(y) * kW + x] = {soft(V[0], t.R), soft(V[1], t.G), soft(V[2], t.B)};
            }
        auto d = std::make_shared<PP_SketchD>(nullptr, 12);
        d->param_1()->setValue(contrast);
        d->param_2()->setValue(brightness);
        expectImage(run(d, makePhoto(kW, kH, rampPhoto)), kW, kH, wantD);
        EXPECT_FALSE(d->holdsPaper());
        auto e = std::make_shared<PP_SketchE>(nullptr, 13);
        e->param_1()->setValue(contrast);
        e->param_2()->setValue(brightness);
        expectImage(run(e, makePhoto(kW, kH, rampPhoto)), kW, kH, wantE);
    }
}

TEST_F(SketchTest, OldSketchTintsThePencilGreyWithItsPaper)
{
    writeHatching(PP_SketchA::kCross, PP_SketchA::kOblique, PP_SketchA::kVertical);
    writeTexture(PP_SketchF::kPaper, 7, 5, [](int x, int y) {
        return Rgb{uint8_t(240 - x), uint8_t(220 - y * 2), uint8_t(160 + x + y)};
    });
    const char* names[3] = {PP_SketchA::kCross, PP_SketchA::kOblique, PP_SketchA::kVertical};
    auto effect = std::make_shared<PP_SketchF>(nullptr, 10);
    std::vector<RGBTriple> want(size_t(kW) * kH);
    const std::vector<uint8_t> out = run(effect, makePhoto(kW, kH, rampPhoto), [&] {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Tone t = toneOf(rampPhoto(x, y));
                const Rgb s = sampleOf(names[bandOf(t.L)], 2.5f * x / kW, 2.5f * y / kH);
                const float T = clamp01((s.r * kByte - 250.0f / 255.0f) * 2.0f + 250.0f / 255.0f);
                const float g = T * (edgeOf(x, y, t.S, 1) + t.L) / 2.0f;
                const Rgb P = sampleOf(PP_SketchF::kPaper, float(x) / kW, float(y) / kH);
                want[size_t(y) * kW + x] = {g * (P.r * kByte), g * (P.g * kByte), g * (P.b * kByte)};
            }
    });
    expectImage(out, kW, kH, want);
    EXPECT_FALSE(effect->holdsTextures());
    EXPECT_FALSE(effect->holdsPaper());
}

TEST_F(SketchTest, CancelledRunsReleaseTheirPapersAndToneCurve)
{
    writeHatching(PP_SketchA::kCross, PP_SketchA::kOblique, PP_SketchA::kVertical);
    writeHatching(PP_SketchB::kCross, PP_SketchB::kOblique, PP_SketchB::kVertical);
    writeTexture(PP_SketchB::kGradient, 16, 1, textureFn(0));
    writeTexture(PP_SketchD::kPaper, 5, 5, textureFn(1));
    writeTexture(PP_SketchF::kPaper, 7, 5, textureFn(2));
    using pixel_effect_test::expectReleasedAfterCancel;
    const std::pair<const char*, std::function<void()>> runs[] = {
        {"A hatching", [] { expectReleasedAfterCancel<PP_SketchA>(0, &PP_SketchA::holdsTextures); }},
        {"B hatching", [] { expectReleasedAfterCancel<PP_SketchB>(0, &PP_SketchB::holdsTextures); }},
        {"B tone curve", [] { expectReleasedAfterCancel<PP_SketchB>(0, &PP_SketchB::holdsGradient); }},
        {"C hatching", [] { expectReleasedAfterCancel<PP_SketchC>(0, &PP_SketchC::holdsTextures); }},
        {"D paper", [] { expectReleasedAfterCancel<PP_SketchD>(0, &PP_SketchD::holdsPaper); }},
        {"E paper", [] { expectReleasedAfterCancel<PP_SketchE>(0, &PP_SketchE::holdsPaper); }},
        {"F hatching", [] { expectReleasedAfterCancel<PP_SketchF>(0, &PP_SketchF::holdsTextures); }},
        {"F paper", [] { expectReleasedAfterCancel<PP_SketchF>(0, &PP_SketchF::holdsPaper); }},
    };
    for (const auto& [what, cancelledRun] : runs) {
        SCOPED_TRACE(what);
        cancelledRun();
    }
}
