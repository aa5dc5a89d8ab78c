#include "PostProcess/PostProcesses/PP_BurntColors.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/ColorKernels.h"

#include <cstddef>
#include <cstdint>

void PP_BurntColors::prepare_for_process() { m_scale = param_1()->value(); }

RGBTriple PP_BurntColors::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple c = PostProcessReadPixel(x, y);
    const float k = 3.0f * m_scale;
    const RGBTriple t{(c.r - 0.5f) * k + 0.5f, (c.g - 0.5f) * k + 0.5f, (c.b - 0.5f) * k + 0.5f};
    return do_saturation(t, 4.0f * m_scale);
}
