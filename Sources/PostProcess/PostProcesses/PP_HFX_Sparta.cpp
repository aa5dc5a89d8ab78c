#include "PostProcess/PostProcesses/PP_HFX_Sparta.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/BlendKernels.h"
#include "PostProcess/ColorKernels.h"

#include <cstddef>
#include <cstdint>

void PP_HFX_Sparta::prepare_for_process()
{
    m_contrast = param_1()->value();
    m_overbright = param_2()->value();
}

inline RGBTriple PP_HFX_Sparta::look(int x, int y) const
{
    const RGBTriple c = PostProcessReadPixel(x, y);
    const float k = m_contrast, o = m_overbright;
    const RGBTriple t{((c.r - 0.5f) * k + 0.5f) * o, ((c.g - 0.5f) * k + 0.5f) * o, ((c.b - 0.5f) * k + 0.5f) * o};
    const RGBTriple s = do_saturation(t, 0.35f);
    return blend_overlay(s, RGBTriple{134.0f / 255.0f, 87.0f / 255.0f, 0.0f});
}

RGBTriple PP_HFX_Sparta::process_pixel(int x, int y, int /*pass*/) { return look(x, y); }

void PP_HFX_Sparta::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    for (int i = 0; i < count; ++i, x += step_x)
        out[i] = look(x, y);
}
