#include "PixelEffectTestUtil.h"

#include "PostProcess/EngineTestUtil.h"

#include "PostProcess/BlendKernels.h"
#include "PostProcess/ColorKernels.h"
#include "PostProcess/PostProcessPixel.h"
#include "PostProcess/PostProcessPreviewHold.h"
#include "PostProcess/PostProcessWorkers.h"
#include "PostProcess/PostProcesses/PP_ImageFilter.h"

#include "Additional/ImageEditable.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "graphics/ImageCodec.h"

#include "support/LogCapture.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine_test::EngineTest;

using pixel_effect_test::kByte;

struct Rgba {
    uint8_t r, g, b, a = 255;
};
using RgbaFn = std::function<Rgba(int x, int y)>;

// An image of w x h whose pixel (x, y) is f(x, y) (straight alpha).
gfx::BitmapRef straightAlphaBitmap(int w, int h, const RgbaFn& f)
{
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba p = f(x, y);
            uint8_t* q = bytes.data() + (size_t(y) * w + x) * 4;
            // Premultiplied-last bytes, as the bitmap layout wants them.
            q[0] = uint8_t(p.r * p.a / 255);
            q[1] = uint8_t(p.g * p.a / 255);
            q[2] = uint8_t(p.b * p.a / 255);
            q[3] = p.a;
        }
    return gfx::Bitmap::create(w, h, gfx::AlphaInfo::PremultipliedLast, std::move(bytes)).value();
}

gfx::ImageRef straightAlphaImage(int w, int h, const RgbaFn& f)
{
    return gfx::Image::make(straightAlphaBitmap(w, h, f));
}

// A unique colour per pixel of an image up to 32 x 32, every channel below
// 0.9 so that mode 6 shows the texture; `salt` tells two textures apart.
RgbaFn uniqueColours(int salt)
{
    return [salt](int x, int y) {
        return Rgba{uint8_t(x * 6 + 3), uint8_t(y * 6 + 5), uint8_t(17 + salt * 40 + (x + y) % 7)};
    };
}

// The photo every blend test runs on: spread over the range, with black,
// white and mid values among them.
Rgba blendPhotoPixel(int x, int y)
{
    if (x == 0 && y == 0)
        return {0, 0, 0};
    if (x == 1 && y == 0)
        return {255, 255, 255};
    return {uint8_t((x * 37 + y * 61 + 11) % 256), uint8_t((x * 91 + y * 17 + 140) % 256),
            uint8_t((x * 13 + y * 97 + 60) % 256)};
}

// The texture of the blend tests: colours spread over the range, some pixels
// half transparent, one white beyond 0.96 and one light between 0.9 and 0.96.
Rgba texturePixel(int x, int y)
{
    if (x == 2 && y == 1)
        return {250, 248, 247};
    if (x == 3 && y == 1)
        return {235, 236, 240};
    const uint8_t a = (x + y) % 5 == 0 ? 128 : 255;
    return {uint8_t((x * 53 + y * 29 + 7) % 256), uint8_t((x * 11 + y * 71 + 200) % 256),
            uint8_t((x * 83 + y * 5 + 30) % 256), a};
}

std::shared_ptr<PP_ImageFilter> makeFilter(const std::string& image, int mode)
{
    return std::make_shared<PP_ImageFilter>(nullptr, "Test Filter", image, ImageFilterBlendMode(mode), 7, "Texturize");
}

// Bytes R, G, B of pixel (x, y) of an engine buffer w pixels wide.
Rgba rgbaAt(const std::vector<uint8_t>& bytes, int w, int x, int y)
{
    const uint8_t* p = bytes.data() + (size_t(y) * w + x) * 4;
    return {p[1], p[2], p[3], p[0]};
}

uint8_t store(float v) { return PostProcessStoreChannel(v); }

}  // namespace

