#pragma once

// Colour-space conversions and small colour helpers that effects call per
// pixel: HSL on floats, HLS on 8-bit values, a saturation adjustment and a
// smooth step. Pure functions: no state, no allocation, any thread.
//
// Precision: the float HSL pair, do_saturation and smoothstep work in double
// from their float inputs and round each result to float; the 8-bit HLS trio
// works in single precision throughout, as the luminosity blend expects.
// Output bytes of the effects depend on these exact roundings, so the
// expressions below keep their order of operations on purpose.

#include "PostProcess/PostProcessGlobals.h"

#include <algorithm>

// Hue, saturation and lightness, each nominally 0..1 (a full turn of hue is 1).
struct HSLValue {
    float h = 0;
    float s = 0;
    float l = 0;
};

namespace color_kernels_detail {

inline double hue_to_rgb(double p, double q, double h)
{
    if (h < 0)
        h += 1;
    else if (h > 1)
        h -= 1;
    if (6 * h < 1)
        return p + (q - p) * 6 * h;
    if (2 * h < 1)
        return q;
    if (3 * h < 2)
        return p + (q - p) * (2.0 / 3.0 - h) * 6;
    return p;
}

// A float 0..1 (nominally) as an 8-bit value: times 255, clamped to 0..255
// and truncated. NaN gives 0. Clamping first keeps negative or oversized
// values from wrapping when they become unsigned.
inline unsigned to_byte_clamped(float v)
{
    const float t = v * 255.0f;
    if (!(t > 0.0f))
        return 0;
    if (t >= 255.0f)
        return 255;
    return static_cast<unsigned>(t);
}

}  // namespace color_kernels_detail

// One channel of HSLToRGB from p, q and a hue (wrapped once into 0..1).
inline float HueToRGB(float p, float q, float h)
{
    return static_cast<float>(color_kernels_detail::hue_to_rgb(p, q, h));
}

// RGB (floats 0..1) to hue, saturation, lightness. On equal maxima red wins
// over green and green over blue.
inline HSLValue RGBToHSL(float r, float g, float b)
{
    const double R = r, G = g, B = b;
    const double mx = std::max(R, std::max(G, B));
    const double mn = std::min(R, std::min(G, B));
    const double d = mx - mn;
    const double L = (mx + mn) / 2;
    if (d == 0)
        return {0.0f, 0.0f, static_cast<float>(L)};
    const double S = L < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    const double dR = ((mx - R) / 6 + d / 2) / d;
    const double dG = ((mx - G) / 6 + d / 2) / d;
    const double dB = ((mx - B) / 6 + d / 2) / d;
    double H;
    if (R == mx)
        H = dB - dG;
    else if (G == mx)
        H = 1.0 / 3.0 + dR - dB;
    else
        H = 2.0 / 3.0 + dG - dR;
    if (H < 0)
        H += 1;
    if (H > 1)
        H -= 1;
    return {static_cast<float>(H), static_cast<float>(S), static_cast<float>(L)};
}

// Hue, saturation, lightness back to RGB.
inline RGBTriple HSLToRGB(float h, float s, float l)
{
    if (s == 0)
        return {l, l, l};
    const double H = h, S = s, L = l;
    const double q = L < 0.5 ? L * (1 + S) : (L + S) - S * L;
    const double p = 2 * L - q;
    return {static_cast<float>(color_kernels_detail::hue_to_rgb(p, q, H + 1.0 / 3.0)),
            static_cast<float>(color_kernels_detail::hue_to_rgb(p, q, H)),
            static_cast<float>(color_kernels_detail::hue_to_rgb(p, q, H - 1.0 / 3.0))};
}

// One channel of Color_HlsToRgb (single precision, with the float 2/3).
inline void Color_HueToRgb(float p, float q, float h, float* out)
{
    if (h < 0.0f)
        h += 1.0f;
    else if (h > 1.0f)
        h -= 1.0f;
    float v;
    if (6.0f * h < 1.0f)
        v = p + (q - p) * h * 6.0f;
    else if (2.0f * h < 1.0f)
        v = q;
    else if (3.0f * h < 2.0f)
        v = p + (q - p) * (0.6666667f - h) * 6.0f;
    else
        v = p;
    *out = v;
}

// 8-bit RGB to hue, lightness, saturation (floats 0..1). Always succeeds.
inline bool Color_RgbToHls(unsigned r, unsigned g, unsigned b, float* h, float* l, float* s)
{
    const float R = static_cast<float>(r) / 255.0f;
    const float G = static_cast<float>(g) / 255.0f;
    const float B = static_cast<float>(b) / 255.0f;
    const float mx = std::max(R, std::max(G, B));
    const float mn = std::min(R, std::min(G, B));
    float H = 0.0f, S = 0.0f;
    const float L = (mx + mn) * 0.5f;
    if (mx != mn) {
        const float d = mx - mn;
        S = L < 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
        float hh;
        if (R == mx)
            hh = (G - B) / d;
        else if (G == mx)
            hh = (B - R) / d + 2.0f;
        else
            hh = (R - G) / d + 4.0f;
        H = hh / 6.0f;
        if (H < 0.0f)
            H += 1.0f;
    }
    *h = H;
    *l = L;
    *s = S;
    return true;
}

// Hue, lightness, saturation to 8-bit RGB (each channel times 255,
// truncated; clamped so that rounding can never wrap). Always succeeds.
inline bool Color_HlsToRgb(float h, float l, float s, unsigned* r, unsigned* g, unsigned* b)
{
    float R = l, G = l, B = l;
    if (s != 0.0f) {
        const float q = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
        const float p = 2.0f * l - q;
        Color_HueToRgb(p, q, h + 0.33333334f, &R);
        Color_HueToRgb(p, q, h, &G);
        Color_HueToRgb(p, q, h - 0.33333334f, &B);
    }
    *r = color_kernels_detail::to_byte_clamped(R);
    *g = color_kernels_detail::to_byte_clamped(G);
    *b = color_kernels_detail::to_byte_clamped(B);
    return true;
}

// Each channel moved away from mid grey by the factor k: (v - 0.5) k + 0.5
// in single precision.
inline RGBTriple contrast(const RGBTriple& v, float k)
{
    return {(v.r - 0.5f) * k + 0.5f, (v.g - 0.5f) * k + 0.5f, (v.b - 0.5f) * k + 0.5f};
}

// The channel-by-channel product of two colours.
inline RGBTriple mul(const RGBTriple& a, const RGBTriple& b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }

// Moves each channel away from (s > 1) or toward (s < 1) the grey
// m = 0.33 r + 0.59 g + 0.11 b. The weights add up to 1.03, so a white
// pixel at s = 0 comes out 1.03; the run clamps it. Effects are tuned to
// this grey, so it stays.
inline RGBTriple do_saturation(float r, float g, float b, float s)
{
    const double R = r, G = g, B = b, S = s;
    const double m = 0.33 * R + 0.59 * G + 0.11 * B;
    return {static_cast<float>(m + S * (R - m)), static_cast<float>(m + S * (G - m)),
            static_cast<float>(m + S * (B - m))};
}

inline RGBTriple do_saturation(const RGBTriple& c, float s) { return do_saturation(c.r, c.g, c.b, s); }

// 0 below e0, 1 from e1 on, the cubic t^2 (3 - 2t) between.
inline double smoothstep(double e0, double e1, double x)
{
    if (x < e0)
        return 0.0;
    if (x >= e1)
        return 1.0;
    const double t = (x - e0) / (e1 - e0);
    return t * t * (3 - 2 * t);
}
