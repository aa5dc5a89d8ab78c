#include "PostProcess/PostProcesses/PP_Invert.h"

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

PostProcessParameter* PP_Invert::param_1()
{
    if (!m_param_1)
        m_param_1 = std::make_unique<PostProcessParameter>("Contrast", 0.5f, 2.0f, 1.0f);
    return m_param_1.get();
}

void PP_Invert::prepare_for_process() { m_contrast = param_1()->value(); }

RGBTriple PP_Invert::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple s = readPixel(x, y);
    const float k = m_contrast;
    return {1.0f - ((s.r - 0.5f) * k + 0.5f), 1.0f - ((s.g - 0.5f) * k + 0.5f), 1.0f - ((s.b - 0.5f) * k + 0.5f)};
}
