#include "PostProcess/PostProcesses/PP_ImageFilter.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/Additional/BundleImageCache.h"
#include "PostProcess/BlendKernels.h"
#include "PostProcess/ClampToUnit.h"
#include "PostProcess/ColorKernels.h"

#include "foundation/Bundle.h"
#include "foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

inline RGBTriple lerp(const RGBTriple& a, const RGBTriple& b, float t)
{
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t)};
}

inline float mean(const RGBTriple& c) { return (c.r + c.g + c.b) / 3.0f; }

// Four zero bytes: black, with no alpha.
constexpr uint8_t kZeroPixel[4] = {0, 0, 0, 0};

// (R + G + B) / 255 / 3 of the current image's bytes at (x, y); 0 outside.
inline float greyAt(int x, int y)
{
    if (!gp_data || x < 0 || y < 0 || x >= g_width || y >= g_height)
        return 0.0f;
    const uint8_t* p = PostProcessPixelAddress(x, y);
    return float(p[1] + p[2] + p[3]) * kPostProcessByteScale / 3.0f;
}

// ---- the colour looks of modes 29 to 41, in double ------------------------------

struct D3 {
    double r, g, b;
};

inline double sq(double v) { return v * v; }
inline double bell3(double v) { return (1 - sq(v - 1)) * std::exp(-3 * sq(v - 1)); }
inline double bell1(double v) { return (1 - sq(v - 1)) * std::exp(-sq(v - 1)); }
// An S-curve from 0 to 1.
inline double scurve(double v) { return 0.5 + 0.5 * std::cos(kPi * v - kPi); }

