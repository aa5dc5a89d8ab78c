#include "PostProcess/PostProcesses/PP_BW.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstddef>
#include <cstdint>

void PP_BW::prepare_for_process()
{
    m_contrast = param_1()->value();
    m_overbright = param_2()->value();
}

RGBTriple PP_BW::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple c = PostProcessReadPixel(x, y);
    const float r = (c.r - 0.5f) * m_contrast + 0.5f;
    const float g = (c.g - 0.5f) * m_contrast + 0.5f;
    const float b = (c.b - 0.5f) * m_contrast + 0.5f;
    const float v = m_overbright * ((r + g + b) / 3.0f);
    return {v, v, v};
}
