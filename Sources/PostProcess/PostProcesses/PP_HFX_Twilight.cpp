#include "PostProcess/PostProcesses/PP_HFX_Twilight.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/Additional/ImageSamplers.h"
#include "PostProcess/BlendKernels.h"
#include "PostProcess/ColorKernels.h"

#include <cstddef>
#include <cstdint>

void PP_HFX_Twilight::prepare_for_process() { m_overbright = param_1()->value(); }

// Always inlined: a colour returned through memory costs a store-forwarding
// stall at every pixel of a span.
[[gnu::always_inline]] inline RGBTriple PP_HFX_Twilight::look(int x, int y) const
{
    const RGBTriple d = do_saturation(PostProcessReadPixel(x, y), 0.5f);
    const float o = m_overbright;
    const RGBTriple s{d.r * o, d.g * o, d.b * o};
    const RGBTriple b = blend_color_burn(s, RGBTriple{152.0f / 255.0f, 235.0f / 255.0f, 1.0f});
    const RGBTriple n = do_blur(x, y, 3.0f);
    const float glow =
        0.1f * ((((n.r - 0.5f) * 1.5f + 0.5f) + ((n.g - 0.5f) * 1.5f + 0.5f) + ((n.b - 0.5f) * 1.5f + 0.5f)) / 3.0f);
    return {b.r + glow, b.g + glow, b.b + glow};
}

RGBTriple PP_HFX_Twilight::process_pixel(int x, int y, int /*pass*/) { return look(x, y); }

void PP_HFX_Twilight::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    for (int i = 0; i < count; ++i, x += step_x)
        out[i] = look(x, y);
}
