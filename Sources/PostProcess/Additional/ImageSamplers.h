#pragma once

// Neighbourhood samplers of the current image that effects call from their
// per-pixel operation: a ring mean, two box means and a Sobel edge strength.
// They read gp_data, g_width, g_height and g_bpp_dv (bytes R, G, B of each
// pixel, A ignored) and so must run inside a run, on the effect worker, while
// the current image cannot change. They allocate nothing.
//
// An empty neighbourhood (no sample inside the image, a box of radius 0 or
// less, no current image) gives black rather than a division by zero.

#include "PostProcess/PostProcessGlobals.h"
#include "PostProcess/PostProcessPixel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace image_samplers_detail {

// The eight neighbours in the order the kernels sum them (row by row).
inline constexpr int kOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// Bytes read as floats: byte * 0.003921569 in single precision.
inline constexpr float kByteScale = 0.003921569f;

inline const uint8_t* pixel(int x, int y)
{
    return gp_data + (size_t(y) * size_t(g_width) + size_t(x)) * size_t(g_bpp_dv);
}

// Truncates v toward zero; false when the result is not in 0..limit - 1
// (NaN and values beyond int are outside too).
inline bool truncate_inside(float v, int limit, int& out)
{
    if (!(v > -1.0f && v < static_cast<float>(limit)))
        return false;
    out = static_cast<int>(v);
    return out >= 0 && out < limit;
}

// Truncates v toward zero and clamps it into 0..limit - 1 (NaN gives 0).
inline int truncate_clamped(float v, int limit)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= static_cast<float>(limit - 1))
        return limit - 1;
    return static_cast<int>(v);
}

// The whole distance D when d is a whole number and the eight neighbours of
// (x, y) at distance d all lie inside the image, else 0. Then x ± d and
// y ± d are exact in float (everything is below 2^24) and truncate to x ± D
// and y ± D, so reading those pixels directly is what the general path reads.
inline int inner_whole_distance(int x, int y, float d)
{
    constexpr int kExact = 1 << 24;
    if (!(d >= 1.0f && d < static_cast<float>(kExact)))
        return 0;
    const int D = static_cast<int>(d);
    if (static_cast<float>(D) != d || x < D || y < D || x >= kExact || y >= kExact ||
        static_cast<long long>(x) + D >= g_width || static_cast<long long>(y) + D >= g_height)
        return 0;
    return D;
}

// The edge strength 0..1 of the greys of the eight neighbours (kOffsets order).
inline float sobel_strength(const int (&a)[8])
{
    const int gx = (a[2] + a[7] + 2 * a[4]) - (a[0] + a[5] + 2 * a[3]);
    const int gy = (a[5] + a[7] + 2 * a[6]) - (a[0] + a[2] + 2 * a[1]);
    const float magnitude = std::sqrt(static_cast<float>(gx * gx + gy * gy));
    const float e = static_cast<float>(double(magnitude) * (1.0 / 255.0));
    return e > 1.0f ? 1.0f : (e > 0.0f ? e : 0.0f);
}

}  // namespace image_samplers_detail

// Mean colour of the eight neighbours of (x, y) at distance d (the pixel
// itself is not included): sample k is (trunc(x + dx d), trunc(y + dy d));
// samples outside the image are skipped.
inline RGBTriple do_blur(int x, int y, float d)
{
    namespace detail = image_samplers_detail;
    if (!gp_data || g_width <= 0 || g_height <= 0)
        return {};
    float sr = 0.0f, sg = 0.0f, sb = 0.0f;
    if (const int D = detail::inner_whole_distance(x, y, d)) {
        // Every neighbour is inside: the same sums without a check per
        // sample, the same channel values looked up.
        const uint8_t* centre = detail::pixel(x, y);
        const ptrdiff_t across = ptrdiff_t(D) * g_bpp_dv, down = ptrdiff_t(D) * g_width * g_bpp_dv;
#pragma GCC unroll 8
        for (const auto& o : detail::kOffsets) {
            const uint8_t* p = centre + o[0] * across + o[1] * down;
            sr += kPostProcessByteChannel[p[1]];
            sg += kPostProcessByteChannel[p[2]];
            sb += kPostProcessByteChannel[p[3]];
        }
        const float inv = 1.0f / 8.0f;
        return {sr * inv, sg * inv, sb * inv};
    }
    int kept = 0;
    for (const auto& o : detail::kOffsets) {
        int sx, sy;
        if (!detail::truncate_inside(static_cast<float>(x) + static_cast<float>(o[0]) * d, g_width, sx) ||
            !detail::truncate_inside(static_cast<float>(y) + static_cast<float>(o[1]) * d, g_height, sy))
            continue;
        const uint8_t* p = detail::pixel(sx, sy);
        sr += p[1] * detail::kByteScale;
        sg += p[2] * detail::kByteScale;
        sb += p[3] * detail::kByteScale;
        ++kept;
    }
    if (kept == 0)
        return {};
    const float inv = 1.0f / static_cast<float>(kept);
    return {sr * inv, sg * inv, sb * inv};
}