inline double luma(const D3& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// The luma curve with weight k through YCbCr, s being scurve(luma(c)); each
// channel clamped.
inline D3 lumaCurve(const D3& c, double k, double s)
{
    const double Y = luma(c);
    const double Cb = -0.1687 * c.r - 0.3313 * c.g + 0.5 * c.b;
    const double Cr = 0.5 * c.r - 0.4187 * c.g - 0.0813 * c.b;
    const double Yp = s + k * (Y - s);
    return {clamp_to_unit(Yp + 1.402 * Cr), clamp_to_unit(Yp - 0.34414 * Cb - 0.71414 * Cr),
            clamp_to_unit(Yp + 1.772 * Cb)};
}

inline D3 washed(const D3& c)
{
    const double m = (c.r + c.g + c.b) / 3;
    return {0.75 * m + 0.25 * c.r, 0.75 * m + 0.25 * c.g, 0.75 * m + 0.25 * c.b};
}

// The looks that end in the luma curve, its weight in each, and what each
// hands it from the first step's channels p.
constexpr bool endsInLumaCurve(int bm) { return (bm >= 29 && bm <= 31) || (bm >= 35 && bm <= 37); }
constexpr double lumaCurveWeight(int bm) { return bm <= 31 ? 0.5 : 0.1; }

inline D3 lumaCurveInput(int bm, const D3& p)
{
    switch (bm) {
    case 35: {
        const D3 w = washed(p);
        return {bell1(w.r), bell1(w.g), 0.35 * w.b + 0.39};
    }
    case 36: {
        const D3 w = washed(p);
        return {0.5 * w.r + 0.25, 0.9 * w.g, sq(w.b)};
    }
    case 37: {
        const double m = (p.r + p.g + p.b) / 3;
        return {0.7 * m + 0.3 * p.r, 0.7 * m + 0.3 * p.g, 0.7 * m + 0.3 * p.b};
    }
    default: return p;
    }
}

inline RGBTriple toTriple(const D3& c) { return {float(c.r), float(c.g), float(c.b)}; }

// The cross-process matrix of modes 38 and 39.
inline RGBTriple crossMatrix(const D3& c)
{
    return {float(clamp_to_unit(0.52 * c.r + 1.24 * c.g - 0.76 * c.b)),
            float(clamp_to_unit(-0.52 * c.r + 1.46 * c.g + 0.02 * c.b)),
            float(clamp_to_unit(-1.52 * c.r + 1.4 * c.g - 0.64 * c.b))};
}

// The parameters of the colour looks, modes 29 to 41.
constexpr PostProcessParameterTable kLook{{"Amount", 0.1f, 1.0f, 1.0f}, {"Contrast", 0.0f, 1.0f, 0.5f}};

// The parameters by blend mode; modes outside 0..41 have none.
constexpr std::array<PostProcessParameterTable, 42> kBlendModeParameters{{
    {},                                                                // 0
    {{"Amount", 0.1f, 2.0f, 1.0f}},                                    // 1
    {{"Amount", 0.5f, 1.5f, 1.0f}},                                    // 2
    {},                                                                // 3
    {{"Brightness", 1.0f, 3.0f, 1.2f}, {"Amount", 1.0f, 2.0f, 1.0f}},  // 4
    {{"Brightness", 1.0f, 3.0f, 1.3f}},                                // 5
    {},                                                                // 6
    {{"Brightness", 1.0f, 3.0f, 1.2f}},                                // 7
    {},                                                                // 8
    {},                                                                // 9
    {},                                                                // 10
    {{"Brightness", 1.0f, 3.0f, 1.3f}, {"Amount", 0.4f, 1.6f, 1.0f}},  // 11
    {{"Saturation", 2.0f, 5.0f, 3.0f}, {"Amount", 0.4f, 1.6f, 1.0f}},  // 12
    {{"Saturation", 2.0f, 5.0f, 3.0f}, {"Amount", 0.4f, 1.6f, 1.0f}},  // 13
    {{"Saturation", 2.0f, 5.0f, 3.0f}, {"Amount", 0.4f, 1.6f, 1.0f}},  // 14
    {{"Contrast", 0.7f, 1.5f, 1.0f}},                                  // 15
    {{"Amount", 0.1f, 2.0f, 1.0f}},                                    // 16
    {},                                                                // 17
    {{"Amount", 0.1f, 2.0f, 1.0f}},                                    // 18
    {{"Amount", 0.1f, 2.0f, 1.0f}},                                    // 19
    {{"Amount", 0.1f, 2.0f, 1.0f}},                                    // 20
    {},                                                                // 21
    {{"Amount", 0.2f, 1.0f, 1.0f}},                                    // 22
    {{"Amount", 0.1f, 1.0f, 1.0f}},                                    // 23
    {},                                                                // 24
    {{"Amount", 0.4f, 1.0f, 1.0f}},                                    // 25
    {{"Amount", 0.1f, 2.0f, 1.0f}},                                    // 26
    {{"Amount", 0.1f, 2.0f, 1.0f}},                                    // 27
    {{"Amount", 0.1f, 2.0f, 1.0f}},                                    // 28
    kLook,
    kLook,
    kLook,
    kLook,
    kLook,
    kLook,
    kLook,
    kLook,
    kLook,
    kLook,
    kLook,
    kLook,
    kLook,  // 29 to 41
}};

inline bool allAbove(const RGBTriple& c, float limit) { return c.r > limit && c.g > limit && c.b > limit; }

// The bundle file by name and type, and its picture; a null picture when the
// file is missing or does not decode.
struct BundlePicture {
    std::string path;
    gfx::ImageRef image;
};
BundlePicture bundlePicture(const std::string& base, const std::string& type)
{
    std::optional<std::string> path = fnd::Bundle::main().pathForResource(base, type);
    if (!path)
        return {};
    gfx::ImageRef image = bundle_image_cache::file(*path);
    return {std::move(*path), std::move(image)};
}

}  // namespace

PP_ImageFilter::PP_ImageFilter(PostProcessOwner* owner, std::string name, std::string image_name,
                               ImageFilterBlendMode blend_mode, int index, std::string categorie)
    : PostProcess(owner, index), m_name(std::move(name)), m_img_name(std::move(image_name)),
      m_categorie(std::move(categorie)), m_bm(int(blend_mode)), m_texture(lock())
{
}

PP_ImageFilter::~PP_ImageFilter() = default;

