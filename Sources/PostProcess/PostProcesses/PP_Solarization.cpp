#include "PostProcess/PostProcesses/PP_Solarization.h"

#include "PostProcess/PostProcessPixel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

void PP_Solarization::prepare_for_process() { m_contrast = param_1()->value(); }

RGBTriple PP_Solarization::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple s = PostProcessReadPixel(x, y);
    const float k = m_contrast;
    const float r = 2.0f * std::fabs(s.r - 0.5f), g = 2.0f * std::fabs(s.g - 0.5f), b = 2.0f * std::fabs(s.b - 0.5f);
    return {(r - 0.5f) * k + 0.5f, (g - 0.5f) * k + 0.5f, (b - 0.5f) * k + 0.5f};
}
