#include "PostProcess/PostProcesses/PP_SimmetryVertical.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstddef>
#include <cstdint>

RGBTriple PP_SimmetryVertical::process_pixel(int x, int y, int /*pass*/)
{
    const int hw = m_width / 2;
    return PostProcessReadPixel(x > hw ? 2 * hw - x : x, y);
}
