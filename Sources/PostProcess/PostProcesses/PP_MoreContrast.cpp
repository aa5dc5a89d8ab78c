#include "PostProcess/PostProcesses/PP_MoreContrast.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstddef>
#include <cstdint>

void PP_MoreContrast::prepare_for_process() { m_contrast = param_1()->value(); }

RGBTriple PP_MoreContrast::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple s = PostProcessReadPixel(x, y);
    const float k = m_contrast;
    return {(s.r - 0.5f) * k + 0.5f, (s.g - 0.5f) * k + 0.5f, (s.b - 0.5f) * k + 0.5f};
}
