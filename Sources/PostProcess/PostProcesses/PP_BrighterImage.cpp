#include "PostProcess/PostProcesses/PP_BrighterImage.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstddef>
#include <cstdint>

void PP_BrighterImage::prepare_for_process() { m_brightness = param_1()->value(); }

RGBTriple PP_BrighterImage::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple c = PostProcessReadPixel(x, y);
    return {c.r * m_brightness, c.g * m_brightness, c.b * m_brightness};
}