// Named, not anonymous: the tests derive from the fixture, also when this
// file is compiled together with others (a unity build).
namespace image_filter_test {

// A bundle folder of the test's own; the main bundle searches only it.
class ImageFilterTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        folder_ = testing_support::makeTempFolder("textures");
        fnd::Bundle::main().setResourceRoots({folder_});
    }
    void TearDown() override
    {
        fnd::Bundle::main().setResourceRoots({});
        EngineTest::TearDown();
    }

    std::string path(const std::string& file) const { return fnd::Paths::appendingPathComponent(folder_, file); }
    void writePNG(const std::string& file, int w, int h, const RgbaFn& f)
    {
        const auto bytes = gfx::encodePNG(*straightAlphaBitmap(w, h, f));
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(path(file), bytes.value()));
    }
    void remove(const std::string& file) { ASSERT_TRUE(fnd::FileManager::removeItem(path(file))); }

    // A full run of the effect on `photo` (a fresh engine); the result bytes.
    std::vector<uint8_t> fullRun(const std::shared_ptr<PostProcess>& effect, const gfx::ImageRef& photo)
    {
        PostProcess::global_clean();
        effect->prepare(photo);
        runToEnd(effect);
        return engine_test::currentImageBytes();
    }
    // A preview run over the current image (set up from `photo` when the
    // engine has none); the preview grid's bytes (the image itself here,
    // whose size keeps the preview step at 1).
    std::vector<uint8_t> previewRun(const std::shared_ptr<PostProcess>& effect, const gfx::ImageRef& photo)
    {
        effect->prepare(photo);
        effect->set_preview_mode(true);
        effect->set_silent_mode(true);
        runToEnd(effect);
        effect->set_silent_mode(false);
        EXPECT_EQ(g_preview_step_x, 1);
        if (!gp_preview_buf)
            return {};
        return std::vector<uint8_t>(gp_preview_buf, gp_preview_buf + size_t(g_preview_w) * g_preview_h * 4);
    }

    std::string folder_;
    testing_support::LogCapture log_;
};

}  // namespace image_filter_test

using image_filter_test::ImageFilterTest;

// ---- identity and parameters ---------------------------------------------------------

TEST(ImageFilter, KeepsTheCatalogueEntrysNameCategoryTextureAndMode)
{
    PP_ImageFilter filter(nullptr, "Vignette White 1", "VignetteWhite1.jpg", ImageFilterBlendMode::Screen, 163,
                          "Vignettes");
    EXPECT_EQ(filter.get_name(), "Vignette White 1");
    EXPECT_EQ(filter.get_categorie(), "Vignettes");
    EXPECT_EQ(filter.image_name(), "VignetteWhite1.jpg");
    EXPECT_EQ(filter.blend_mode(), ImageFilterBlendMode::Screen);
    EXPECT_EQ(filter.get_index(), 163);
    EXPECT_TRUE(filter.this_filter_is_simply_color_modify());
    EXPECT_EQ(filter.parameterKey(1), "Vignette_White_1PostProcessParam_1");
    EXPECT_EQ(filter.get_preview_image_file_name(), "Vignette_White_1");
}

// ---- texture fitting and orientation --------------------------------------------------

TEST_F(ImageFilterTest, TextureIsFittedAndReadByThePhotosOrientation)
{
    struct Case {
        const char* what;
        int photoW, photoH;
        int texW, texH;     // the base texture "tex.png"
        int portraitW = 0;  // "tex_v.png" when not 0
        int portraitH = 0;
        bool transposed;    // photo (x, y) meets texture (y, x)
        bool fromPortrait;  // the "_v" texture is the one read
    };
    const Case cases[] = {
        {"landscape photo, landscape texture", 16, 8, 16, 8, 0, 0, false, false},
        {"portrait photo, no _v", 8, 16, 16, 8, 0, 0, true, false},
        {"portrait photo with _v", 8, 16, 16, 8, 8, 16, false, true},
        {"square photo, square texture", 8, 8, 8, 8, 0, 0, false, false},
        {"landscape photo with _v present", 16, 8, 16, 8, 8, 16, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writePNG("tex.png", c.texW, c.texH, uniqueColours(0));
        if (c.portraitW)
            writePNG("tex_v.png", c.portraitW, c.portraitH, uniqueColours(1));
        const auto effect = makeFilter("tex.png", 6);
        const std::vector<uint8_t> out = fullRun(effect, straightAlphaImage(c.photoW, c.photoH, [](int, int) {
                                                     return Rgba{255, 255, 255};
                                                 }));
        ASSERT_EQ(out.size(), size_t(c.photoW) * c.photoH * 4);
        const RgbaFn tex = uniqueColours(c.fromPortrait ? 1 : 0);
        for (int y = 0; y < c.photoH; ++y)
            for (int x = 0; x < c.photoW; ++x) {
                const Rgba want = c.transposed ? tex(y, x) : tex(x, y);
                const Rgba got = rgbaAt(out, c.photoW, x, y);
                ASSERT_EQ(got.r, want.r) << x << "," << y;
                ASSERT_EQ(got.g, want.g) << x << "," << y;
                ASSERT_EQ(got.b, want.b) << x << "," << y;
            }
        if (c.portraitW)
            remove("tex_v.png");
    }
}

TEST_F(ImageFilterTest, SquarePhotoReadsAnyTextureDirectlyStretchedToTheSquare)
{
    // A landscape texture whose left half is dark red and right half dark blue.
    writePNG("tex.png", 16, 8, [](int x, int) { return x < 8 ? Rgba{150, 0, 0} : Rgba{0, 0, 150}; });
    const auto effect = makeFilter("tex.png", 6);
    effect->prepare(straightAlphaImage(8, 8, [](int, int) { return Rgba{255, 255, 255}; }));
    runToEnd(effect);
    const std::vector<uint8_t> out = engine_test::currentImageBytes();
    // Read directly: the left columns are red on every row (a transposed
    // read would make the top rows red instead).
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(rgbaAt(out, 8, 0, y).r, 150) << y;
        EXPECT_EQ(rgbaAt(out, 8, 7, y).b, 150) << y;
    }
}

