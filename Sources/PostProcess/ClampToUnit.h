#pragma once

// A value clamped to 0..1 with NaN landing on 0: exactly `v > 0 ? v : 0`,
// then `< 1 ? : 1`. SSE's max and min compare just so (a NaN takes the
// second operand), one instruction each; GCC leaves the plain expressions as
// branches on the pixel's tone, mispredicted all over a photo's shadows and
// highlights.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline float clamp_to_unit(float v)
{
#if defined(__SSE2__)
    return _mm_cvtss_f32(_mm_min_ss(_mm_max_ss(_mm_set_ss(v), _mm_setzero_ps()), _mm_set_ss(1.0f)));
#else
    const float low = v > 0.0f ? v : 0.0f;
    return low < 1.0f ? low : 1.0f;
#endif
}

inline double clamp_to_unit(double v)
{
#if defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_min_sd(_mm_max_sd(_mm_set_sd(v), _mm_setzero_pd()), _mm_set_sd(1.0)));
#else
    const double low = v > 0.0 ? v : 0.0;
    return low < 1.0 ? low : 1.0;
#endif
}

// An index into 0..limit - 1: below 0 gives 0, limit or more gives limit - 1
// (edge pixels repeat outward). limit is at least 1.
inline int clamp_index(long long v, int limit) { return v < 0 ? 0 : (v >= limit ? limit - 1 : static_cast<int>(v)); }
