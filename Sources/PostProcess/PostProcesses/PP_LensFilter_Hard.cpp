#include "PostProcess/PostProcesses/PP_LensFilter_Hard.h"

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

std::string PP_LensFilter_Hard::get_name() const
{
    const char* colour = colourName(m_type);
    if (*colour == '\0')
        return "Lenses Mono";
    return std::string(colour) + " Lense Mono";
}

RGBTriple PP_LensFilter_Hard::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple s = readPixel(x, y);
    const RGBTriple l = lensColor(m_type);
    const float k = m_contrast_factor;
    const float g = (((s.r - 0.5f) * k + 0.5f) + ((s.g - 0.5f) * k + 0.5f) + ((s.b - 0.5f) * k + 0.5f)) / 3.0f;
    return {g * l.r, g * l.g, g * l.b};
}
