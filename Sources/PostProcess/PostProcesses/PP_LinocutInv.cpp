#include "PostProcess/PostProcesses/PP_LinocutInv.h"

#include "PostProcess/Additional/ImageSamplers.h"

namespace {

// Whole part of a radius value; values beyond the image are as good as its size.
int wholeRadius(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0e6f)
        return 1000000;
    return static_cast<int>(v);
}

}  // namespace

PP_LinocutInv::PP_LinocutInv(PostProcessOwner* owner, int index) : PostProcess(owner, index) {}

PP_LinocutInv::~PP_LinocutInv() = default;

void PP_LinocutInv::prepare_for_process()
{
    m_inner_radius = wholeRadius(param_1()->value());
    m_outer_radius = wholeRadius(param_2()->value());
}

RGBTriple PP_LinocutInv::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple A = do_blur2(x, y, m_inner_radius);
    const RGBTriple B = do_blur2(x, y, m_outer_radius);
    const float out = (A.r + A.g + A.b) / 3.0f >= (B.r + B.g + B.b) / 3.0f ? 1.0f : 0.0f;
    return {out, out, out};
}
