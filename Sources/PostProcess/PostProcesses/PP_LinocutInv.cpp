#include "PostProcess/PostProcesses/PP_LinocutInv.h"

#include "PostProcess/Additional/ImageSamplers.h"

#include <algorithm>

namespace {

// Boxes up to the slider's largest radius are walked pixel by pixel; larger
// ones (only from a value set beyond the slider) come from a summed-area
// table, so that their cost does not grow with the radius.
constexpr int kWalkedBoxRadius = 12;

// Whole part of a radius value, kept within int.
int boxRadius(float v)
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
    m_inner_radius = boxRadius(param_1()->value());
    m_outer_radius = boxRadius(param_2()->value());
    m_wide_box_means.reset();
    if (std::max(m_inner_radius, m_outer_radius) > kWalkedBoxRadius && gp_data && g_width > 0 && g_height > 0)
        m_wide_box_means = std::make_unique<ClampedBoxMean>(gp_data, g_width, g_height);
}

void PP_LinocutInv::process_ended() { m_wide_box_means.reset(); }

RGBTriple PP_LinocutInv::boxMean(int x, int y, int r) const
{
    if (r > kWalkedBoxRadius && m_wide_box_means && x >= 0 && y >= 0 && x < g_width && y < g_height)
        return m_wide_box_means->mean(x, y, r);
    return do_blur2(x, y, r);
}

RGBTriple PP_LinocutInv::process_pixel(int x, int y, int /*pass*/)
{
    const RGBTriple A = boxMean(x, y, m_inner_radius);
    const RGBTriple B = boxMean(x, y, m_outer_radius);
    const float out = (A.r + A.g + A.b) / 3.0f >= (B.r + B.g + B.b) / 3.0f ? 1.0f : 0.0f;
    return {out, out, out};
}
