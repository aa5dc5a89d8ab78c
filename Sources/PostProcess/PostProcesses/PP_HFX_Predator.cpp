#include "PostProcess/PostProcesses/PP_HFX_Predator.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/ColorKernels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

inline RGBTriple PP_HFX_Predator::look(int x, int y) const
{
    const RGBTriple c = PostProcessReadPixel(x, y);
    const double g = (double(c.r) + double(c.g) + double(c.b)) / 3.0;
    const double l = smoothstep(0.0, 1.6, g);
    const double m = 6.0 * l;
    RGBTriple band;
    if (m < 1.0)
        band = {0.0f, 0.0f, 1.0f};
    else if (m < 2.0)
        band = {0.0f, 1.0f, 1.0f};
    else if (m < 3.0)
        band = {0.0f, 1.0f, 0.0f};
    else if (m < 4.0)
        band = {1.0f, 1.0f, 0.0f};
    else
        band = {1.0f, 0.0f, 0.0f};
    const float f = static_cast<float>(std::min(1.0, l + 0.5));
    return {band.r * f, band.g * f, band.b * f};
}

RGBTriple PP_HFX_Predator::process_pixel(int x, int y, int /*pass*/) { return look(x, y); }

void PP_HFX_Predator::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    for (int i = 0; i < count; ++i, x += step_x)
        out[i] = look(x, y);
}
