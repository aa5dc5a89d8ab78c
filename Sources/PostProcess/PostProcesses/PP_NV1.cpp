#include "PostProcess/PostProcesses/PP_NV1.h"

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

PostProcessParameter* PP_NV1::param_1()
{
    if (!m_param_1)
        m_param_1 = std::make_unique<PostProcessParameter>("br", 0.0f, 0.5f, 0.22f);
    return m_param_1.get();
}

PostProcessParameter* PP_NV1::param_2()
{
    if (!m_param_2)
        m_param_2 = std::make_unique<PostProcessParameter>("contr", 1.0f, 2.0f, 1.2f);
    return m_param_2.get();
}

void PP_NV1::prepare_for_process()
{
    m_contrast = param_1()->value();
    m_gamma_range = param_2()->value();
}

RGBTriple PP_NV1::process_pixel(int x, int y, int /*pass*/) { return readPixel(x, y); }
