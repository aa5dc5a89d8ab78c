#include "PostProcess/PostProcesses/PP_Invert.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstddef>
#include <cstdint>

namespace {

float inverted(float v, float k) { return 1.0f - ((v - 0.5f) * k + 0.5f); }

}  // namespace

void PP_Invert::prepare_for_process()
{
    m_contrast = param_1()->value();
    const float k = m_contrast;
    m_channel = PostProcessChannelTable([k](float v) { return inverted(v, k); });
    m_stored = PostProcessStoredChannelBytes(m_channel);
}

RGBTriple PP_Invert::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple s = PostProcessReadPixel(x, y);
    return {inverted(s.r, m_contrast), inverted(s.g, m_contrast), inverted(s.b, m_contrast)};
}

void PP_Invert::process_span(int x, int y, int count, int pass, RGBTriple* out)
{
    if (!PostProcessChannelTableAlongRow(x, y, count, step_x, out, m_channel))
        PostProcess::process_span(x, y, count, pass, out);
}
