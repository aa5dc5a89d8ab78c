#pragma once

// Window sums of ARGB pictures kept as four int lanes per pixel, one per
// byte (A, R, G, B), so that a pixel's sums move as one small vector and a
// row of sums as one run of ints. Integer sums are exact in any order, and
// the quotients here are exactly the integer quotients, so the bytes are
// those of one channel at a time. The build's -O2 leaves byte-to-int loops
// scalar; these use SSE2 where the target has it and plain loops elsewhere.

#include "PostProcess/Additional/ExactDivider.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using PixelLanes = int32_t __attribute__((vector_size(16)));

inline PixelLanes load_lanes(const int* p)
{
    PixelLanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store_lanes(int* p, PixelLanes v) { std::memcpy(p, &v, sizeof v); }

// The four bytes of the pixel at p as one word (any alignment).
inline int32_t pixel_word(const uint8_t* p)
{
    int32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The four bytes of the pixel at p as lanes.
inline PixelLanes pixel_lanes(const uint8_t* p)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    return PixelLanes(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(pixel_word(p)), zero), zero));
#else
    return PixelLanes{p[0], p[1], p[2], p[3]};
#endif
}

// sums[i] += plus[i] - minus[i] for i < n; either may be null for none.
inline void add_byte_difference(int* sums, const uint8_t* plus, const uint8_t* minus, ptrdiff_t n)
{
    ptrdiff_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const auto bytes_at = [zero, &i](const uint8_t* p) {
        return p ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)) : zero;
    };
    const auto add_widened = [sums, &i](int q, __m128i doubled) {
        // `doubled` holds each int16 difference twice; the arithmetic shift
        // sign-extends the upper copy to int32.
        __m128i* p = reinterpret_cast<__m128i*>(sums + i + 4 * q);
        _mm_storeu_si128(p, _mm_add_epi32(_mm_loadu_si128(p), _mm_srai_epi32(doubled, 16)));
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i a = bytes_at(plus), b = bytes_at(minus);
        const __m128i lo = _mm_sub_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i hi = _mm_sub_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
        add_widened(0, _mm_unpacklo_epi16(lo, lo));
        add_widened(1, _mm_unpackhi_epi16(lo, lo));
        add_widened(2, _mm_unpacklo_epi16(hi, hi));
        add_widened(3, _mm_unpackhi_epi16(hi, hi));
    }
#endif
    for (; i < n; ++i)
        sums[i] += (plus ? plus[i] : 0) - (minus ? minus[i] : 0);
}

// Whether lane_quotients can divide by `divide`: every numerator up to 255
// times the divisor fits in 31 bits and the multiplier in 32.
inline bool lanes_fit(const ExactDivider& divide)
{
    return divide.fast() && divide.divisor() <= uint64_t(INT32_MAX) / 255 && divide.multiplier() <= UINT32_MAX;
}

// The divider's quotients of four lanes, each in [0, 255 * divisor], when
// lanes_fit.
inline PixelLanes lane_quotients(PixelLanes n, const ExactDivider& divide)
{
#if defined(__SSE2__)
    // 32 x 32 -> 64-bit products of the even lanes, then of the odd ones.
    const __m128i v = __m128i(n);
    const __m128i m = _mm_set1_epi32(static_cast<int>(divide.multiplier()));
    const __m128i k = _mm_cvtsi32_si128(divide.shift());
    const __m128i even = _mm_srl_epi64(_mm_mul_epu32(v, m), k);
    const __m128i odd = _mm_srl_epi64(_mm_mul_epu32(_mm_srli_epi64(v, 32), m), k);
    return PixelLanes(_mm_or_si128(even, _mm_slli_epi64(odd, 32)));
#else
    PixelLanes q;
    for (int c = 0; c < 4; ++c)
        q[c] = static_cast<int32_t>((uint64_t(uint32_t(n[c])) * divide.multiplier()) >> divide.shift());
    return q;
#endif
}

// Lanes 1..3 (each 0..255) as the R, G and B bytes of the pixel at p; its
// A byte is not written.
inline void store_rgb(uint8_t* p, PixelLanes q)
{
#if defined(__SSE2__)
    const __m128i v = __m128i(q);
    const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(v, v), v)));
    p[1] = static_cast<uint8_t>(bytes >> 8);
    p[2] = static_cast<uint8_t>(bytes >> 16);
    p[3] = static_cast<uint8_t>(bytes >> 24);
#else
    p[1] = static_cast<uint8_t>(q[1]);
    p[2] = static_cast<uint8_t>(q[2]);
    p[3] = static_cast<uint8_t>(q[3]);
#endif
}
