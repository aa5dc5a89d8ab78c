#include "PostProcess/PostProcesses/PP_LessColors.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstddef>
#include <cstdint>

PostProcessParameter* PP_LessColors::param_1()
{
    if (!m_param_1)
        m_param_1 = std::make_unique<PostProcessParameter>("Saturation", 0.0f, 2.5f, 0.5f);
    return m_param_1.get();
}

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
