#include "PostProcess/PostProcesses/PP_BrighterImage.h"

#include <cstddef>
#include <cstdint>

namespace {

// The current image's pixel, bytes read as floats; black outside the image.
RGBTriple readPixel(int x, int y)
{
    if (!gp_data || x < 0 || y < 0 || x >= g_width || y >= g_height)
        return {};
    const uint8_t* p = gp_data + (size_t(y) * size_t(g_width) + size_t(x)) * 4u;
    return {p[1] * 0.003921569f, p[2] * 0.003921569f, p[3] * 0.003921569f};
}

}  // namespace

PostProcessParameter* PP_BrighterImage::param_1()
{
    if (!m_param_1)
        m_param_1 = std::make_unique<PostProcessParameter>("Brightness", 0.1f, 3.0f, 1.4f);
    return m_param_1.get();
}

void PP_BrighterImage::prepare_for_process() { m_brightness = param_1()->value(); }

RGBTriple PP_BrighterImage::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple c = readPixel(x, y);
    return {c.r * m_brightness, c.g * m_brightness, c.b * m_brightness};
}