TEST_F(ImageFilterTest, MissingTextureReadsAsBlackAndIsLogged)
{
    // Mode 6 shows T itself, mode 1 multiplies by it, mode 18 screens it.
    const gfx::ImageRef photo = straightAlphaImage(16, 8, blendPhotoPixel);
    for (int mode : {6, 1, 18}) {
        SCOPED_TRACE(mode);
        const auto effect = makeFilter("absent.jpg", mode);
        const std::vector<uint8_t> out = fullRun(effect, photo);
        ASSERT_EQ(out.size(), 16u * 8u * 4u);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                const Rgba s = blendPhotoPixel(x, y);
                const Rgba got = rgbaAt(out, 16, x, y);
                const RGBTriple S{s.r * kByte, s.g * kByte, s.b * kByte};
                const RGBTriple want = PP_ImageFilter::blend(mode, S, {}, 0, 1.0f, 0, x, y);
                ASSERT_EQ(got.r, store(want.r));
                ASSERT_EQ(got.g, store(want.g));
                ASSERT_EQ(got.b, store(want.b));
            }
        if (mode == 6) {
            EXPECT_EQ(rgbaAt(out, 16, 5, 5).r, 0);
        }
    }
    EXPECT_GE(log_.count("absent.jpg"), 3u);
}

// ---- the blend modes, one pixel each ---------------------------------------------------

