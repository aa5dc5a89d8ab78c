#include "PostProcess/PostProcesses/PP_Normalize.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// The current image's pixel, bytes read as floats; black outside the image.
RGBTriple readPixel(int x, int y)
{
    if (!gp_data || x < 0 || y < 0 || x >= g_width || y >= g_height)
        return {};
    const uint8_t* p = gp_data + (size_t(y) * size_t(g_width) + size_t(x)) * 4u;
    return {p[1] * 0.003921569f, p[2] * 0.003921569f, p[3] * 0.003921569f};
}

}  // namespace

RGBTriple PP_Normalize::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple s = readPixel(x, y);
    m_min_r = std::min(m_min_r, s.r);
    m_min_g = std::min(m_min_g, s.g);
    m_min_b = std::min(m_min_b, s.b);
    m_max_r = std::max(m_max_r, s.r);
    m_max_g = std::max(m_max_g, s.g);
    m_max_b = std::max(m_max_b, s.b);
    return s;
}
