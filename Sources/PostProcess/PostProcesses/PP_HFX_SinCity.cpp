#include "PostProcess/PostProcesses/PP_HFX_SinCity.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/ColorKernels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

void PP_HFX_SinCity::prepare_for_process()
{
    m_contrast = param_1()->value();
    m_saturation = param_2()->value();
}

RGBTriple PP_HFX_SinCity::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple c = PostProcessReadPixel(x, y);
    const float k = m_contrast;
    const float h = ((((c.r - 0.5f) * k + 0.5f) + ((c.g - 0.5f) * k + 0.5f) + ((c.b - 0.5f) * k + 0.5f)) / 3.0f) * 1.4f;
    const float rb = c.r - c.b, rg = c.r - c.g;
    if (rb > 0.0f && rg > 0.0f) {
        const float d = std::min(rb, rg);
        if (d > 0.19f) {
            const float w = (d - 0.19f) * 2.0f;
            const RGBTriple s = do_saturation(c, m_saturation);
            return {h + w * (s.r - h), h + w * (s.g - h), h + w * (s.b - h)};
        }
    }
    return {h, h, h};
}
