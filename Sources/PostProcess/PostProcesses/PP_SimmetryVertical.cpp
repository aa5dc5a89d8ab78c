#include "PostProcess/PostProcesses/PP_SimmetryVertical.h"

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

RGBTriple PP_SimmetryVertical::process_pixel(int x, int y, int /*pass*/)
{
    const int hw = m_width / 2;
    return readPixel(x > hw ? 2 * hw - x : x, y);
}
