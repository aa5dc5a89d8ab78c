#include "PostProcess/PostProcesses/PP_LessColors.h"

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

PostProcessParameter* PP_LessColors::param_1()
{
    if (!m_param_1)
        m_param_1 = std::make_unique<PostProcessParameter>("Saturation", 0.0f, 2.5f, 0.5f);
    return m_param_1.get();
}

void PP_LessColors::prepare_for_process() { m_saturation = param_1()->value(); }

RGBTriple PP_LessColors::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple s = readPixel(x, y);
    // Single precision throughout, unlike do_saturation (which sums its grey
    // in double): these effects keep to the plain per-pixel arithmetic.
    const float g = 0.33f * s.r + 0.59f * s.g + 0.11f * s.b;
    const float k = m_saturation;
    return {g + k * (s.r - g), g + k * (s.g - g), g + k * (s.b - g)};
}
