#include "PostProcess/PostProcesses/PP_Normalize.h"

#include "PostProcess/PostProcessPixel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

RGBTriple PP_Normalize::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple s = PostProcessReadPixel(x, y);
    m_min_r = std::min(m_min_r, s.r);
    m_min_g = std::min(m_min_g, s.g);
    m_min_b = std::min(m_min_b, s.b);
    m_max_r = std::max(m_max_r, s.r);
    m_max_g = std::max(m_max_g, s.g);
    m_max_b = std::max(m_max_b, s.b);
    return s;
}
