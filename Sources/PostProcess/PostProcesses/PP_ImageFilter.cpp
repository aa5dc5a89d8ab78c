#include "PostProcess/PostProcesses/PP_ImageFilter.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/BlendKernels.h"
#include "PostProcess/ColorKernels.h"
#include "PostProcess/Additional/BundleImageCache.h"

#include "foundation/Bundle.h"
#include "foundation/Log.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

inline RGBTriple lerp(const RGBTriple& a, const RGBTriple& b, float t)
{
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t)};
}

inline float mean(const RGBTriple& c) { return (c.r + c.g + c.b) / 3.0f; }

// Clamped to 0..1; NaN lands on 0.
inline float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }
inline double clamp01(double v) { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; }

// The photo colour at (x, y) of the current image; black outside it.
inline RGBTriple photoAt(int x, int y)
{
    if (!gp_data || x < 0 || y < 0 || x >= g_width || y >= g_height)
        return {};
    const uint8_t* p = gp_data + (size_t(y) * size_t(g_width) + size_t(x)) * 4u;
    return {p[1] * kPostProcessByteScale, p[2] * kPostProcessByteScale, p[3] * kPostProcessByteScale};
}

// (R + G + B) / 255 / 3 of the current image's bytes at (x, y); 0 outside.
inline float greyAt(int x, int y)
{
    if (!gp_data || x < 0 || y < 0 || x >= g_width || y >= g_height)
        return 0.0f;
    const uint8_t* p = gp_data + (size_t(y) * size_t(g_width) + size_t(x)) * 4u;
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

// The luma curve with weight k through YCbCr; each channel clamped.
inline D3 lumaCurve(const D3& c, double k)
{
    const double Y = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    const double Cb = -0.1687 * c.r - 0.3313 * c.g + 0.5 * c.b;
    const double Cr = 0.5 * c.r - 0.4187 * c.g - 0.0813 * c.b;
    const double s = scurve(Y);
    const double Yp = s + k * (Y - s);
    return {clamp01(Yp + 1.402 * Cr), clamp01(Yp - 0.34414 * Cb - 0.71414 * Cr), clamp01(Yp + 1.772 * Cb)};
}

inline D3 washed(const D3& c)
{
    const double m = (c.r + c.g + c.b) / 3;
    return {0.75 * m + 0.25 * c.r, 0.75 * m + 0.25 * c.g, 0.75 * m + 0.25 * c.b};
}

inline RGBTriple toTriple(const D3& c) { return {float(c.r), float(c.g), float(c.b)}; }

// The cross-process matrix of modes 38 and 39.
inline RGBTriple crossMatrix(const D3& c)
{
    return {float(clamp01(0.52 * c.r + 1.24 * c.g - 0.76 * c.b)),
            float(clamp01(-0.52 * c.r + 1.46 * c.g + 0.02 * c.b)),
            float(clamp01(-1.52 * c.r + 1.4 * c.g - 0.64 * c.b))};
}

// The parameter table: name, minimum, maximum, default by blend mode.
struct ParamSpec {
    const char* name;
    float min, max, def;
};

bool firstParam(int bm, ParamSpec& out)
{
    switch (bm) {
    case 1: case 16: case 18: case 19: case 20: case 26: case 27: case 28:
        out = {"Amount", 0.1f, 2.0f, 1.0f};
        return true;
    case 2:
        out = {"Amount", 0.5f, 1.5f, 1.0f};
        return true;
    case 4: case 7:
        out = {"Brightness", 1.0f, 3.0f, 1.2f};
        return true;
    case 5: case 11:
        out = {"Brightness", 1.0f, 3.0f, 1.3f};
        return true;
    case 12: case 13: case 14:
        out = {"Saturation", 2.0f, 5.0f, 3.0f};
        return true;
    case 15:
        out = {"Contrast", 0.7f, 1.5f, 1.0f};
        return true;
    case 22:
        out = {"Amount", 0.2f, 1.0f, 1.0f};
        return true;
    case 23:
        out = {"Amount", 0.1f, 1.0f, 1.0f};
        return true;
    case 25:
        out = {"Amount", 0.4f, 1.0f, 1.0f};
        return true;
    default:
        if (bm >= 29 && bm <= 41) {
            out = {"Amount", 0.1f, 1.0f, 1.0f};
            return true;
        }
        return false;
    }
}

bool secondParam(int bm, ParamSpec& out)
{
    switch (bm) {
    case 4:
        out = {"Amount", 1.0f, 2.0f, 1.0f};
        return true;
    case 11: case 12: case 13: case 14:
        out = {"Amount", 0.4f, 1.6f, 1.0f};
        return true;
    default:
        if (bm >= 29 && bm <= 41) {
            out = {"Contrast", 0.0f, 1.0f, 0.5f};
            return true;
        }
        return false;
    }
}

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

PP_ImageFilter::PP_ImageFilter(PostProcessOwner* owner, std::string name, std::string image_name, int blend_mode,
                               int index, std::string categorie)
    : PostProcess(owner, index), m_name(std::move(name)), m_img_name(std::move(image_name)),
      m_categorie(std::move(categorie)), m_bm(blend_mode), m_texture(lock())
{
}

PP_ImageFilter::~PP_ImageFilter() = default;

PostProcessParameter* PP_ImageFilter::param_1()
{
    if (!m_param_1) {
        ParamSpec p;
        if (!firstParam(m_bm, p))
            return nullptr;
        m_param_1 = std::make_unique<PostProcessParameter>(p.name, p.min, p.max, p.def);
    }
    return m_param_1.get();
}

PostProcessParameter* PP_ImageFilter::param_2()
{
    if (!m_param_2) {
        ParamSpec p;
        if (!secondParam(m_bm, p))
            return nullptr;
        m_param_2 = std::make_unique<PostProcessParameter>(p.name, p.min, p.max, p.def);
    }
    return m_param_2.get();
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
}

void PP_ImageFilter::process_ended()
{
    m_filter = nullptr;
    m_transposed = false;
    m_texture.runEnded();
}

RGBTriple PP_ImageFilter::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple po = photoAt(x, y);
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

RGBTriple PP_ImageFilter::blend(int bm, const RGBTriple& S, const RGBTriple& T, float A, float p1, float p2, int x,
                                int y)
{
    switch (bm) {
    case 1:
        return lerp(S, {1.1f * S.r * T.r, 1.1f * S.g * T.g, 1.1f * S.b * T.b}, p1);
    case 2:
        return lerp(S, {0.9f * S.r * T.r, 0.9f * S.g * T.g, 0.9f * S.b * T.b}, p1);
    case 3:
        return {1.6f * S.r * (T.r + 0.04f), 1.6f * S.g * (T.g + 0.04f), 1.6f * S.b * (T.b + 0.04f)};
    case 4: {
        const float P = greyAt(x, y) * p1;
        return {lerp(P, P * T.r, p2), lerp(P, P * T.g, p2), lerp(P, P * T.b, p2)};
    }
    case 5:
        if (allAbove(T, 0.96f))
            return T;
        return {S.r * T.r * p1, S.g * T.g * p1, S.b * T.b * p1};
    case 6:
        return allAbove(T, 0.9f) ? S : T;
    case 7: {
        const int d = mean(T) > 0.5f ? 6 : -6;
        const float g = greyAt(x + d, y + d) * p1;
        return {g * T.r, g * T.g, g * T.b};
    }
    case 8:
        return {std::max(S.r - T.r, 0.0f), std::max(S.g - T.g, 0.0f), std::max(S.b - T.b, 0.0f)};
    case 9: {
        const float k = 1.0f - T.r;
        return {S.r * k + T.r * T.r, S.g * k + T.g * T.r, S.b * k + T.b * T.r};
    }
    case 10:
        return {0.6f * S.r + 0.4f * T.r, 0.6f * S.g + 0.4f * T.g, 0.6f * S.b + 0.4f * T.b};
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
    case 16:
        return lerp(S, blend_overlay(S, T), p1);
    case 17:
        return blend_overlay(T, S);
    case 18:
        return lerp(S, blend_screen(S, T), p1);
    case 19:
        return lerp(S, blend_soft_light(S, T), p1);
    case 20:
        return lerp(S, blend_hard_light(S, T), p1);
    case 22: {
        const float k = 1.0f - A;
        return lerp(S, {S.r * k + T.r * A, S.g * k + T.g * A, S.b * k + T.b * A}, p1);
    }
    case 23:
        return lerp(S, blend_hard_mix(S, T), p1);
    case 24:
        return {S.r + 1.0f - T.r / 2.0f, S.g + 1.0f - T.g / 2.0f, S.b + 1.0f - T.b / 2.0f};
    case 25:
        return lerp(S, {std::max(S.r, T.r), std::max(S.g, T.g), std::max(S.b, T.b)}, p1);
    case 26:
        return lerp(S, blend_overlay(do_saturation(T, 0.6f), S), p1);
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
    default:
        break;
    }
    if (bm >= 29 && bm <= 41) {
        // In double, so that the default contrast (factor 1) gives C = S exactly.
        const double f = double(p2) + 0.5;
        const RGBTriple C{float(clamp01((S.r - 0.5) * f + 0.5)), float(clamp01((S.g - 0.5) * f + 0.5)),
                          float(clamp01((S.b - 0.5) * f + 0.5))};
        const RGBTriple X = colorLook(bm, C, S);
        const float keep = 1.0f - p1;
        return {S.r * keep + clamp01(X.r) * p1, S.g * keep + clamp01(X.g) * p1, S.b * keep + clamp01(X.b) * p1};
    }
    // 0, 21 and every mode without a rule: the photo as it is.
    return S;
}

RGBTriple PP_ImageFilter::colorLook(int bm, const RGBTriple& Cf, const RGBTriple& S)
{
    const D3 c{Cf.r, Cf.g, Cf.b};
    switch (bm) {
    case 29:
        return toTriple(lumaCurve({1.1 * bell3(c.r) + 0.1, bell1(c.g) + 0.1, 0.7 * c.b + 0.15}, 0.5));
    case 30:
        return toTriple(lumaCurve({bell1(c.r) + 0.1, 1.1 * bell3(c.g) + 0.1, 0.7 * c.b + 0.15}, 0.5));
    case 31:
        return toTriple(
            lumaCurve({0.7 * std::cos(kPi * (0.64 * c.r - 0.64)) + 0.4, 0.85 * c.g + 0.1, sq(c.b) / 1.5}, 0.5));
    case 32: {
        const double u = clamp01(c.r * (215.0 / 192.0) + 40.0 / 255.0);
        return toTriple({1.1 * std::pow(u, 0.7), 1.1 * std::pow(std::pow(c.g, 0.8), 0.7), 1.1 * std::pow(c.b, 0.7)});
    }
    case 33:
        return toTriple({1.1 * std::pow(c.r, 0.8), 1.1 * clamp01(1 + 1.7 * std::log10(c.g)),
                         1.1 * clamp01(c.b * (210.0 / 255.0))});
    case 34: {
        const double R0 = clamp01((c.r - 33.0 / 255.0) * (255.0 / 222.0));
        const double G0 = clamp01(c.g * (255.0 / 219.0));
        const double B0 = clamp01((c.b - 33.0 / 255.0) * (255.0 / 222.0));
        return toTriple({1.1 * (R0 + scurve(R0)) / 2, 1.1 * (G0 + scurve(G0)) / 2, 1.1 * (B0 + scurve(B0)) / 2});
    }
    case 35: {
        const D3 w = washed(c);
        return toTriple(lumaCurve({bell1(w.r), bell1(w.g), 0.35 * w.b + 0.39}, 0.1));
    }
    case 36: {
        const D3 w = washed(c);
        return toTriple(lumaCurve({0.5 * w.r + 0.25, 0.9 * w.g, sq(w.b)}, 0.1));
    }
    case 37: {
        const double R0 = clamp01(bell1(c.r) + 0.1);
        const double G0 = clamp01(1.1 * bell3(c.g) + 0.1);
        const double B0 = clamp01(0.7 * c.b + 0.15);
        const double m = (R0 + G0 + B0) / 3;
        return toTriple(lumaCurve({0.7 * m + 0.3 * R0, 0.7 * m + 0.3 * G0, 0.7 * m + 0.3 * B0}, 0.1));
    }
    case 38:
        return blend_overlay(Cf, crossMatrix(c));
    case 39:
        return blend_overlay(crossMatrix(c), Cf);
    case 40: {
        const HSLValue hsl = RGBToHSL(S.r, S.g, S.b);
        const RGBTriple K = HSLToRGB(0.0861111f, 0.73f, hsl.l);
        const RGBTriple o = blend_overlay(Cf, K);
        return toTriple({0.81 * o.r + 0.19 * c.r, 0.81 * o.g + 0.19 * c.g, 0.81 * o.b + 0.19 * c.b});
    }
    case 41: {
        const float L = float(clamp01(0.49 * c.r + 0.38 * c.g - 0.19 * c.b));
        const RGBTriple o = blend_overlay({L, L, L}, Cf);
        return toTriple({(o.r + c.r) / 2, (o.g + c.g) / 2, (o.b + c.b) / 2});
    }
    default:
        return Cf;
    }
}
