#include "PostProcess/PostProcesses/PP_NV1.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstddef>
#include <cstdint>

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

RGBTriple PP_NV1::process_pixel(int x, int y, int /*pass*/) { return PostProcessReadPixel(x, y); }
