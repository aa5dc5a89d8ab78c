#include "PostProcess/PostProcesses/PP_NV1.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstddef>
#include <cstdint>

void PP_NV1::prepare_for_process()
{
    m_contrast = param_1()->value();
    m_gamma_range = param_2()->value();
}

RGBTriple PP_NV1::process_pixel(int x, int y, int /*pass*/) { return PostProcessReadPixel(x, y); }