namespace {

// The blend of one pixel as the texture filter defines it, written out here
// independently of the effect's code, from the photo colour S, the texture
// colour T (premultiplied) with its alpha A, the parameters and the photo's
// grey function.
struct BlendInput {
    RGBTriple S, T;
    float A;
    float p1, p2;
    int x, y;
    std::function<float(int, int)> grey;
};

float lerpf(float a, float b, float t) { return a + (b - a) * t; }
RGBTriple lerp3(const RGBTriple& a, const RGBTriple& b, float t)
{
    return {lerpf(a.r, b.r, t), lerpf(a.g, b.g, t), lerpf(a.b, b.b, t)};
}
RGBTriple map3(const RGBTriple& a, const std::function<float(float)>& f) { return {f(a.r), f(a.g), f(a.b)}; }
RGBTriple zip3(const RGBTriple& a, const RGBTriple& b, const std::function<float(float, float)>& f)
{
    return {f(a.r, b.r), f(a.g, b.g), f(a.b, b.b)};
}
float mean3(const RGBTriple& c) { return (c.r + c.g + c.b) / 3.0f; }
double clampd(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The colour looks of modes 29 to 41 from C (double inside).
RGBTriple lookOf(int mode, const RGBTriple& Cf, const RGBTriple& S)
{
    const double r = Cf.r, g = Cf.g, b = Cf.b;
    const double pi = std::acos(-1.0);
    auto bell3 = [](double v) { return (1 - (v - 1) * (v - 1)) * std::exp(-3 * (v - 1) * (v - 1)); };
    auto bell1 = [](double v) { return (1 - (v - 1) * (v - 1)) * std::exp(-(v - 1) * (v - 1)); };
    auto s = [pi](double v) { return 0.5 + 0.5 * std::cos(pi * v - pi); };
    auto luma = [&s](double R1, double G1, double B1, double k) {
        const double Y = 0.299 * R1 + 0.587 * G1 + 0.114 * B1;
        const double Cb = -0.1687 * R1 - 0.3313 * G1 + 0.5 * B1;
        const double Cr = 0.5 * R1 - 0.4187 * G1 - 0.0813 * B1;
        const double Yp = s(Y) + k * (Y - s(Y));
        return RGBTriple{float(clampd(Yp + 1.402 * Cr)), float(clampd(Yp - 0.34414 * Cb - 0.71414 * Cr)),
                         float(clampd(Yp + 1.772 * Cb))};
    };
    const double m = (r + g + b) / 3;
    const double rw = 0.75 * m + 0.25 * r, gw = 0.75 * m + 0.25 * g, bw = 0.75 * m + 0.25 * b;
    const RGBTriple M{float(clampd(0.52 * r + 1.24 * g - 0.76 * b)), float(clampd(-0.52 * r + 1.46 * g + 0.02 * b)),
                      float(clampd(-1.52 * r + 1.4 * g - 0.64 * b))};
    switch (mode) {
    case 29: return luma(1.1 * bell3(r) + 0.1, bell1(g) + 0.1, 0.7 * b + 0.15, 0.5);
    case 30: return luma(bell1(r) + 0.1, 1.1 * bell3(g) + 0.1, 0.7 * b + 0.15, 0.5);
    case 31: return luma(0.7 * std::cos(pi * (0.64 * r - 0.64)) + 0.4, 0.85 * g + 0.1, b * b / 1.5, 0.5);
    case 32: {
        const double u = clampd(r * 215 / 192 + 40.0 / 255);
        return {float(1.1 * std::pow(u, 0.7)), float(1.1 * std::pow(std::pow(g, 0.8), 0.7)),
                float(1.1 * std::pow(b, 0.7))};
    }
    case 33:
        return {float(1.1 * std::pow(r, 0.8)), float(1.1 * clampd(1 + 1.7 * std::log10(g))),
                float(1.1 * clampd(b * 210 / 255))};
    case 34: {
        const double R0 = clampd((r - 33.0 / 255) * 255 / 222), G0 = clampd(g * 255 / 219),
                     B0 = clampd((b - 33.0 / 255) * 255 / 222);
        return {float(1.1 * (R0 + s(R0)) / 2), float(1.1 * (G0 + s(G0)) / 2), float(1.1 * (B0 + s(B0)) / 2)};
    }
    case 35: return luma(bell1(rw), bell1(gw), 0.35 * bw + 0.39, 0.1);
    case 36: return luma(0.5 * rw + 0.25, 0.9 * gw, bw * bw, 0.1);
    case 37: {
        const double R0 = clampd(bell1(r) + 0.1), G0 = clampd(1.1 * bell3(g) + 0.1), B0 = clampd(0.7 * b + 0.15);
        const double m0 = (R0 + G0 + B0) / 3;
        return luma(0.7 * m0 + 0.3 * R0, 0.7 * m0 + 0.3 * G0, 0.7 * m0 + 0.3 * B0, 0.1);
    }
    case 38: return blend_overlay(Cf, M);
    case 39: return blend_overlay(M, Cf);
    case 40: {
        const RGBTriple K = HSLToRGB(0.0861111f, 0.73f, RGBToHSL(S.r, S.g, S.b).l);
        const RGBTriple o = blend_overlay(Cf, K);
        return {float(0.81 * o.r + 0.19 * r), float(0.81 * o.g + 0.19 * g), float(0.81 * o.b + 0.19 * b)};
    }
    case 41: {
        const float L = float(clampd(0.49 * r + 0.38 * g - 0.19 * b));
        const RGBTriple o = blend_overlay({L, L, L}, Cf);
        return {float((o.r + r) / 2), float((o.g + g) / 2), float((o.b + b) / 2)};
    }
    }
    ADD_FAILURE() << "no look for mode " << mode;
    return {};
}

RGBTriple expectedBlend(int mode, const BlendInput& in)
{
    const RGBTriple& S = in.S;
    const RGBTriple& T = in.T;
    const float p1 = in.p1, p2 = in.p2;
    auto mul = [](float a, float b) { return a * b; };
    const bool white96 = T.r > 0.96f && T.g > 0.96f && T.b > 0.96f;
    switch (mode) {
    case 1: return lerp3(S, zip3(S, T, [](float s, float t) { return 1.1f * s * t; }), p1);
    case 2: return lerp3(S, zip3(S, T, [](float s, float t) { return 0.9f * s * t; }), p1);
    case 3: return zip3(S, T, [](float s, float t) { return 1.6f * s * (t + 0.04f); });
    case 4: {
        const float P = in.grey(in.x, in.y) * p1;
        return map3(T, [&](float t) { return lerpf(P, P * t, p2); });
    }
    case 5: return white96 ? T : map3(zip3(S, T, mul), [&](float v) { return v * p1; });
    case 6: return (T.r > 0.9f && T.g > 0.9f && T.b > 0.9f) ? S : T;
    case 7: {
        const int d = mean3(T) > 0.5f ? 6 : -6;
        const float g = in.grey(in.x + d, in.y + d) * p1;
        return map3(T, [&](float t) { return g * t; });
    }
    case 8: return zip3(S, T, [](float s, float t) { return s - t < 0 ? 0.0f : s - t; });
    case 9: return zip3(S, T, [&](float s, float t) { return s * (1 - T.r) + t * T.r; });
    case 10: return zip3(S, T, [](float s, float t) { return 0.6f * s + 0.4f * t; });
    case 11: return white96 ? T : map3(lerp3(S, zip3(S, T, mul), p2), [&](float v) { return v * p1; });
    case 12:
    case 13:
    case 14: {
        const RGBTriple P = do_saturation(S, p1);
        const int saturated = mode - 12;  // 0 red, 1 green, 2 blue
        const float Sc[3] = {S.r, S.g, S.b}, Tc[3] = {T.r, T.g, T.b}, Pc[3] = {P.r, P.g, P.b};
        float out[3];
        for (int c = 0; c < 3; ++c)
            out[c] = lerpf(Sc[c], c == saturated ? Pc[c] * Tc[c] : 0.8f * Sc[c] * Tc[c], p2);
        return {out[0], out[1], out[2]};
    }
    case 15: {
        const float v = (mean3(S) * mean3(T) - 0.5f) * p1 + 0.5f;
        return {v, v, v};
    }
    case 16: return lerp3(S, blend_overlay(S, T), p1);
    case 17: return blend_overlay(T, S);
    case 18: return lerp3(S, blend_screen(S, T), p1);
    case 19: return lerp3(S, blend_soft_light(S, T), p1);
    case 20: return lerp3(S, blend_hard_light(S, T), p1);
    case 22: return lerp3(S, zip3(S, T, [&](float s, float t) { return s * (1 - in.A) + t * in.A; }), p1);
    case 23: return lerp3(S, blend_hard_mix(S, T), p1);
    case 24: return zip3(S, T, [](float s, float t) { return s + 1 - t / 2; });
    case 25: return lerp3(S, zip3(S, T, [](float s, float t) { return s > t ? s : t; }), p1);
    case 26: return lerp3(S, blend_overlay(do_saturation(T, 0.6f), S), p1);
    case 27: {
        RGBTriple C = map3(S, [](float s) { return (s - 0.5f) * 0.5f + 0.5f; });
        C.r *= float(252.0 / 255.0);
        C.b *= float(57.0 / 255.0);
        const float g = mean3(T) * 0.5f;
        return lerp3(C, blend_soft_light(C, {g, g, g}), p1);
    }
    case 28: {
        const RGBTriple C = map3(S, [](float s) { return (s - 0.5f) * 1.5f + 0.5f; });
        return lerp3(C, blend_overlay(C, T), p1);
    }
    }
    if (mode >= 29 && mode <= 41) {
        const RGBTriple C = map3(S, [&](float s) { return float(clampd((s - 0.5) * (double(p2) + 0.5) + 0.5)); });
        const RGBTriple X = lookOf(mode, C, S);
        return zip3(S, X, [&](float s, float x) { return s * (1 - p1) + float(clampd(x)) * p1; });
    }
    return S;
}

}  // namespace

TEST_F(ImageFilterTest, EveryBlendModeGivesItsFormulaOnEveryPixel)
{
    constexpr int W = 16, H = 8;
    writePNG("tex.png", W, H, texturePixel);
    const gfx::ImageRef photo = straightAlphaImage(W, H, blendPhotoPixel);
    // The texture as the effect holds it (premultiplied), read independently.
    const auto reference = ImageEditable::create(gfx::Image::fromFile(path("tex.png")), W, H);
    ASSERT_TRUE(reference);
    auto grey = [](int x, int y) {
        if (x < 0 || y < 0 || x >= W || y >= H)
            return 0.0f;
        const Rgba p = blendPhotoPixel(x, y);
        return float(p.r + p.g + p.b) * kByte / 3.0f;
    };

    for (int mode = -1; mode <= 43; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        const auto effect = makeFilter("tex.png", mode);
        // Values away from the defaults, so that a parameter mixed up shows.
        float p1 = 0, p2 = 0;
        if (PostProcessParameter* p = effect->param_1()) {
            p1 = p->min_value() + 0.7f * (p->max_value() - p->min_value());
            p->setValue(p1);
        }
        if (PostProcessParameter* p = effect->param_2()) {
            p2 = p->min_value() + 0.3f * (p->max_value() - p->min_value());
            p->setValue(p2);
        }
        const std::vector<uint8_t> out = fullRun(effect, photo);
        ASSERT_EQ(out.size(), size_t(W) * H * 4);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const Rgba s = blendPhotoPixel(x, y);
                BlendInput in{{s.r * kByte, s.g * kByte, s.b * kByte},
                              reference->get_pixel_x(x, y),
                              reference->get_alpha_x(x, y),
                              p1,
                              p2,
                              x,
                              y,
                              grey};
                const RGBTriple want = expectedBlend(mode, in);
                const Rgba got = rgbaAt(out, W, x, y);
                ASSERT_EQ(got.a, 255);
                ASSERT_EQ(got.r, store(want.r)) << x << "," << y;
                ASSERT_EQ(got.g, store(want.g)) << x << "," << y;
                ASSERT_EQ(got.b, store(want.b)) << x << "," << y;
            }
    }
}