PostProcessParameterTable PP_ImageFilter::parameter_table() const
{
    return variantParameterTable(kBlendModeParameters, m_bm);
}

void PP_ImageFilter::on_preview_entered()
{
    PostProcess::on_preview_entered();
    m_texture.enterPreview();
}

void PP_ImageFilter::on_preview_exit()
{
    PostProcess::on_preview_exit();
    m_texture.exitPreview();
}

std::shared_ptr<const ImageEditable> PP_ImageFilter::loadTexture() const
{
    const int W = m_width;
    const int H = m_height;
    const size_t dot = m_img_name.find('.');
    const std::string base = m_img_name.substr(0, dot);
    const std::string type = dot == std::string::npos ? std::string() : m_img_name.substr(dot + 1);

    // A portrait photo prefers the texture's own portrait variant, used as it is.
    if (W < H) {
        if (const BundlePicture portrait = bundlePicture(base + "_v", type); portrait.image)
            return bundle_image_cache::editable(portrait.path, W, H);
    }

    const BundlePicture picture = bundlePicture(base, type);
    const gfx::ImageRef& image = picture.image;
    if (!image) {
        // Read as black: the photo shows through the modes that lighten and
        // goes dark in those that multiply, but never shows stray memory.
        fnd::log("PP_ImageFilter: texture \"" + m_img_name + "\" of \"" + m_name + "\" is missing or unreadable");
        return nullptr;
    }
    const float tw = image->size().width;
    const float th = image->size().height;
    if ((W > H && tw > th) || std::trunc(tw) == std::trunc(th))
        return bundle_image_cache::editable(picture.path, W, H);
    return bundle_image_cache::editable(picture.path, H, W);
}

void PP_ImageFilter::prepare_for_process()
{
    m_filter = m_texture.acquire(m_width, m_height, [this] { return loadTexture(); });
    m_transposed = m_filter && isTransposedRead(m_width, m_height, int(m_filter->width()), int(m_filter->height()));
    PostProcessParameter* p1 = param_1();
    PostProcessParameter* p2 = param_2();
    m_float_param1 = p1 ? p1->value() : 0.0f;
    m_float_param2 = p2 ? p2->value() : 0.0f;
    prepareSpanTables();
}

void PP_ImageFilter::process_ended()
{
    m_filter = nullptr;
    m_transposed = false;
    m_texels.clear();
    m_pair_blend.clear();
    m_pair_blend.shrink_to_fit();
    m_texture.runEnded();
}

RGBTriple PP_ImageFilter::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple po = PostProcessReadPixel(x, y);
    RGBTriple T{};
    float A = 0.0f;
    if (m_filter) {
        if (m_transposed) {
            T = m_filter->get_pixel_relative_x(y, x, m_height, m_width);
            if (m_bm == 22)
                A = m_filter->get_alpha_relative_x(y, x, m_height, m_width);
        } else {
            T = m_filter->get_pixel_relative_x(x, y, m_width, m_height);
            if (m_bm == 22)
                A = m_filter->get_alpha_relative_x(x, y, m_width, m_height);
        }
    }
    return blend(m_bm, po, T, A, m_float_param1, m_float_param2, x, y);
}

