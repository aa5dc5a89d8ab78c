#include "PostProcess/PostProcesses/PP_XRay.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstddef>
#include <cstdint>

void PP_XRay::prepare_for_process()
{
    m_contrast = param_1()->value();
    m_overbright = param_2()->value();
}

RGBTriple PP_XRay::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple s = PostProcessReadPixel(x, y);
    const float h = 1.0f - (s.r + s.g + s.b) / 3.0f;
    const float v = h * m_overbright;
    const RGBTriple L{155.0f / 255.0f, 189.0f / 255.0f, 233.0f / 255.0f};
    return {(v * L.r - 0.5f) * m_contrast + 0.5f, (v * L.g - 0.5f) * m_contrast + 0.5f,
            (v * L.b - 0.5f) * m_contrast + 0.5f};
}