TEST_F(ImageFilterTest, BlendModeEdgeRules)
{
    constexpr int W = 16, H = 8;
    const gfx::ImageRef photo = straightAlphaImage(W, H, blendPhotoPixel);
    auto photoS = [](int x, int y) {
        const Rgba p = blendPhotoPixel(x, y);
        return RGBTriple{p.r * kByte, p.g * kByte, p.b * kByte};
    };
    auto run = [&](int mode, const RgbaFn& texture) {
        writePNG("tex.png", W, H, texture);
        return fullRun(makeFilter("tex.png", mode), photo);
    };

    // Mode 24 never goes below one half, even on black with a white texture.
    {
        const auto out = run(24, [](int, int) { return Rgba{255, 255, 255}; });
        for (size_t i = 0; i < out.size(); i += 4)
            for (int c = 1; c < 4; ++c)
                ASSERT_GE(out[i + c], 127) << i;  // 0.5 stores as 127
        EXPECT_EQ(rgbaAt(out, W, 0, 0).r, store(0.0f + 1.0f - 1.0f / 2.0f));
    }
    // Modes 5 and 11 show the texture where all its channels exceed 0.96,
    // whatever the brightness; a channel at 0.96 or below does not.
    for (int mode : {5, 11}) {
        const auto out = run(mode, [](int x, int) { return x < 8 ? Rgba{250, 246, 252} : Rgba{250, 245, 252}; });
        const auto outBelow = run(mode, [](int x, int) { return x < 8 ? Rgba{250, 244, 252} : Rgba{250, 245, 252}; });
        for (int y = 0; y < H; ++y) {
            EXPECT_EQ(rgbaAt(out, W, 2, y).g, 246) << mode;
            EXPECT_EQ(rgbaAt(out, W, 12, y).g, 245) << mode;
            // 244 / 255 is below 0.96: the brightened photo instead.
            const Rgba below = rgbaAt(outBelow, W, 2, y);
            EXPECT_FALSE(below.r == 250 && below.g == 244 && below.b == 252) << mode << " " << y;
        }
    }
    // Mode 7 reads the grey 6 pixels away, up-left for a dark texture and
    // down-right for a light one; outside the image it is 0.
    {
        const auto dark = run(7, [](int, int) { return Rgba{100, 100, 100}; });
        const auto light = run(7, [](int, int) { return Rgba{200, 200, 200}; });
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool darkOutside = x < 6 || y < 6;
                const bool lightOutside = x >= W - 6 || y >= H - 6;
                if (darkOutside) {
                    ASSERT_EQ(rgbaAt(dark, W, x, y).r, 0) << x << "," << y;
                }
                if (lightOutside) {
                    ASSERT_EQ(rgbaAt(light, W, x, y).r, 0) << x << "," << y;
                }
            }
        // Inside: grey at (x + 6, y + 6) for the light texture, times 1.2 and T.
        const Rgba q = blendPhotoPixel(2 + 6, 1 + 6);
        const float g = float(q.r + q.g + q.b) * kByte / 3.0f * 1.2f;
        EXPECT_EQ(rgbaAt(light, W, 2, 1).r, store(g * (200 * kByte)));
        EXPECT_GT(rgbaAt(light, W, 2, 1).r, 0);
    }
    // Modes 0, 21 and 42 leave the photo as it is; 0 and 42 have no parameters.
    for (int mode : {0, 21, 42}) {
        const auto out = run(mode, texturePixel);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const Rgba s = blendPhotoPixel(x, y);
                const Rgba got = rgbaAt(out, W, x, y);
                ASSERT_TRUE(got.r == s.r && got.g == s.g && got.b == s.b) << mode << " " << x << "," << y;
            }
        PP_ImageFilter f(nullptr, "F", "tex.png", ImageFilterBlendMode(mode), 0, "C");
        EXPECT_EQ(f.param_1(), nullptr);
        EXPECT_EQ(f.param_2(), nullptr);
    }
    // Modes 29 to 41 at amount 1 and contrast 0.5 are clamp(X(S)) exactly
    // (the contrast factor is 1, so C = S); the texture plays no part.
    for (int mode = 29; mode <= 41; ++mode) {
        const auto out = run(mode, texturePixel);
        const auto outOtherTexture = run(mode, [](int, int) { return Rgba{1, 2, 3}; });
        EXPECT_EQ(out, outOtherTexture) << mode;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const RGBTriple S = photoS(x, y);
                const RGBTriple X = lookOf(mode, S, S);
                const Rgba got = rgbaAt(out, W, x, y);
                ASSERT_EQ(got.r, store(float(clampd(X.r)))) << mode << " " << x << "," << y;
                ASSERT_EQ(got.g, store(float(clampd(X.g)))) << mode << " " << x << "," << y;
                ASSERT_EQ(got.b, store(float(clampd(X.b)))) << mode << " " << x << "," << y;
            }
    }
}

