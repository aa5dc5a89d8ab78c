#include "PostProcess/PostProcesses/PP_ArtQuad.h"

#include "PostProcess/PostProcessPixel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

std::string PP_ArtQuad::get_name() const
{
    if (m_type >= 0 && m_type <= 9)
        return "Art Quad " + std::to_string(m_type + 1);
    return "none";
}

void PP_ArtQuad::prepare_for_process()
{
    // Read once here rather than per pixel, so the worker never makes the
    // parameter while the main thread might.
    m_border = param_1()->value();
}

RGBTriple PP_ArtQuad::process_pixel(int x, int y, int /*pass*/)
{
    if (!gp_data || x < 0 || y < 0 || x >= g_width || y >= g_height)
        return {};
    if (m_type != 0 && m_type != 3) {
        const float w = m_border;
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        const float W = static_cast<float>(g_width), H = static_cast<float>(g_height);
        const bool outer = fx < w || fy < w || fx >= W - w || fy >= H - w;
        const bool cross = std::fabs(fx - W / 2.0f) < w / 2.0f || std::fabs(fy - H / 2.0f) < w / 2.0f;
        if (outer || cross) {
            const float level = m_type == 5 ? 0.0f : ((m_type == 2 || m_type == 8 || m_type == 9) ? 0.5f : 1.0f);
            return {level, level, level};
        }
    }
    // Each quadrant shows the whole photo at half size.
    int sx = 2 * x, sy = 2 * y;
    if (sx >= g_width)
        sx -= g_width;
    if (sy >= g_height)
        sy -= g_height;
    const uint8_t* p = PostProcessPixelAddress(sx, sy);
    return {p[1] * kPostProcessByteScale, p[2] * kPostProcessByteScale, p[3] * kPostProcessByteScale};
}
