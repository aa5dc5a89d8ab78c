#include "PostProcess/PostProcesses/PP_SimmetryHorizontal.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstddef>
#include <cstdint>

RGBTriple PP_SimmetryHorizontal::process_pixel(int x, int y, int /*pass*/)
{
    const int hh = m_height / 2;
    return PostProcessReadPixel(x, y > hh ? 2 * hh - y : y);
}
