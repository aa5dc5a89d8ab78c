#include "PostProcess/PostProcesses/PP_Eff1.h"

#include "PostProcess/PostProcesses/PP_Sepia.h"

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

PostProcessParameter* PP_Eff1::param_1()
{
    if (!m_param_1)
        m_param_1 = std::make_unique<PostProcessParameter>("Amount", 0.0f, 1.0f, 1.0f);
    return m_param_1.get();
}

void PP_Eff1::prepare_for_process()
{
    // The sepia look's integer RGB-to-HSV routine gives the hue in degrees
    // and the saturation 0..255 of the same colour.
    int v = 0;
    getHsv(162, 128, 101, &sepiaH, &sepiaS, &v);
}

RGBTriple PP_Eff1::process_pixel(int x, int y, int /*pass*/) { return readPixel(x, y); }
