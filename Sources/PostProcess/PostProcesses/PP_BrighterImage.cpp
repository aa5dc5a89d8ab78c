#include "PostProcess/PostProcesses/PP_BrighterImage.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstddef>
#include <cstdint>

PostProcessParameter* PP_BrighterImage::param_1()
{
    if (!m_param_1)
        m_param_1 = std::make_unique<PostProcessParameter>("Brightness", 0.1f, 3.0f, 1.4f);
    return m_param_1.get();
}

void PP_BrighterImage::prepare_for_process() { m_brightness = param_1()->value(); }

RGBTriple PP_BrighterImage::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple c = PostProcessReadPixel(x, y);
    return {c.r * m_brightness, c.g * m_brightness, c.b * m_brightness};
}
