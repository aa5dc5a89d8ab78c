#include "PostProcess/PostProcesses/PP_Invert.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstddef>
#include <cstdint>

PostProcessParameter* PP_Invert::param_1()
{
    if (!m_param_1)
        m_param_1 = std::make_unique<PostProcessParameter>("Contrast", 0.5f, 2.0f, 1.0f);
    return m_param_1.get();
}

void PP_Invert::prepare_for_process() { m_contrast = param_1()->value(); }

RGBTriple PP_Invert::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple s = PostProcessReadPixel(x, y);
    const float k = m_contrast;
    return {1.0f - ((s.r - 0.5f) * k + 0.5f), 1.0f - ((s.g - 0.5f) * k + 0.5f), 1.0f - ((s.b - 0.5f) * k + 0.5f)};
}