namespace {

// The colour looks of modes 29 to 41 in two steps: first what a look does to
// each channel on its own, then what mixes the channels. The span reads the
// first step from tables by byte; both ways compute the same doubles.

// The first step for one channel (0 red, 1 green, 2 blue) of the contrasted
// colour; looks that mix the channels from the start pass it through.
double lookChannel(int bm, int channel, double v)
{
    switch (bm) {
    case 29: return channel == 0 ? 1.1 * bell3(v) + 0.1 : channel == 1 ? bell1(v) + 0.1 : 0.7 * v + 0.15;
    case 30: return channel == 0 ? bell1(v) + 0.1 : channel == 1 ? 1.1 * bell3(v) + 0.1 : 0.7 * v + 0.15;
    case 31:
        return channel == 0 ? 0.7 * std::cos(kPi * (0.64 * v - 0.64)) + 0.4
            : channel == 1  ? 0.85 * v + 0.1
                            : sq(v) / 1.5;
    case 32:
        if (channel == 0)
            return 1.1 * std::pow(clamp_to_unit(v * (215.0 / 192.0) + 40.0 / 255.0), 0.7);
        return channel == 1 ? 1.1 * std::pow(std::pow(v, 0.8), 0.7) : 1.1 * std::pow(v, 0.7);
    case 33:
        return channel == 0 ? 1.1 * std::pow(v, 0.8)
            : channel == 1  ? 1.1 * clamp_to_unit(1 + 1.7 * std::log10(v))
                            : 1.1 * clamp_to_unit(v * (210.0 / 255.0));
    case 34: {
        const double v0 =
            channel == 1 ? clamp_to_unit(v * (255.0 / 219.0)) : clamp_to_unit((v - 33.0 / 255.0) * (255.0 / 222.0));
        return 1.1 * (v0 + scurve(v0)) / 2;
    }
    case 37:
        return channel == 0 ? clamp_to_unit(bell1(v) + 0.1)
            : channel == 1  ? clamp_to_unit(1.1 * bell3(v) + 0.1)
                            : clamp_to_unit(0.7 * v + 0.15);
    default: return v;
    }
}

// The second step: the look from the first step's channels p, the
// contrasted colour Cf and the photo colour S.
inline RGBTriple lookMix(int bm, const D3& p, const RGBTriple& Cf, const RGBTriple& S)
{
    const D3 c{Cf.r, Cf.g, Cf.b};
    switch (bm) {
    case 29:
    case 30:
    case 31:
    case 35:
    case 36:
    case 37: {
        const D3 in = lumaCurveInput(bm, p);
        return toTriple(lumaCurve(in, lumaCurveWeight(bm), scurve(luma(in))));
    }
    case 32:
    case 33:
    case 34: return toTriple(p);
    case 38: return blend_overlay(Cf, crossMatrix(c));
    case 39: return blend_overlay(crossMatrix(c), Cf);
    case 40: {
        const HSLValue hsl = RGBToHSL(S.r, S.g, S.b);
        const RGBTriple K = HSLToRGB(0.0861111f, 0.73f, hsl.l);
        const RGBTriple o = blend_overlay(Cf, K);
        return toTriple({0.81 * o.r + 0.19 * c.r, 0.81 * o.g + 0.19 * c.g, 0.81 * o.b + 0.19 * c.b});
    }
    case 41: {
        const float L = float(clamp_to_unit(0.49 * c.r + 0.38 * c.g - 0.19 * c.b));
        const RGBTriple o = blend_overlay({L, L, L}, Cf);
        return toTriple({(o.r + c.r) / 2, (o.g + c.g) / 2, (o.b + c.b) / 2});
    }
    default: return Cf;
    }
}

inline RGBTriple colourLook(int bm, const RGBTriple& Cf, const RGBTriple& S)
{
    return lookMix(bm, {lookChannel(bm, 0, Cf.r), lookChannel(bm, 1, Cf.g), lookChannel(bm, 2, Cf.b)}, Cf, S);
}

// The contrast the looks start with, from the second parameter; in double,
// so that the default contrast (factor 1) gives C = S exactly.
inline double lookContrastFactor(float p2) { return double(p2) + 0.5; }
inline float lookContrast(float s, double f) { return float(clamp_to_unit((s - 0.5) * f + 0.5)); }

// Whether mode bm reads the texture colour (and 22 its alpha).
constexpr bool readsTexture(int bm) { return bm >= 1 && bm <= 28 && bm != 21; }
constexpr bool isColourLook(int bm) { return bm >= 29 && bm <= 41; }

// Whether every channel of mode bm's blend is one function of that
// channel's photo and texture values alone, the same for red, green and blue.
constexpr bool blendsChannelsApart(int bm)
{
    switch (bm) {
    case 1:
    case 2:
    case 3:
    case 8:
    case 10:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 23:
    case 24:
    case 25:
    case 28: return true;
    default: return false;
    }
}

// From this many pixels on, a run of such a mode reads its blend from a
// table of all 65536 byte pairs; for fewer, making the table costs more
// than it saves.
constexpr size_t kPairBlendMinimumPixels = size_t(8) * 65536;

// What blend() returns, inlined into the spans of every mode.
[[gnu::always_inline]] inline RGBTriple blendPixel(int bm, const RGBTriple& S, const RGBTriple& T, float A, float p1,
                                                   float p2, int x, int y)
{
    switch (bm) {
    case 1: return lerp(S, {1.1f * S.r * T.r, 1.1f * S.g * T.g, 1.1f * S.b * T.b}, p1);
    case 2: return lerp(S, {0.9f * S.r * T.r, 0.9f * S.g * T.g, 0.9f * S.b * T.b}, p1);
    case 3: return {1.6f * S.r * (T.r + 0.04f), 1.6f * S.g * (T.g + 0.04f), 1.6f * S.b * (T.b + 0.04f)};
    case 4: {
        const float P = greyAt(x, y) * p1;
        return {lerp(P, P * T.r, p2), lerp(P, P * T.g, p2), lerp(P, P * T.b, p2)};
    }
    case 5:
        if (allAbove(T, 0.96f))
            return T;
        return {S.r * T.r * p1, S.g * T.g * p1, S.b * T.b * p1};
    case 6: return allAbove(T, 0.9f) ? S : T;
    case 7: {
        const int d = mean(T) > 0.5f ? 6 : -6;
        const float g = greyAt(x + d, y + d) * p1;
        return {g * T.r, g * T.g, g * T.b};
    }
    case 8: return {std::max(S.r - T.r, 0.0f), std::max(S.g - T.g, 0.0f), std::max(S.b - T.b, 0.0f)};
    case 9: {
        const float k = 1.0f - T.r;
        return {S.r * k + T.r * T.r, S.g * k + T.g * T.r, S.b * k + T.b * T.r};
    }
    case 10: return {0.6f * S.r + 0.4f * T.r, 0.6f * S.g + 0.4f * T.g, 0.6f * S.b + 0.4f * T.b};
    case 11: {
        if (allAbove(T, 0.96f))
            return T;
        const RGBTriple m = lerp(S, {S.r * T.r, S.g * T.g, S.b * T.b}, p2);
        return {m.r * p1, m.g * p1, m.b * p1};
    }
    case 12: {
        const RGBTriple P = do_saturation(S, p1);
        return {lerp(S.r, P.r * T.r, p2), lerp(S.g, 0.8f * S.g * T.g, p2), lerp(S.b, 0.8f * S.b * T.b, p2)};
    }
    case 13: {
        const RGBTriple P = do_saturation(S, p1);
        return {lerp(S.r, 0.8f * S.r * T.r, p2), lerp(S.g, P.g * T.g, p2), lerp(S.b, 0.8f * S.b * T.b, p2)};
    }
    case 14: {
        const RGBTriple P = do_saturation(S, p1);
        return {lerp(S.r, 0.8f * S.r * T.r, p2), lerp(S.g, 0.8f * S.g * T.g, p2), lerp(S.b, P.b * T.b, p2)};
    }
    case 15: {
        const float m = mean(S) * mean(T);
        const float v = (m - 0.5f) * p1 + 0.5f;
        return {v, v, v};
    }
    case 16: return lerp(S, blend_overlay(S, T), p1);
    case 17: return blend_overlay(T, S);
    case 18: return lerp(S, blend_screen(S, T), p1);
    case 19: return lerp(S, blend_soft_light(S, T), p1);
    case 20: return lerp(S, blend_hard_light(S, T), p1);
    case 22: {
        const float k = 1.0f - A;
        return lerp(S, {S.r * k + T.r * A, S.g * k + T.g * A, S.b * k + T.b * A}, p1);
    }
    case 23: return lerp(S, blend_hard_mix(S, T), p1);
    case 24: return {S.r + 1.0f - T.r / 2.0f, S.g + 1.0f - T.g / 2.0f, S.b + 1.0f - T.b / 2.0f};
    case 25: return lerp(S, {std::max(S.r, T.r), std::max(S.g, T.g), std::max(S.b, T.b)}, p1);
    case 26: return lerp(S, blend_overlay(do_saturation(T, 0.6f), S), p1);
    case 27: {
        RGBTriple C{(S.r - 0.5f) * 0.5f + 0.5f, (S.g - 0.5f) * 0.5f + 0.5f, (S.b - 0.5f) * 0.5f + 0.5f};
        C.r = C.r * float(252.0 / 255.0);
        C.b = C.b * float(57.0 / 255.0);
        const float g = mean(T) * 0.5f;
        return lerp(C, blend_soft_light(C, {g, g, g}), p1);
    }
    case 28: {
        const RGBTriple C{(S.r - 0.5f) * 1.5f + 0.5f, (S.g - 0.5f) * 1.5f + 0.5f, (S.b - 0.5f) * 1.5f + 0.5f};
        return lerp(C, blend_overlay(C, T), p1);
    }
    default: break;
    }
    if (isColourLook(bm)) {
        const double f = lookContrastFactor(p2);
        const RGBTriple C{lookContrast(S.r, f), lookContrast(S.g, f), lookContrast(S.b, f)};
        const RGBTriple X = colourLook(bm, C, S);
        const float keep = 1.0f - p1;
        return {S.r * keep + clamp_to_unit(X.r) * p1, S.g * keep + clamp_to_unit(X.g) * p1,
                S.b * keep + clamp_to_unit(X.b) * p1};
    }
    // 0, 21 and every mode without a rule: the photo as it is.
    return S;
}

}  // namespace