// The banded run reads texels and the colour looks' channel steps from
// tables. On photos with every byte value in every channel, under textures
// of other sizes read directly and transposed, every mode must still give
// the column loop's bytes, with the parameters away from their defaults.
TEST_F(ImageFilterTest, BandsOnFourThreadsGiveTheColumnLoopsBytesInEveryMode)
{
    const engine_test::DefaultRunsOnExit restore;
    writePNG("wide.png", 37, 23, texturePixel);
    writePNG("tall.png", 19, 41, texturePixel);
    auto everyByte = [](int x, int y) {
        return Rgba{uint8_t(x + y), uint8_t(x * 7 + y * 31), uint8_t(255 - x + y * 13)};
    };
    const gfx::ImageRef photos[] = {straightAlphaImage(259, 7, everyByte),
                                    straightAlphaImage(7, 259, [&](int x, int y) { return everyByte(y, x); })};
    auto run = [&](const std::string& texture, int mode, const gfx::ImageRef& photo, bool serial) {
        PostProcess::setSerialReferenceRuns(serial);
        PostProcessWorkers::shared().setThreadCount(serial ? 1 : 4);
        const auto effect = makeFilter(texture, mode);
        if (PostProcessParameter* p = effect->param_1())
            p->setValue(p->min_value() + 0.7f * (p->max_value() - p->min_value()));
        if (PostProcessParameter* p = effect->param_2())
            p->setValue(p->min_value() + 0.3f * (p->max_value() - p->min_value()));
        return fullRun(effect, photo);
    };
    for (const std::string texture : {"wide.png", "tall.png"})
        for (const gfx::ImageRef& photo : photos)
            for (int mode = -1; mode <= 43; ++mode) {
                SCOPED_TRACE(texture + " on " + std::to_string(photo->pixelWidth()) + " wide, mode " +
                             std::to_string(mode));
                const std::vector<uint8_t> serial = run(texture, mode, photo, true);
                ASSERT_EQ(serial.size(), size_t(259) * 7 * 4);
                EXPECT_TRUE(run(texture, mode, photo, false) == serial) << "the pixels differ";
            }
    // A photo large enough that the bands read the blends that keep the
    // channels apart from a table of every byte pair.
    const gfx::ImageRef large =
        straightAlphaImage(1024, 512, [&](int x, int y) { return everyByte(x % 256, y + x / 256); });
    for (int mode = 1; mode <= 28; ++mode) {
        SCOPED_TRACE("1024 x 512, mode " + std::to_string(mode));
        EXPECT_TRUE(run("wide.png", mode, large, false) == run("wide.png", mode, large, true)) << "the pixels differ";
    }
}

