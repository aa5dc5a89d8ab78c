#include "PostProcess/Additional/Texture.h"

#include "PostProcess/Additional/BundleImageCache.h"
#include "PostProcess/ClampToUnit.h"
#include "PostProcess/PostProcessBufferPool.h"
#include "PostProcess/PostProcessGlobals.h"

#include "Additional/ImageEditable.h"

#include "foundation/Log.h"
#include "graphics/Bitmap.h"
#include "graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace {

// Side of a rescaled texture: trunc(factor * side), at least the minimum;
// -1 when the product is too large to be a size.
int scaled_side(float factor, int side)
{
    const float s = factor * static_cast<float>(side);
    if (!(s >= static_cast<float>(kTextureMinimumSide)))
        return kTextureMinimumSide;  // also NaN and negative factors
    if (s > 1.0e9f)
        return -1;
    return static_cast<int>(s);
}

TextureRef rescaled(int width, int height, const uint8_t* pixels, float x_factor, float y_factor, bool invert)
{
    if (!pixels || width <= 0 || height <= 0) {
        fnd::log("Texture: no source pixels to rescale");
        return nullptr;
    }
    const int nw = scaled_side(x_factor, width);
    const int nh = scaled_side(y_factor, height);
    if (nw < 0 || nh < 0) {
        fnd::log("Texture: rescale factor too large");
        return nullptr;
    }
    TextureRef texture = tex_create_empty(nw, nh, 4);
    if (!texture)
        return nullptr;
    for (int j = 0; j < nh; ++j) {
        const int sy = static_cast<int>(int64_t(height) * j / nh);
        const uint8_t* row = pixels + size_t(sy) * size_t(width) * 4;
        uint8_t* out = texture->pixel(0, j);
        for (int i = 0; i < nw; ++i, out += 4) {
            const uint8_t* p = row + size_t(int64_t(width) * i / nw) * 4;
            for (int c = 0; c < 4; ++c)
                out[c] = invert ? static_cast<uint8_t>(255 - p[c]) : p[c];
        }
    }
    return texture;
}

// u or v for the repeating sampler: 1 or more wraps to its fractional part
// (what subtracting 1 until it is below 1 gives, without looping for huge
// values), below 0 and NaN clamp to 0, infinity gives 0.
float wrap_unit(float v)
{
    if (!(v > 0.0f))
        return 0.0f;
    if (v >= 1.0f) {
        if (!std::isfinite(v))
            return 0.0f;
        v -= std::floor(v);
    }
    return v;
}

// The axis of a coordinate already in 0..1. The last pixel's span
// extrapolates from the two before it rather than reading past the side.
// Inlined: returned from a call, the axis goes through the stack and the
// per-pixel samplers wait on it.
[[gnu::always_inline]] inline TextureAxis axis_of_unit(float t, int side)
{
    const float X = t * static_cast<float>(side);
    const int first = std::max(0, std::min(static_cast<int>(std::floor(X)), side - 2));
    return {first, std::min(first + 1, side - 1), X - static_cast<float>(first)};
}

void sample(uint8_t* out, const Texture* t, float u, float v, int first_byte)
{
    if (!out)
        return;
    if (!t || !t->data || t->width <= 0 || t->height <= 0) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    tex_mix(out, *t, axis_of_unit(u, t->width), axis_of_unit(v, t->height), first_byte);
}

}  // namespace

TextureRef tex_create_empty(int width, int height, int /*bytes_per_pixel*/)
{
    if (auto size = gfx::checkPixelSize(width, height, "texture"); !size) {
        fnd::log("Texture: " + size.error().localizedDescription());
        return nullptr;
    }
    auto texture = std::make_unique<Texture>();
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (bytes == PostProcessBufferSize(g_width, g_height))
        texture->data = PostProcessBufferPool::shared().acquire(bytes);
    else
        texture->data.reset(new (std::nothrow) uint8_t[bytes]);
    if (!texture->data) {
        fnd::log("Texture: out of memory for " + std::to_string(width) + " x " + std::to_string(height));
        return nullptr;
    }
    texture->width = width;
    texture->height = height;
    texture->bytes_per_pixel = 4;
    return texture;
}

TextureRef tex_create(int width, int height, const uint8_t* pixels, int /*bytes_per_pixel*/, float x_factor,
                      float y_factor)
{
    return rescaled(width, height, pixels, x_factor, y_factor, false);
}

TextureRef tex_create_inv(int width, int height, const uint8_t* pixels, int /*bytes_per_pixel*/, float x_factor,
                          float y_factor)
{
    return rescaled(width, height, pixels, x_factor, y_factor, true);
}

TextureRef tex_create_from_file(std::string_view name)
{
    // The drawing is shared through the resource cache; the texture is the
    // caller's own copy, freed with the run like any other.
    const std::shared_ptr<const ImageEditable> editable = bundle_image_cache::named(name);
    if (!editable) {
        fnd::log("Texture: no bundle image \"" + std::string(name) + "\"");
        return nullptr;
    }
    if (!editable->data())
        return nullptr;
    TextureRef texture = tex_create_empty(static_cast<int>(editable->width()), static_cast<int>(editable->height()), 4);
    if (!texture)
        return nullptr;
    for (int y = 0; y < texture->height; ++y)
        std::memcpy(texture->pixel(0, y), editable->data() + size_t(y) * editable->bytesPerRow(),
                    size_t(texture->width) * 4);
    return texture;
}

void tex_free(TextureRef& texture)
{
    if (texture && texture->data) {
        const size_t bytes = size_t(texture->width) * size_t(texture->height) * 4;
        if (bytes == PostProcessBufferSize(g_width, g_height))
            PostProcessBufferPool::shared().recycle(std::move(texture->data), bytes);
    }
    texture.reset();
}

TextureAxis tex_axis_repeating(float u, int side) { return axis_of_unit(clamp_to_unit(wrap_unit(u)), side); }

TextureAxis tex_axis_clamped(float u, int side) { return axis_of_unit(clamp_to_unit(u), side); }

void tex_get_pixel_bilinear(uint8_t* out, const Texture* texture, float u, float v)
{
    sample(out, texture, clamp_to_unit(u), clamp_to_unit(v), 1);
}

void tex_get_pixel_bilinear_rgba(uint8_t* out, const Texture* texture, float u, float v)
{
    sample(out, texture, clamp_to_unit(wrap_unit(u)), clamp_to_unit(wrap_unit(v)), 0);
}