RGBTriple PP_ImageFilter::blend(int bm, const RGBTriple& S, const RGBTriple& T, float A, float p1, float p2, int x,
                                int y)
{
    return blendPixel(bm, S, T, A, p1, p2, x, y);
}

RGBTriple PP_ImageFilter::colorLook(int bm, const RGBTriple& Cf, const RGBTriple& S) { return colourLook(bm, Cf, S); }

void PP_ImageFilter::prepareSpanTables()
{
    m_texels.clear();
    if (readsTexture(m_bm))
        m_texels.build(m_filter, m_width, m_height, m_transposed);
    m_pair_blend.clear();
    const size_t pixels = m_preview_mode ? size_t(preview_w) * size_t(preview_h) : size_t(m_width) * size_t(m_height);
    if (blendsChannelsApart(m_bm) && pixels >= kPairBlendMinimumPixels) {
        m_pair_blend.resize(size_t(256) * 256);
        for (int s = 0; s < 256; ++s) {
            const float v = s * kPostProcessByteScale;
            for (int t = 0; t < 256; ++t) {
                const uint8_t texel[4] = {uint8_t(t), uint8_t(t), uint8_t(t), 255};
                m_pair_blend[size_t(s) * 256 + size_t(t)] =
                    blendPixel(m_bm, {v, v, v}, RelativeTexelIndex::colour(texel), 0.0f, m_float_param1, m_float_param2,
                               0, 0)
                        .r;
            }
        }
    }
    if (!isColourLook(m_bm))
        return;
    const double f = lookContrastFactor(m_float_param2);
    const float keep = 1.0f - m_float_param1;
    for (int b = 0; b < 256; ++b) {
        const float s = b * kPostProcessByteScale;
        const float c = lookContrast(s, f);
        m_look_contrasted[size_t(b)] = c;
        for (int channel = 0; channel < 3; ++channel)
            m_look_channels[size_t(channel)][size_t(b)] = lookChannel(m_bm, channel, c);
        m_look_kept[size_t(b)] = s * keep;
    }
}

