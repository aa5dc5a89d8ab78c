#pragma once

// How the engine turns an effect's result into stored bytes. Every pixel the
// engine writes goes through PostProcessStorePixel, so the rule lives here
// once and a run split over several threads stores exactly the same bytes.

#include "PostProcess/ClampToUnit.h"
#include "PostProcess/PostProcessGlobals.h"

#include <array>
#include <cstddef>
#include <cstdint>

// One channel: clamped to 0..1, times 255, truncated toward zero. NaN
// stores 0 (a NaN converted to an integer would be undefined), +inf stores
// 255 and -inf stores 0.
inline uint8_t PostProcessStoreChannel(float v)
{
    return static_cast<uint8_t>(static_cast<int>(clamp_to_unit(v) * 255.0f));
}

// Writes A = 255, R, G, B at p (4 bytes of the engine's layout).
inline void PostProcessStorePixel(uint8_t* p, const RGBTriple& c)
{
    p[0] = 255;
    p[1] = PostProcessStoreChannel(c.r);
    p[2] = PostProcessStoreChannel(c.g);
    p[3] = PostProcessStoreChannel(c.b);
}

// A byte read as a float channel: byte × 0.003921569f in single precision
// (not / 255: the stored effects' outputs depend on this exact factor).
inline constexpr float kPostProcessByteScale = 0.003921569f;

// Every byte's channel value, byte × kPostProcessByteScale as a pixel read
// gives it: where many bytes are read per pixel, a lookup is cheaper than
// the conversion and the product.
inline constexpr std::array<float, 256> kPostProcessByteChannel = [] {
    std::array<float, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[size_t(b)] = static_cast<float>(b) * kPostProcessByteScale;
    return table;
}();

// The bytes A, R, G, B of the current image's pixel (x, y); the caller has
// made sure that an image exists and (x, y) lies inside it.
inline const uint8_t* PostProcessPixelAddress(int x, int y)
{
    return gp_data + (size_t(y) * size_t(g_width) + size_t(x)) * 4u;
}

// The bytes A, R, G, B of the current image's pixel (x, y); four zeros
// outside the image or when there is no current image.
inline const uint8_t* PostProcessPixelBytesOrZero(int x, int y)
{
    static constexpr uint8_t kZero[4] = {0, 0, 0, 0};
    if (!gp_data || x < 0 || y < 0 || x >= g_width || y >= g_height)
        return kZero;
    return PostProcessPixelAddress(x, y);
}

// A pixel's bytes (A, R, G, B at p) as float channels.
inline RGBTriple PostProcessPixelChannels(const uint8_t* p)
{
    return {p[1] * kPostProcessByteScale, p[2] * kPostProcessByteScale, p[3] * kPostProcessByteScale};
}

// The current image's pixel (x, y) as floats; black outside the image or
// when there is no current image.
inline RGBTriple PostProcessReadPixel(int x, int y)
{
    if (!gp_data || x < 0 || y < 0 || x >= g_width || y >= g_height)
        return {};
    return PostProcessPixelChannels(PostProcessPixelAddress(x, y));
}

// The pixels (x + k step, y), k < count, all lie inside the current image
// (and there is one).
inline bool PostProcessRowSpanInsideImage(int x, int y, int count, int step)
{
    return gp_data && count > 0 && step > 0 && x >= 0 && y >= 0 && y < g_height &&
        int64_t(x) + int64_t(count - 1) * step < g_width;
}

// For an effect's process_span whose pixel depends on nothing but its own
// bytes: out[k] = look(p) for the pixels (x + k step, y), k < count, p
// pointing at the pixel's A, R, G, B bytes, with no call and no bounds check
// per pixel. False (nothing written) when the span does not lie inside the
// current image; the caller then goes pixel by pixel.
template <typename Look>
bool PostProcessLookAlongRow(int x, int y, int count, int step, RGBTriple* out, const Look& look)
{
    if (!PostProcessRowSpanInsideImage(x, y, count, step))
        return false;
    const uint8_t* p = PostProcessPixelAddress(x, y);
    const size_t stride = size_t(step) * 4u;
    for (int k = 0; k < count; ++k, p += stride)
        out[k] = look(p);
    return true;
}

// A per-channel look as a table by byte: entry b is channel(b × the byte
// scale), the value a pixel read would have passed it.
template <typename Channel>
std::array<float, 256> PostProcessChannelTable(const Channel& channel)
{
    std::array<float, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[size_t(b)] = channel(static_cast<float>(b) * kPostProcessByteScale);
    return table;
}

// The bytes PostProcessStorePixel stores for a look given as a table by
// byte: entry b is the stored byte of table[b].
inline std::array<uint8_t, 256> PostProcessStoredChannelBytes(const std::array<float, 256>& table)
{
    std::array<uint8_t, 256> bytes{};
    for (size_t b = 0; b < 256; ++b)
        bytes[b] = PostProcessStoreChannel(table[b]);
    return bytes;
}

// The stored pixels of a per-channel look given as stored bytes (see
// PostProcessStoredChannelBytes) for the pixels (x + k step, y), k < count,
// written 4 bytes apart from out: A = 255 and each channel's byte from the
// table. False (nothing written) when the span does not lie inside the
// current image; the caller then computes the pixels one by one.
inline bool PostProcessStoreBytesAlongRow(int x, int y, int count, int step, uint8_t* out,
                                          const std::array<uint8_t, 256>& bytes)
{
    if (!PostProcessRowSpanInsideImage(x, y, count, step))
        return false;
    const uint8_t* p = PostProcessPixelAddress(x, y);
    const size_t stride = size_t(step) * 4u;
    for (int k = 0; k < count; ++k, p += stride, out += 4) {
        out[0] = 255;
        out[1] = bytes[p[1]];
        out[2] = bytes[p[2]];
        out[3] = bytes[p[3]];
    }
    return true;
}

// PostProcessLookAlongRow for a look that passes every channel through the
// same table by byte.
inline bool PostProcessChannelTableAlongRow(int x, int y, int count, int step, RGBTriple* out,
                                            const std::array<float, 256>& table)
{
    return PostProcessLookAlongRow(x, y, count, step, out, [&table](const uint8_t* p) {
        return RGBTriple{table[p[1]], table[p[2]], table[p[3]]};
    });
}
