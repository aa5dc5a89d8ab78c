#include "PostProcess/PostProcesses/PP_ArtFilter4.h"

#include "PostProcess/PostProcessPixel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

int PP_ArtFilter4::levelsForAmount(float amount)
{
    // Also keeps NaN and huge values out of the float-to-int conversion.
    if (!(amount >= 1.0f))
        return 1;
    if (amount >= 65536.0f)
        return 65536;
    return static_cast<int>(amount);
}

namespace {

float level(float v, float n) { return std::trunc(v * n) / n; }

}  // namespace

void PP_ArtFilter4::prepare_for_process()
{
    m_amount = levelsForAmount(param_1()->value());
    const float n = static_cast<float>(m_amount);
    m_channel = PostProcessChannelTable([n](float v) { return level(v, n); });
    m_stored = PostProcessStoredChannelBytes(m_channel);
}

RGBTriple PP_ArtFilter4::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple c = PostProcessReadPixel(x, y);
    const float n = static_cast<float>(m_amount);
    return {level(c.r, n), level(c.g, n), level(c.b, n)};
}

void PP_ArtFilter4::process_span(int x, int y, int count, int pass, RGBTriple* out)
{
    if (!PostProcessChannelTableAlongRow(x, y, count, step_x, out, m_channel))
        PostProcess::process_span(x, y, count, pass, out);
}