template <int BM>
void PP_ImageFilter::blendSpan(int x, int y, int count, RGBTriple* out) const
{
    const float p1 = m_float_param1;
    const float p2 = m_float_param2;
    const int step = step_x;
    if constexpr (isColourLook(BM)) {
        const auto firstStep = [this](const uint8_t* p) {
            return D3{m_look_channels[0][p[1]], m_look_channels[1][p[2]], m_look_channels[2][p[3]]};
        };
        const auto kept = [this, p1](const uint8_t* p, const RGBTriple& X) {
            return RGBTriple{m_look_kept[p[1]] + clamp_to_unit(X.r) * p1, m_look_kept[p[2]] + clamp_to_unit(X.g) * p1,
                             m_look_kept[p[3]] + clamp_to_unit(X.b) * p1};
        };
        if constexpr (endsInLumaCurve(BM)) {
            // The S-curve's cosine is a call into the maths library, and a
            // call may clobber every vector register: made one after another
            // over a stretch of the span, no pixel's values wait across a
            // call and the calls overlap.
            constexpr int kStretch = 64;
            const uint8_t* px[kStretch];
            D3 in[kStretch];
            double curve[kStretch];
            for (int done = 0; done < count; done += kStretch) {
                const int n = std::min(kStretch, count - done);
                for (int i = 0; i < n; ++i, x += step) {
                    px[i] = PostProcessPixelBytesOrZero(x, y);
                    in[i] = lumaCurveInput(BM, firstStep(px[i]));
                }
                for (int i = 0; i < n; ++i)
                    curve[i] = scurve(luma(in[i]));
                for (int i = 0; i < n; ++i)
                    out[done + i] = kept(px[i], toTriple(lumaCurve(in[i], lumaCurveWeight(BM), curve[i])));
            }
        } else {
            for (int i = 0; i < count; ++i, x += step) {
                const uint8_t* p = PostProcessPixelBytesOrZero(x, y);
                const RGBTriple S{p[1] * kPostProcessByteScale, p[2] * kPostProcessByteScale,
                                  p[3] * kPostProcessByteScale};
                const RGBTriple C{m_look_contrasted[p[1]], m_look_contrasted[p[2]], m_look_contrasted[p[3]]};
                out[i] = kept(p, lookMix(BM, firstStep(p), C, S));
            }
        }
    } else if constexpr (readsTexture(BM)) {
        const std::ptrdiff_t row = m_texels.rowOffset(y);
        if (blendsChannelsApart(BM) && !m_pair_blend.empty()) {
            const float* pair = m_pair_blend.data();
            for (int i = 0; i < count; ++i, x += step) {
                const uint8_t* p = PostProcessPixelBytesOrZero(x, y);
                const uint8_t* t = m_texels.texel(row, x);
                // No texel reads as black, as a zero byte does.
                if (!t)
                    t = kZeroPixel;
                out[i] = {pair[p[1] * 256 + t[0]], pair[p[2] * 256 + t[1]], pair[p[3] * 256 + t[2]]};
            }
            return;
        }
        for (int i = 0; i < count; ++i, x += step) {
            const uint8_t* t = m_texels.texel(row, x);
            const float A = BM == 22 ? RelativeTexelIndex::alpha(t) : 0.0f;
            out[i] = blendPixel(BM, PostProcessReadPixel(x, y), RelativeTexelIndex::colour(t), A, p1, p2, x, y);
        }
    } else {
        for (int i = 0; i < count; ++i, x += step)
            out[i] = blendPixel(BM, PostProcessReadPixel(x, y), {}, 0.0f, p1, p2, x, y);
    }
}

void PP_ImageFilter::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    using Span = void (PP_ImageFilter::*)(int, int, int, RGBTriple*) const;
    static constexpr std::array<Span, 42> kSpans = []<size_t... M>(std::index_sequence<M...>)
    {
        return std::array<Span, 42>{&PP_ImageFilter::blendSpan<int(M)>...};
    }
    (std::make_index_sequence<42>());
    // Modes without a rule leave the photo, as mode 0 does.
    const int bm = m_bm >= 1 && m_bm <= 41 ? m_bm : 0;
    (this->*kSpans[size_t(bm)])(x, y, count, out);
}