// Mean colour of the 2r x 2r box from (x - r, y - r) to (x + r - 1, y + r - 1),
// reads clamped into the image (edge pixels repeat). Summed column by column
// in single precision; the mean divides in double.
inline RGBTriple do_blur2(int x, int y, int r)
{
    namespace detail = image_samplers_detail;
    if (!gp_data || g_width <= 0 || g_height <= 0 || r <= 0)
        return {};
    float sr = 0.0f, sg = 0.0f, sb = 0.0f;
    const long long x0 = static_cast<long long>(x) - r, x1 = static_cast<long long>(x) + r;
    const long long y0 = static_cast<long long>(y) - r, y1 = static_cast<long long>(y) + r;
    for (long long i = x0; i < x1; ++i) {
        const int ci = clamp_index(i, g_width);
        for (long long j = y0; j < y1; ++j) {
            const uint8_t* p = detail::pixel(ci, clamp_index(j, g_height));
            sr += p[1] * detail::kByteScale;
            sg += p[2] * detail::kByteScale;
            sb += p[3] * detail::kByteScale;
        }
    }
    const double n = 4.0 * double(r) * double(r);
    return {static_cast<float>(sr / n), static_cast<float>(sg / n), static_cast<float>(sb / n)};
}

// Mean colour of the grid points of that box taken every `step` pixels
// (columns x - r, x - r + step, ... below x + r; rows likewise), points
// outside the image skipped. Integer sums, integer mean, then times 1/255 in
// double. A step below 1 counts as 1.
inline RGBTriple do_blur3(int x, int y, int r, int step)
{
    namespace detail = image_samplers_detail;
    if (!gp_data || g_width <= 0 || g_height <= 0)
        return {};
    if (step < 1)
        step = 1;
    long long sr = 0, sg = 0, sb = 0, kept = 0;
    const long long x1 = static_cast<long long>(x) + r, y1 = static_cast<long long>(y) + r;
    for (long long i = static_cast<long long>(x) - r; i < x1; i += step) {
        if (i < 0 || i >= g_width)
            continue;
        for (long long j = static_cast<long long>(y) - r; j < y1; j += step) {
            if (j < 0 || j >= g_height)
                continue;
            const uint8_t* p = detail::pixel(static_cast<int>(i), static_cast<int>(j));
            sr += p[1];
            sg += p[2];
            sb += p[3];
            ++kept;
        }
    }
    if (kept == 0)
        return {};
    constexpr double kInv255 = 1.0 / 255.0;
    return {static_cast<float>(double(sr / kept) * kInv255), static_cast<float>(double(sg / kept) * kInv255),
            static_cast<float>(double(sb / kept) * kInv255)};
}

// The scale of a jittered neighbour's distance for a draw k of the C
// library's random(): min + (max - min) * (k mod 5001) / 5000, in double.
inline float edge_jitter_scale(float jitter_min, float jitter_max, long k)
{
    const double range = double(jitter_max) - double(jitter_min);
    return static_cast<float>(double(jitter_min) + range * double(k % 5001) / 5000.0);
}

// Sobel edge strength 0..1 of the grey (R + G + B) / 3 at the eight
// neighbours of (x, y) at distance d, reads clamped into the image. With
// jitter each neighbour's distance is scaled per axis by the next value of
// `nextScale` (x first).
template <typename NextScale>
inline float do_edge_detection_scaled(int x, int y, float d, bool jitter, const NextScale& nextScale)
{
    namespace detail = image_samplers_detail;
    if (!gp_data || g_width <= 0 || g_height <= 0)
        return 0.0f;
    int a[8];
    if (const int D = jitter ? 0 : detail::inner_whole_distance(x, y, d)) {
        // Inside the image at a whole distance: the clamped reads are direct,
        // stepped from the centre pixel.
        const uint8_t* centre = detail::pixel(x, y);
        const ptrdiff_t across = ptrdiff_t(D) * g_bpp_dv, down = ptrdiff_t(D) * g_width * g_bpp_dv;
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
            const uint8_t* p = centre + detail::kOffsets[k][0] * across + detail::kOffsets[k][1] * down;
            a[k] = (p[1] + p[2] + p[3]) / 3;
        }
        return detail::sobel_strength(a);
    }
    for (int k = 0; k < 8; ++k) {
        float fx = static_cast<float>(detail::kOffsets[k][0]) * d;
        float fy = static_cast<float>(detail::kOffsets[k][1]) * d;
        if (jitter) {
            fx *= nextScale();
            fy *= nextScale();
        }
        const int sx = detail::truncate_clamped(static_cast<float>(x) + fx, g_width);
        const int sy = detail::truncate_clamped(static_cast<float>(y) + fy, g_height);
        const uint8_t* p = detail::pixel(sx, sy);
        a[k] = (p[1] + p[2] + p[3]) / 3;
    }
    return detail::sobel_strength(a);
}

// The same with each scale from edge_jitter_scale for a draw k from `draw`,
// two draws per neighbour (an effect passes its run's copy of the C
// library's sequence; the default is random() itself).
template <typename Draw = long (*)()>
inline float do_edge_detection(int x, int y, float d, bool jitter, float jitter_min, float jitter_max,
                               const Draw& draw = &random)
{
    return do_edge_detection_scaled(x, y, d, jitter, [&] { return edge_jitter_scale(jitter_min, jitter_max, draw()); });
}
