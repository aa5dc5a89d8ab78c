#include "PostProcess/PostProcesses/PP_LessColors.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstddef>
#include <cstdint>

void PP_LessColors::prepare_for_process() { m_saturation = param_1()->value(); }

RGBTriple PP_LessColors::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple s = PostProcessReadPixel(x, y);
    // Single precision throughout, unlike do_saturation (which sums its grey
    // in double): these effects keep to the plain per-pixel arithmetic.
    const float g = 0.33f * s.r + 0.59f * s.g + 0.11f * s.b;
    const float k = m_saturation;
    return {g + k * (s.r - g), g + k * (s.g - g), g + k * (s.b - g)};
}
