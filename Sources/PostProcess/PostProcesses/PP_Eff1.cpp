#include "PostProcess/PostProcesses/PP_Eff1.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/PostProcesses/PP_Sepia.h"

#include <cstddef>
#include <cstdint>

void PP_Eff1::prepare_for_process()
{
    // The sepia look's integer RGB-to-HSV routine gives the hue in degrees
    // and the saturation 0..255 of the same colour.
    int v = 0;
    getHsv(162, 128, 101, &sepiaH, &sepiaS, &v);
}

RGBTriple PP_Eff1::process_pixel(int x, int y, int /*pass*/) { return PostProcessReadPixel(x, y); }
