#include "PostProcess/PostProcesses/PP_LensFilter_Hard.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstddef>
#include <cstdint>

std::string PP_LensFilter_Hard::get_name() const
{
    const char* colour = colourName(m_type);
    if (*colour == '\0')
        return "Lenses Mono";
    return std::string(colour) + " Lense Mono";
}

RGBTriple PP_LensFilter_Hard::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple s = PostProcessReadPixel(x, y);
    const RGBTriple l = lensColor(m_type);
    const float k = m_contrast_factor;
    const float g = (((s.r - 0.5f) * k + 0.5f) + ((s.g - 0.5f) * k + 0.5f) + ((s.b - 0.5f) * k + 0.5f)) / 3.0f;
    return {g * l.r, g * l.g, g * l.b};
}
