#include "PostProcess/PostProcesses/PP_HFX_ColorComics.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/Additional/ImageSamplers.h"
#include "PostProcess/ColorKernels.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

int PP_HFX_ColorComics::levelsFor(float posterize)
{
    // Also keeps NaN and huge values out of the float-to-int conversion.
    if (!(posterize >= 1.0f))
        return 1;
    if (posterize >= 65536.0f)
        return 65536;
    return static_cast<int>(posterize);
}

void PP_HFX_ColorComics::prepare_for_process()
{
    m_posterize = levelsFor(param_1()->value());
    m_contrast = param_2()->value();
}

RGBTriple PP_HFX_ColorComics::process_pixel(int x, int y, int /*pass*/)
{
    const float e = do_edge_detection(x, y, 1.0f, false, 0.0f, 0.0f);
    const float n = static_cast<float>(m_posterize);
    const float q = std::trunc((1.0f - e) * n) / n;
    const RGBTriple s = do_saturation(PostProcessReadPixel(x, y), 0.5f);
    const float k = m_contrast;
    return {k * (s.r * q - 0.5f) + 0.5f, k * (s.g * q - 0.5f) + 0.5f, k * (s.b * q - 0.5f) + 0.5f};
}
