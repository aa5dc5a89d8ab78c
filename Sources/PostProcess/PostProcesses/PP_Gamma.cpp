#include "PostProcess/PostProcesses/PP_Gamma.h"

#include <cmath>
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

PostProcessParameter* PP_Gamma::param_1()
{
    if (!m_param_1)
        m_param_1 = std::make_unique<PostProcessParameter>("Gamma", 0.1f, 1.9f, 1.0f);
    return m_param_1.get();
}

float PP_Gamma::apply(float v, float gamma)
{
    if (!(gamma > 0.0f))
        return v >= 1.0f ? 1.0f : 0.0f;
    const float p = static_cast<float>(std::pow(double(v), 1.0 / double(gamma)));
    return p < 1.0f ? p : 1.0f;
}

void PP_Gamma::prepare_for_process() { m_gamma = param_1()->value(); }

RGBTriple PP_Gamma::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple c = readPixel(x, y);
    return {apply(c.r, m_gamma), apply(c.g, m_gamma), apply(c.b, m_gamma)};
}
