#include "PostProcess/PostProcesses/PP_BurntColors.h"

#include "PostProcess/ColorKernels.h"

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

PostProcessParameter* PP_BurntColors::param_1()
{
    if (!m_param_1)
        m_param_1 = std::make_unique<PostProcessParameter>("Amount", 0.3f, 1.5f, 1.0f);
    return m_param_1.get();
}

void PP_BurntColors::prepare_for_process() { m_scale = param_1()->value(); }

RGBTriple PP_BurntColors::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple c = readPixel(x, y);
    const float k = 3.0f * m_scale;
    const RGBTriple t{(c.r - 0.5f) * k + 0.5f, (c.g - 0.5f) * k + 0.5f, (c.b - 0.5f) * k + 0.5f};
    return do_saturation(t, 4.0f * m_scale);
}
