#include "PostProcess/PostProcesses/PP_ArtFilter4.h"

#include "PostProcess/PostProcessPixel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

PostProcessParameter* PP_ArtFilter4::param_1()
{
    if (!m_param_1)
        m_param_1 = std::make_unique<PostProcessParameter>("Amount", 2.0f, 8.0f, 5.0f);
    return m_param_1.get();
}

int PP_ArtFilter4::levelsForAmount(float amount)
{
    // Also keeps NaN and huge values out of the float-to-int conversion.
    if (!(amount >= 1.0f))
        return 1;
    if (amount >= 65536.0f)
        return 65536;
    return static_cast<int>(amount);
}

void PP_ArtFilter4::prepare_for_process() { m_amount = levelsForAmount(param_1()->value()); }

RGBTriple PP_ArtFilter4::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple c = PostProcessReadPixel(x, y);
    const float n = static_cast<float>(m_amount);
    return {std::trunc(c.r * n) / n, std::trunc(c.g * n) / n, std::trunc(c.b * n) / n};
}
