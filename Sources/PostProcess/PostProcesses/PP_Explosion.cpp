#include "PostProcess/PostProcesses/PP_Explosion.h"

#include "PostProcess/PostProcessPixel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// The whole part of a centre coordinate; the centre is not clamped, so
// huge or NaN values are brought to something an int holds.
int centreCoordinate(float v)
{
    if (!(v == v))
        return 0;
    return static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f));
}

}  // namespace

PostProcessParameter* PP_Explosion::param_1()
{
    if (!m_param_1)
        m_param_1 = std::make_unique<PostProcessParameter>("Amount", 2.0f, 25.0f, 10.0f);
    return m_param_1.get();
}

PostProcessParameter* PP_Explosion::param_2()
{
    if (!m_param_2)
        m_param_2 = std::make_unique<PostProcessParameter>("Radius", 1.0f, 10.0f, 5.0f);
    return m_param_2.get();
}

void PP_Explosion::prepare_for_process()
{
    m_blur_scale = param_1()->value();
    m_canter_radius = param_2()->value();
    const gfx::Point centre = newEffectCenter();
    m_cx = centreCoordinate(centre.x);
    m_cy = centreCoordinate(centre.y);
}

float PP_Explosion::distance_factor(int dx, int dy, int width, int height)
{
    const double ddx = dx, ddy = dy;
    const float d = static_cast<float>(std::trunc(std::sqrt(ddx * ddx + ddy * ddy)));
    const int longer = std::max(1, std::max(width, height));
    return d / static_cast<float>(longer);
}

float PP_Explosion::blur_length(float f, float radius)
{
    const float v = radius * (f * f);
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

RGBTriple PP_Explosion::process_pixel(int x, int y, int /*pass*/)
{
    if (!gp_data || x < 0 || y < 0 || x >= g_width || y >= g_height)
        return {};
    // In 64 bits: a centre far outside the image must not overflow.
    const double dx = double(x) - double(m_cx), dy = double(y) - double(m_cy);
    const float d = static_cast<float>(std::trunc(std::sqrt(dx * dx + dy * dy)));
    const uint8_t* own = gp_data + (size_t(y) * size_t(g_width) + size_t(x)) * 4u;
    // At the centre the direction is 0 / 0: the pixel keeps its colour.
    if (!(d > 0.0f))
        return {own[1] * kPostProcessByteScale, own[2] * kPostProcessByteScale, own[3] * kPostProcessByteScale};
    const float f = d / static_cast<float>(std::max(1, std::max(m_width, m_height)));
    const float v = blur_length(f, m_canter_radius);
    const float fdx = static_cast<float>(dx), fdy = static_cast<float>(dy);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float W = static_cast<float>(g_width), H = static_cast<float>(g_height);
    // The positions first, in a loop of its own without branches, so that
    // the compiler can divide for several samples at once.
    constexpr int kSamples = 16;
    float sxs[kSamples], sys[kSamples];
    for (int n = 0; n < kSamples; ++n) {
        const float step = v * m_blur_scale * static_cast<float>(n);
        sxs[n] = fx - step * fdx / d;
        sys[n] = fy - step * fdy / d;
    }
    float sr = 0.0f, sg = 0.0f, sb = 0.0f;
    int kept = 0;
    for (int n = 0; n < kSamples; ++n) {
        const float sx = sxs[n], sy = sys[n];
        // Truncated toward zero: from -1 on the left and past the last
        // column (and NaN) the sample is outside and is skipped.
        if (!(sx > -1.0f && sx < W && sy > -1.0f && sy < H))
            continue;
        const uint8_t* p = gp_data + (size_t(static_cast<int>(sy)) * size_t(g_width) + size_t(static_cast<int>(sx))) * 4u;
        sr += p[1] * kPostProcessByteScale;
        sg += p[2] * kPostProcessByteScale;
        sb += p[3] * kPostProcessByteScale;
        ++kept;
    }
    // Sample 0 is the pixel itself, so one is always kept unless the
    // parameters are not numbers.
    if (kept == 0)
        return {own[1] * kPostProcessByteScale, own[2] * kPostProcessByteScale, own[3] * kPostProcessByteScale};
    const float n = static_cast<float>(kept);
    return {sr / n, sg / n, sb / n};
}
