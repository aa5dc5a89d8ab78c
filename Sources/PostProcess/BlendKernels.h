#pragma once

// The blend modes effects use to combine two colours: a is the base triple,
// b the blend triple, and every mode but the luminosity blend applies the
// same rule to r, g and b separately. Pure functions: no state, no
// allocation, any thread.
//
// Each channel is computed in double from the float inputs and rounded to
// float once. Results are not clamped unless the mode says so (the run clamps
// the final pixel); for inputs inside 0..1 every mode except blend_add stays
// inside 0..1.

#include "PostProcess/ColorKernels.h"
#include "PostProcess/PostProcessGlobals.h"

#include <algorithm>
#include <cmath>

namespace blend_kernels_detail {

template <typename F>
inline RGBTriple per_channel(const RGBTriple& a, const RGBTriple& b, F f)
{
    return {f(a.r, b.r), f(a.g, b.g), f(a.b, b.b)};
}

inline float darken(float a, float b) { return b < a ? b : a; }
inline float lighten(float a, float b) { return a < b ? b : a; }
inline float difference(float a, float b) { return static_cast<float>(std::fabs(double(a) - double(b))); }
inline float add(float a, float b) { return static_cast<float>(double(a) + double(b)); }

inline float screen(float a, float b)
{
    const double A = a, B = b;
    return static_cast<float>(1 - (1 - A) * (1 - B));
}

// The condition is on the base a.
inline float overlay(float a, float b)
{
    const double A = a, B = b;
    return static_cast<float>(A < 0.5 ? 2 * A * B : 1 - 2 * (1 - A) * (1 - B));
}

inline float soft_light(float a, float b)
{
    const double A = a, B = b;
    return static_cast<float>(B < 0.5 ? 2 * A * B + A * A * (1 - 2 * B) : std::sqrt(A) * (2 * B - 1) + 2 * A * (1 - B));
}

// Soft light with the roles of a and b exchanged.
inline float hard_light(float a, float b)
{
    const double A = a, B = b;
    return static_cast<float>(A < 0.5 ? 2 * A * B + B * B * (1 - 2 * A) : std::sqrt(B) * (2 * A - 1) + 2 * B * (1 - A));
}

inline float hard_light2(float a, float b)
{
    const double A = a, B = b;
    return static_cast<float>(B <= 0.5 ? A * (2 * B) : 1 - (1 - A) * (1 - 2 * (B - 0.5)));
}

inline double dodge(double A, double B)
{
    if (B == 1)
        return 1;
    return std::min(A / (1 - B), 1.0);
}

inline double burn(double A, double B)
{
    if (B == 0)
        return 0;
    const double v = 1 - (1 - A) / B;
    return v > 0 ? v : 0;
}

inline float color_dodge(float a, float b) { return static_cast<float>(dodge(a, b)); }
inline float color_burn(float a, float b) { return static_cast<float>(burn(a, b)); }

inline float linear_light(float a, float b)
{
    const double A = a, B = b;
    if (B < 0.5) {
        const double v = A + 2 * B - 1;
        return static_cast<float>(v > 0 ? v : 0);
    }
    const double v = A + 2 * (B - 0.5);
    return static_cast<float>(v < 1 ? v : 1);
}

// Colour burn with 2b below one half, colour dodge with 2 (b - 0.5) above.
inline float vivid_light(float a, float b)
{
    const double A = a, B = b;
    if (B < 0.5)
        return static_cast<float>(burn(A, 2 * B));
    return static_cast<float>(dodge(A, 2 * (B - 0.5)));
}

inline float hard_mix(float a, float b) { return vivid_light(a, b) >= 0.5f ? 1.0f : 0.0f; }

}  // namespace blend_kernels_detail

