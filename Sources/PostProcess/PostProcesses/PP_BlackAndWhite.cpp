#include "PostProcess/PostProcesses/PP_BlackAndWhite.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstddef>
#include <cstdint>

PostProcessParameter* PP_BlackAndWhite::param_1()
{
    if (!m_param_1)
        m_param_1 = std::make_unique<PostProcessParameter>("Contrast", 0.4f, 2.0f, 1.0f);
    return m_param_1.get();
}

void PP_BlackAndWhite::prepare_for_process() { m_contrast = param_1()->value(); }

RGBTriple PP_BlackAndWhite::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple c = PostProcessReadPixel(x, y);
    // The grey is summed in double from the float channels and kept as a
    // float; the contrast is then applied in double and rounded once.
    const float v = static_cast<float>(0.33 * double(c.r) + 0.59 * double(c.g) + 0.11 * double(c.b));
    const float out = static_cast<float>((double(v) - 0.5) * double(m_contrast) + 0.5);
    return {out, out, out};
}
