#pragma once

// Texture records: small owned pictures of 4 bytes per pixel that effects
// make in prepare_for_process (a blurred or inverted copy of the current
// image, a bundle texture) and sample per pixel, freeing them when the run
// ends. The byte order inside a pixel is that of the source: copies of the
// current image and blur results are A, R, G, B; textures read from bundle
// images are R, G, B, A (premultiplied), as ImageEditable holds them.
//
// A texture as large as the current image (a blurred copy, a scratch layer)
// shares the engine's buffer pool: it is made from a buffer kept from an
// earlier run and tex_free hands it back, so that a steady series of runs
// does not pay the page faults of fresh memory again and again.
//
// Creation returns null (logged) for a size that is not positive, beyond the
// graphics layer's pixel limit, or that cannot be allocated; the samplers
// read a null texture as black.

#include "PostProcess/Additional/PixelLanes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

struct Texture {
    std::unique_ptr<uint8_t[]> data;  // width * height * 4 bytes, rows packed
    int width = 0;
    int height = 0;
    int bytes_per_pixel = 4;

    uint8_t* pixel(int x, int y) { return data.get() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
    const uint8_t* pixel(int x, int y) const { return data.get() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
};

using TextureRef = std::unique_ptr<Texture>;

// Smallest side tex_create and tex_create_inv make.
inline constexpr int kTextureMinimumSide = 10;

// A texture of width x height with uninitialised pixels (4 bytes each; the
// bytes-per-pixel argument is accepted for the callers' sake and ignored).
TextureRef tex_create_empty(int width, int height, int bytes_per_pixel);

// A nearest-neighbour rescaling of a width x height picture of 4-byte pixels
// (rows packed) to trunc(x_factor * width) x trunc(y_factor * height), each
// side at least 10: pixel (i, j) copies source pixel
// (width * i div new width, height * j div new height).
TextureRef tex_create(int width, int height, const uint8_t* pixels, int bytes_per_pixel, float x_factor,
                      float y_factor);
// The same with every byte (alpha included) replaced by 255 minus itself.
TextureRef tex_create_inv(int width, int height, const uint8_t* pixels, int bytes_per_pixel, float x_factor,
                          float y_factor);

// The named bundle image (through the named-image cache) as R, G, B, A bytes
// at its pixel size; null (logged) when it is missing or unreadable.
TextureRef tex_create_from_file(std::string_view name);

// Frees the texture and empties the reference (null is fine).
void tex_free(TextureRef& texture);

// Bilinear sample of bytes 1, 2, 3 (R, G, B of an ARGB texture) into out[0..2]:
// u and v clamped to 0..1 (NaN as 0); X = u * width, x0 = min(floor(X),
// width - 2), fx = X - x0 (so the last column and row extrapolate from the
// last two pixels); likewise in y. Each channel is clamped to 0..255 before
// it is truncated into its byte, so an extrapolation past white stays white.
// A texture one pixel wide or high uses that one column or row.
void tex_get_pixel_bilinear(uint8_t* out, const Texture* texture, float u, float v);
inline void tex_get_pixel_bilinear(uint8_t* out, const TextureRef& texture, float u, float v)
{
    tex_get_pixel_bilinear(out, texture.get(), u, v);
}

// The same on bytes 0, 1, 2 (R, G, B of an RGBA texture), with u and v of 1
// or more wrapped to their fractional part (the texture repeats) and
// negative ones clamped to 0.
void tex_get_pixel_bilinear_rgba(uint8_t* out, const Texture* texture, float u, float v);
inline void tex_get_pixel_bilinear_rgba(uint8_t* out, const TextureRef& texture, float u, float v)
{
    tex_get_pixel_bilinear_rgba(out, texture.get(), u, v);
}

// ---- the repeating sampler in two halves, for callers that sample a
// texture at the same u down a whole column and the same v along a whole
// row, and so work out each axis once

// One axis of a bilinear sample: the two pixel indices it mixes and the
// weight of the second.
struct TextureAxis {
    int first = 0;
    int second = 0;
    float weight = 0;
};

// The axis of u (or v) over a side of `side` pixels (at least 1), wrapped
// and clamped as tex_get_pixel_bilinear_rgba takes it.
TextureAxis tex_axis_repeating(float u, int side);
// The same clamped as tex_get_pixel_bilinear takes it (bytes 1..3 then).
TextureAxis tex_axis_clamped(float u, int side);

namespace texture_detail {

// A mixed channel into its byte: clamped to 0..255, then truncated.
inline uint8_t store_channel(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<uint8_t>(static_cast<int>(v));
}

}  // namespace texture_detail

// The bilinear mix of bytes first_byte .. first_byte + 2 of the four pixels
// the axes pick, into out[0..2]: what the samplers compute once they have
// their axes (the texture has pixels; the axes are of its width and height).
inline void tex_mix(uint8_t* out, const Texture& t, const TextureAxis& x, const TextureAxis& y, int first_byte)
{
    const uint8_t* row0 = t.data.get() + size_t(y.first) * size_t(t.width) * 4 + first_byte;
    const uint8_t* row1 = t.data.get() + size_t(y.second) * size_t(t.width) * 4 + first_byte;
    const uint8_t* p00 = row0 + size_t(x.first) * 4;
    const uint8_t* p10 = row0 + size_t(x.second) * 4;
    const uint8_t* p01 = row1 + size_t(x.first) * 4;
    const uint8_t* p11 = row1 + size_t(x.second) * 4;
    const float fx = x.weight, fy = y.weight;
    for (int c = 0; c < 3; ++c) {
        const float top = (1.0f - fx) * static_cast<float>(p00[c]) + fx * static_cast<float>(p10[c]);
        const float bottom = (1.0f - fx) * static_cast<float>(p01[c]) + fx * static_cast<float>(p11[c]);
        out[c] = texture_detail::store_channel(top * (1.0f - fy) + bottom * fy);
    }
}

// R + G + B of tex_mix's bytes (first byte 1) on an ARGB texture, with the
// four bytes of each pixel mixed as four float lanes at once: each lane
// takes the same float operations in the same order as tex_mix's channel,
// and clamping to 0..255 before truncating is store_channel.
inline int tex_mix_rgb_sum(const Texture& t, const TextureAxis& x, const TextureAxis& y)
{
#if defined(__SSE2__)
    const uint8_t* row0 = t.data.get() + size_t(y.first) * size_t(t.width) * 4;
    const uint8_t* row1 = t.data.get() + size_t(y.second) * size_t(t.width) * 4;
    const auto lanes = [](const uint8_t* p) { return _mm_cvtepi32_ps(__m128i(pixel_lanes(p))); };
    const __m128 fx = _mm_set1_ps(x.weight), gx = _mm_set1_ps(1.0f - x.weight);
    const __m128 fy = _mm_set1_ps(y.weight), gy = _mm_set1_ps(1.0f - y.weight);
    const __m128 top = _mm_add_ps(_mm_mul_ps(gx, lanes(row0 + size_t(x.first) * 4)),
                                  _mm_mul_ps(fx, lanes(row0 + size_t(x.second) * 4)));
    const __m128 bottom = _mm_add_ps(_mm_mul_ps(gx, lanes(row1 + size_t(x.first) * 4)),
                                     _mm_mul_ps(fx, lanes(row1 + size_t(x.second) * 4)));
    const __m128 mixed = _mm_add_ps(_mm_mul_ps(top, gy), _mm_mul_ps(bottom, fy));
    const __m128i bytes = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(mixed, _mm_setzero_ps()), _mm_set1_ps(255.0f)));
    int32_t q[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), bytes);
    return q[1] + q[2] + q[3];
#else
    uint8_t rgb[3];
    tex_mix(rgb, t, x, y, 1);
    return rgb[0] + rgb[1] + rgb[2];
#endif
}
