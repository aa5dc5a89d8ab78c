#include "PostProcess/PostProcesses/PP_Gamma.h"

#include "PostProcess/PostProcessPixel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

float PP_Gamma::apply(float v, float gamma)
{
    if (!(gamma > 0.0f))
        return v >= 1.0f ? 1.0f : 0.0f;
    const float p = static_cast<float>(std::pow(double(v), 1.0 / double(gamma)));
    return p < 1.0f ? p : 1.0f;
}

void PP_Gamma::prepare_for_process() { m_gamma = param_1()->value(); }

RGBTriple PP_Gamma::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple c = PostProcessReadPixel(x, y);
    return {apply(c.r, m_gamma), apply(c.g, m_gamma), apply(c.b, m_gamma)};
}
