#pragma once

// Four pixels' float channels side by side, one pixel to a lane, for spans
// that compute several pixels at once. Every lane does the scalar code's
// operations in the scalar code's order (no contraction: the build forbids
// it), so each pixel's result is the scalar one, bit for bit.

#include "PostProcess/Additional/PixelLanes.h"
#include "PostProcess/PostProcessPixel.h"

#include <bit>
#include <cstdint>
#include <cstring>

// Integer lanes are PixelLanes (PixelLanes.h).
using Float4 = float __attribute__((vector_size(16)));

template <typename Vector>
Vector load_vector(const void* p)
{
    Vector v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename Vector>
void store_vector(void* p, const Vector& v)
{
    std::memcpy(p, &v, sizeof v);
}

struct ChannelLanes {
    Float4 r, g, b;
};

// The R, G and B channel values of four A, R, G, B pixels read as words
// (in memory order), as kPostProcessByteChannel has them: byte ×
// kPostProcessByteScale in single precision.
inline ChannelLanes channels_of_words(PixelLanes words)
{
    constexpr bool kLittle = std::endian::native == std::endian::little;
    constexpr int kShiftR = kLittle ? 8 : 16, kShiftG = kLittle ? 16 : 8, kShiftB = kLittle ? 24 : 0;
    const Float4 scale = Float4{} + kPostProcessByteScale;
    return {__builtin_convertvector((words >> kShiftR) & 255, Float4) * scale,
            __builtin_convertvector((words >> kShiftG) & 255, Float4) * scale,
            __builtin_convertvector((words >> kShiftB) & 255, Float4) * scale};
}