inline RGBTriple blend_darken(const RGBTriple& a, const RGBTriple& b)
{
    return blend_kernels_detail::per_channel(a, b, blend_kernels_detail::darken);
}
inline RGBTriple blend_lighten(const RGBTriple& a, const RGBTriple& b)
{
    return blend_kernels_detail::per_channel(a, b, blend_kernels_detail::lighten);
}
inline RGBTriple blend_difference(const RGBTriple& a, const RGBTriple& b)
{
    return blend_kernels_detail::per_channel(a, b, blend_kernels_detail::difference);
}
inline RGBTriple blend_add(const RGBTriple& a, const RGBTriple& b)
{
    return blend_kernels_detail::per_channel(a, b, blend_kernels_detail::add);
}
inline RGBTriple blend_screen(const RGBTriple& a, const RGBTriple& b)
{
    return blend_kernels_detail::per_channel(a, b, blend_kernels_detail::screen);
}
inline RGBTriple blend_overlay(const RGBTriple& a, const RGBTriple& b)
{
    return blend_kernels_detail::per_channel(a, b, blend_kernels_detail::overlay);
}
inline RGBTriple blend_soft_light(const RGBTriple& a, const RGBTriple& b)
{
    return blend_kernels_detail::per_channel(a, b, blend_kernels_detail::soft_light);
}
inline RGBTriple blend_hard_light(const RGBTriple& a, const RGBTriple& b)
{
    return blend_kernels_detail::per_channel(a, b, blend_kernels_detail::hard_light);
}
inline RGBTriple blend_hard_light2(const RGBTriple& a, const RGBTriple& b)
{
    return blend_kernels_detail::per_channel(a, b, blend_kernels_detail::hard_light2);
}
inline RGBTriple blend_color_dodge(const RGBTriple& a, const RGBTriple& b)
{
    return blend_kernels_detail::per_channel(a, b, blend_kernels_detail::color_dodge);
}
inline RGBTriple blend_color_burn(const RGBTriple& a, const RGBTriple& b)
{
    return blend_kernels_detail::per_channel(a, b, blend_kernels_detail::color_burn);
}
inline RGBTriple blend_linear_light(const RGBTriple& a, const RGBTriple& b)
{
    return blend_kernels_detail::per_channel(a, b, blend_kernels_detail::linear_light);
}
inline RGBTriple blend_vivid_light(const RGBTriple& a, const RGBTriple& b)
{
    return blend_kernels_detail::per_channel(a, b, blend_kernels_detail::vivid_light);
}
// 1 where the vivid-light value is at least one half, else 0.
inline RGBTriple blend_hard_mix(const RGBTriple& a, const RGBTriple& b)
{
    return blend_kernels_detail::per_channel(a, b, blend_kernels_detail::hard_mix);
}

// a weighted by w, b by 1 - w.
inline RGBTriple blend_alpha(const RGBTriple& a, const RGBTriple& b, float w)
{
    const double W = w;
    return blend_kernels_detail::per_channel(
        a, b, [W](float x, float y) { return static_cast<float>(double(x) * W + double(y) * (1 - W)); });
}

// Hue and saturation of a with the lightness of b, through the 8-bit HLS
// conversions (both colours quantised to bytes, the result too). The
// channels go into the conversions in the order (b, g, r) and come back
// reversed, which is how the effects' looks were tuned; the result equals
// the natural-order conversion up to the float rounding of the hue. Channels
// outside 0..1 are clamped before they become bytes.
inline RGBTriple blend_luminocity(const RGBTriple& a, const RGBTriple& b)
{
    using color_kernels_detail::to_byte_clamped;
    float ha, la, sa, hb, lb, sb;
    Color_RgbToHls(to_byte_clamped(a.b), to_byte_clamped(a.g), to_byte_clamped(a.r), &ha, &la, &sa);
    Color_RgbToHls(to_byte_clamped(b.b), to_byte_clamped(b.g), to_byte_clamped(b.r), &hb, &lb, &sb);
    unsigned first, second, third;
    Color_HlsToRgb(ha, lb, sa, &first, &second, &third);
    return {static_cast<float>(third) / 255.0f, static_cast<float>(second) / 255.0f,
            static_cast<float>(first) / 255.0f};
}
