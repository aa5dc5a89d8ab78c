#include "PostProcess/PostProcesses/PP_Explosion.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/Additional/ChannelLanes.h"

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

float PP_Explosion::blur_length(float f, float radius) { return clamp_to_unit(radius * (f * f)); }

RGBTriple PP_Explosion::process_pixel(int x, int y, int /*pass*/)
{
    if (!gp_data || x < 0 || y < 0 || x >= g_width || y >= g_height)
        return {};
    // In 64 bits: a centre far outside the image must not overflow.
    const double dx = double(x) - double(m_cx), dy = double(y) - double(m_cy);
    const float d = static_cast<float>(std::trunc(std::sqrt(dx * dx + dy * dy)));
    const uint8_t* own = PostProcessPixelAddress(x, y);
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
        const uint8_t* p = PostProcessPixelAddress(static_cast<int>(sx), static_cast<int>(sy));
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

void PP_Explosion::process_span(int x, int y, int count, int pass, RGBTriple* out)
{
    const int step = step_x;
    if (!gp_data || count <= 0 || step <= 0 || x < 0 || y < 0 || y >= g_height ||
        static_cast<long long>(x) + static_cast<long long>(count - 1) * step >= g_width) {
        PostProcess::process_span(x, y, count, pass, out);
        return;
    }
    int k = 0;
    for (; k + 4 <= count; k += 4)
        blur_four(x + k * step, step, y, out + k);
    for (; k < count; ++k)
        out[k] = process_pixel(x + k * step, y, pass);
}

void PP_Explosion::blur_four(int x, int step, int y, RGBTriple* out) const
{
    // Each pixel's distance, blur length and direction as process_pixel
    // works them out.
    float d[4], v[4], fdx[4], fdy[4], fx[4];
    const float longer = static_cast<float>(std::max(1, std::max(m_width, m_height)));
    for (int k = 0; k < 4; ++k) {
        const int px = x + k * step;
        const double dx = double(px) - double(m_cx), dy = double(y) - double(m_cy);
        d[k] = static_cast<float>(std::trunc(std::sqrt(dx * dx + dy * dy)));
        v[k] = blur_length(d[k] / longer, m_canter_radius);
        fdx[k] = static_cast<float>(dx);
        fdy[k] = static_cast<float>(dy);
        fx[k] = static_cast<float>(px);
    }
    const Float4 D = load_vector<Float4>(d), V = load_vector<Float4>(v);
    const Float4 FDX = load_vector<Float4>(fdx), FDY = load_vector<Float4>(fdy), FX = load_vector<Float4>(fx);
    const Float4 FY = Float4{} + static_cast<float>(y);
    const Float4 low = Float4{} - 1.0f, W = Float4{} + static_cast<float>(g_width),
                 H = Float4{} + static_cast<float>(g_height);
    // A sample outside the image adds +0 to its pixel's sums, which leaves
    // them as they are (they start at +0 and only grow), and is not counted.
    Float4 sr{}, sg{}, sb{};
    PixelLanes kept{};
    for (int n = 0; n < 16; ++n) {
        const Float4 stepLength = V * m_blur_scale * static_cast<float>(n);
        const Float4 sx = FX - stepLength * FDX / D;
        const Float4 sy = FY - stepLength * FDY / D;
        const PixelLanes inside = (sx > low) & (sx < W) & (sy > low) & (sy < H);
        // Outside (and NaN) positions become 0 before they are truncated.
        const PixelLanes ix = __builtin_convertvector(Float4(PixelLanes(sx) & inside), PixelLanes);
        const PixelLanes iy = __builtin_convertvector(Float4(PixelLanes(sy) & inside), PixelLanes);
        // Built from the four words directly: stored and read back as one
        // vector they would wait for the stores to drain.
        const auto word = [&](int k) { return pixel_word(PostProcessPixelAddress(ix[k], iy[k])); };
        const PixelLanes words = {word(0), word(1), word(2), word(3)};
        const ChannelLanes c = channels_of_words(words & inside);
        sr += c.r;
        sg += c.g;
        sb += c.b;
        kept -= inside;
    }
    const Float4 count = __builtin_convertvector(kept, Float4);
    const Float4 r = sr / count, g = sg / count, b = sb / count;
    for (int k = 0; k < 4; ++k) {
        // The centre pixel, and a pixel with no sample kept (only from
        // parameters that are not numbers), keeps its colour.
        if (!(d[k] > 0.0f) || kept[k] == 0) {
            const uint8_t* own = PostProcessPixelAddress(x + k * step, y);
            out[k] = {own[1] * kPostProcessByteScale, own[2] * kPostProcessByteScale, own[3] * kPostProcessByteScale};
        } else {
            out[k] = {r[k], g[k], b[k]};
        }
    }
}
