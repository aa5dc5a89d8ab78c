#include "PostProcess/PostProcesses/PP_HFX_BWComics.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/Additional/ImageSamplers.h"
#include "PostProcess/ColorKernels.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

void PP_HFX_BWComics::prepare_for_process() { m_contrast = param_1()->value(); }

RGBTriple PP_HFX_BWComics::process_pixel(int x, int y, int /*pass*/)
{
    const float e = do_edge_detection(x, y, 1.0f, false, 0.0f, 0.0f);
    const float q = std::trunc((1.0f - e) * 12.0f) / 12.0f;
    const RGBTriple s = do_saturation(PostProcessReadPixel(x, y), 0.5f);
    const float k = m_contrast;
    const float v =
        ((k * (s.r * q - 0.5f) + 0.5f) + (k * (s.g * q - 0.5f) + 0.5f) + (k * (s.b * q - 0.5f) + 0.5f)) / 3.0f;
    return {v, v, v};
}
