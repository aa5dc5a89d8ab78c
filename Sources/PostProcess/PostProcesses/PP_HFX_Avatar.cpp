#include "PostProcess/PostProcesses/PP_HFX_Avatar.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/Additional/ImageSamplers.h"
#include "PostProcess/ColorKernels.h"

#include <cstddef>
#include <cstdint>

void PP_HFX_Avatar::prepare_for_process() { m_contrast = param_1()->value(); }

RGBTriple PP_HFX_Avatar::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple c = PostProcessReadPixel(x, y);
    const HSLValue hsl = RGBToHSL(c.r, c.g, c.b);
    float h = hsl.h + 0.5f;
    const float s = static_cast<float>(double(hsl.s) * 1.3);
    if (h < -1.0f)
        h += 1.0f;
    else if (h > 1.0f)
        h -= 1.0f;
    const RGBTriple t = HSLToRGB(h, s, hsl.l);
    const RGBTriple b = do_blur(x, y, 3.0f);
    const float glow =
        0.1f * ((((b.r - 0.5f) * 1.5f + 0.5f) + ((b.g - 0.5f) * 1.5f + 0.5f) + ((b.b - 0.5f) * 1.5f + 0.5f)) / 3.0f);
    const float k = m_contrast;
    return {k * (t.r - 0.5f) + 0.5f + glow, k * (t.g - 0.5f) + 0.5f + glow, k * (t.b - 0.5f) + 0.5f + glow};
}
