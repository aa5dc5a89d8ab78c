#include "PostProcess/PostProcesses/PP_SimmetryQuad.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstddef>
#include <cstdint>

RGBTriple PP_SimmetryQuad::process_pixel(int x, int y, int /*pass*/)
{
    const int hw = m_width / 2;
    const int hh = m_height / 2;
    return PostProcessReadPixel(x > hw ? 2 * hw - x : x, y >= hh ? 2 * hh - y : y);
}
