#include "PostProcess/PostProcesses/PP_BlackAndWhite.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstddef>
#include <cstdint>

void PP_BlackAndWhite::prepare_for_process() { m_contrast = param_1()->value(); }

namespace {

// The grey is summed in double from the float channels and kept as a float;
// the contrast is then applied in double and rounded once.
RGBTriple grey(const RGBTriple& c, float contrast)
{
    const float v = static_cast<float>(0.33 * double(c.r) + 0.59 * double(c.g) + 0.11 * double(c.b));
    const float out = static_cast<float>((double(v) - 0.5) * double(contrast) + 0.5);
    return {out, out, out};
}

}  // namespace

RGBTriple PP_BlackAndWhite::process_pixel(int x, int y, int /*pass*/)
{
    return grey(PostProcessReadPixel(x, y), m_contrast);
}

void PP_BlackAndWhite::process_span(int x, int y, int count, int pass, RGBTriple* out)
{
    const auto look = [this](const uint8_t* p) {
        return grey({p[1] * kPostProcessByteScale, p[2] * kPostProcessByteScale, p[3] * kPostProcessByteScale},
                    m_contrast);
    };
    if (!PostProcessLookAlongRow(x, y, count, step_x, out, look))
        PostProcess::process_span(x, y, count, pass, out);
}
