#include "PostProcess/PostProcesses/PP_ArtNoise.h"

#include "PostProcess/PostProcessPixel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A parameter's whole part, with NaN and values beyond int kept out of the conversion.
int wholePart(float v)
{
    if (!(v > -1.0e6f))
        return v != v ? 0 : -1000000;
    if (v >= 1.0e6f)
        return 1000000;
    return static_cast<int>(v);
}

}  // namespace

int PP_ArtNoise::radiusFor(int amount, int w, int h)
{
    const int side = std::min(w, h);
    const float r = static_cast<float>(amount) / 500.0f * static_cast<float>(side);
    const int limit = std::max(std::max(w, h), 0);
    if (!(r > 0.0f))
        return 0;
    if (r >= static_cast<float>(limit))
        return limit;
    return static_cast<int>(r);
}

void PP_ArtNoise::prepare_for_process()
{
    m_noise_radius = wholePart(param_1()->value());
    m_gamma_range = param_2()->value();
    m_radius_px = radiusFor(m_noise_radius, m_width, m_height);
    m_offset_divider = ExactDivider(uint64_t(2 * m_radius_px + 1), uint64_t(INT32_MAX));
    const float g = m_gamma_range;
    m_brightness.resize(kBrightnessSteps);
    for (int k = 0; k < kBrightnessSteps; ++k) {
        const float u = static_cast<float>(k) / 5000.0f;
        m_brightness[size_t(k)] = 1.0f - g + u * (2.0f * g);
    }
}

RGBTriple PP_ArtNoise::process_pixel(int x, int y, int /*pass*/)
{
    int32_t values[3];
    draw_pixel_values(values);
    return process_pixel_from_values(x, y, values);
}

inline RGBTriple PP_ArtNoise::noisyPixel(int x, int y, const int32_t* values) const
{
    const int r = m_radius_px;
    const int dx = offset(values[0]);
    const int dy = offset(values[1]);
    int sx = x + dx - r;
    int sy = y + dy - r;
    // Each axis falls back on the pixel's own coordinate by itself.
    if (sx < 0 || sx >= g_width)
        sx = x;
    if (sy < 0 || sy >= g_height)
        sy = y;
    const RGBTriple c = PostProcessReadPixel(sx, sy);
    const float f = m_brightness[size_t(values[2] % kBrightnessSteps)];
    return {f * c.r, f * c.g, f * c.b};
}

RGBTriple PP_ArtNoise::process_pixel_from_values(int x, int y, const int32_t* values)
{
    return noisyPixel(x, y, values);
}

void PP_ArtNoise::process_span_from_values(int x, int y, int count, const int32_t* values, size_t stride,
                                           RGBTriple* out)
{
    for (int i = 0; i < count; ++i, x += step_x, values += stride)
        out[i] = noisyPixel(x, y, values);
}
