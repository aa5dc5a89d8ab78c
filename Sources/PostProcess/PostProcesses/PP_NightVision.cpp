#include "PostProcess/PostProcesses/PP_NightVision.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/Additional/ImageSamplers.h"

#include <cstddef>
#include <cstdint>

PostProcessParameter* PP_NightVision::param_1()
{
    if (!m_param_1)
        m_param_1 = std::make_unique<PostProcessParameter>("Amount", 1.0f, 10.0f, 5.0f);
    return m_param_1.get();
}

float PP_NightVision::factor(float g, float amount)
{
    if (!(g <= 0.4f))
        return 1.0f;
    return (g - 0.5f) * (g - 0.5f) * 3.0f * amount + 1.0f;
}

void PP_NightVision::prepare_for_process()
{
    m_param1v = param_1()->value();
    m_param2v = param_2() ? param_2()->value() : 0.0f;
}

RGBTriple PP_NightVision::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple b = do_blur3(x, y, 4, 1);
    float g = (b.r + b.g + b.b) / 3.0f;
    g = g < 0.0f ? 0.0f : (g > 1.0f ? 1.0f : g);
    const RGBTriple s = PostProcessReadPixel(x, y);
    if (g > 0.4f)
        return s;
    const float f = factor(g, m_param1v);
    return {s.r * f, s.g * f, s.b * f};
}