// ---- the texture's life: once per preview stay, once per full run ------------------

TEST_F(ImageFilterTest, PreviewStayBuildsTheTextureOnceAndExitReleasesIt)
{
    constexpr int W = 16, H = 8;
    writePNG("tex.png", W, H, [](int, int) { return Rgba{90, 30, 60}; });
    const gfx::ImageRef photo = straightAlphaImage(W, H, blendPhotoPixel);
    const auto effect = makeFilter("tex.png", 6);

    effect->on_preview_entered();
    auto first = previewRun(effect, photo);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(rgbaAt(first, W, 4, 4).r, 90);
    // The file is gone, but the stay keeps what it built: the next preview
    // run (a slider step) still reads it.
    remove("tex.png");
    auto second = previewRun(effect, photo);
    EXPECT_EQ(second, first);
    EXPECT_EQ(log_.count("tex.png"), 0u);

    // Leaving the preview releases it; the full apply builds its own, finds
    // the texture missing and reads black.
    effect->on_preview_exit();
    const auto applied = fullRun(effect, photo);
    EXPECT_EQ(rgbaAt(applied, W, 4, 4).r, 0);
    EXPECT_EQ(log_.count("tex.png"), 1u);
    EXPECT_EQ(effect->texture(), nullptr);
}

TEST_F(ImageFilterTest, EveryFullRunBuildsAndReleasesItsOwnTexture)
{
    constexpr int W = 16, H = 8;
    writePNG("tex.png", W, H, [](int, int) { return Rgba{90, 30, 60}; });
    const gfx::ImageRef photo = straightAlphaImage(W, H, blendPhotoPixel);
    const auto effect = makeFilter("tex.png", 6);
    EXPECT_EQ(rgbaAt(fullRun(effect, photo), W, 1, 1).r, 90);
    writePNG("tex.png", W, H, [](int, int) { return Rgba{20, 30, 60}; });
    EXPECT_EQ(rgbaAt(fullRun(effect, photo), W, 1, 1).r, 20);
}

