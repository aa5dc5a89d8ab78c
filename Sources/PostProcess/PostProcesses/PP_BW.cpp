#include "PostProcess/PostProcesses/PP_BW.h"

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

PostProcessParameter* PP_BW::param_1()
{
    if (!m_param_1)
        m_param_1 = std::make_unique<PostProcessParameter>("Contrast", 0.5f, 5.0f, 4.0f);
    return m_param_1.get();
}

PostProcessParameter* PP_BW::param_2()
{
    if (!m_param_2)
        m_param_2 = std::make_unique<PostProcessParameter>("Brightness", 1.0f, 5.0f, 3.0f);
    return m_param_2.get();
}

void PP_BW::prepare_for_process()
{
    m_contrast = param_1()->value();
    m_overbright = param_2()->value();
}

RGBTriple PP_BW::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple c = readPixel(x, y);
    const float r = (c.r - 0.5f) * m_contrast + 0.5f;
    const float g = (c.g - 0.5f) * m_contrast + 0.5f;
    const float b = (c.b - 0.5f) * m_contrast + 0.5f;
    const float v = m_overbright * ((r + g + b) / 3.0f);
    return {v, v, v};
}