TEST_F(ImageFilterTest, PreviewStayRefitsTheTextureWhenTheImageChangesShape)
{
    writePNG("tex.png", 16, 8, [](int, int) { return Rgba{90, 30, 60}; });
    writePNG("tex_v.png", 8, 16, [](int, int) { return Rgba{10, 130, 60}; });
    const auto effect = makeFilter("tex.png", 6);
    effect->on_preview_entered();
    EXPECT_EQ(rgbaAt(previewRun(effect, straightAlphaImage(16, 8, blendPhotoPixel)), 16, 3, 3).r, 90);
    // The working image becomes portrait (a turn) while the preview stays
    // open: the texture built for the landscape image is not reused.
    PostProcess::global_clean();
    EXPECT_EQ(rgbaAt(previewRun(effect, straightAlphaImage(8, 16, blendPhotoPixel)), 8, 3, 3).r, 10);
    effect->on_preview_exit();
}

// ---- the preview hold itself ----------------------------------------------------------

TEST(PostProcessPreviewHold, HoldsWithinAPreviewStayAndReleasesOutsideIt)
{
    struct Thing {
        int id;
    };
    fnd::RecursiveLock lock;
    PostProcessPreviewHold<Thing> hold(lock);
    int made = 0;
    auto make = [&made] { return std::make_unique<Thing>(Thing{++made}); };

    // Outside a stay: each run makes its own and releases it at its end.
    EXPECT_EQ(hold.acquire(4, 3, make)->id, 1);
    hold.runEnded();
    EXPECT_FALSE(hold.isHeld());
    EXPECT_EQ(hold.acquire(4, 3, make)->id, 2);
    hold.runEnded();

    // Within a stay: made once, kept across runs.
    hold.enterPreview();
    EXPECT_EQ(hold.acquire(4, 3, make)->id, 3);
    hold.runEnded();
    EXPECT_EQ(hold.acquire(4, 3, make)->id, 3);
    hold.runEnded();
    EXPECT_TRUE(hold.isHeld());
    // Another size: remade.
    EXPECT_EQ(hold.acquire(3, 4, make)->id, 4);
    hold.runEnded();
    // A maker's null result counts as made (a missing resource is tried once).
    hold.exitPreview();
    EXPECT_FALSE(hold.isHeld());
    EXPECT_EQ(hold.get(), nullptr);
    hold.enterPreview();
    int nullMakes = 0;
    auto none = [&nullMakes] {
        ++nullMakes;
        return std::unique_ptr<Thing>();
    };
    EXPECT_EQ(hold.acquire(4, 3, none), nullptr);
    EXPECT_EQ(hold.acquire(4, 3, none), nullptr);
    EXPECT_EQ(nullMakes, 1);
    hold.exitPreview();
    EXPECT_FALSE(hold.inPreview());
}
