#include "PostProcess/PostProcesses/PP_3DEffect.h"

#include "PostProcess/PostProcessPixel.h"

namespace {

const uint8_t* pixelAt(int x, int y)
{
    if (!gp_data || x < 0 || y < 0 || x >= g_width || y >= g_height)
        return nullptr;
    return PostProcessPixelAddress(x, y);
}

}  // namespace

PP_3DEffect::PP_3DEffect(PostProcessOwner* owner, int index) : PostProcess(owner, index) {}

PP_3DEffect::~PP_3DEffect() = default;

void PP_3DEffect::prepare_for_process() { m_amount = 20.0f * param_1()->value(); }

RGBTriple PP_3DEffect::process_pixel(int x, int y, int /*pass*/)
{
    RGBTriple out{};
    if (const uint8_t* p = pixelAt(x, y)) {
        out.g = p[2] * kPostProcessByteScale;
        out.b = p[3] * kPostProcessByteScale;
    }
    // Whole part of the shifted column, held at the last column; a shift
    // driven below 0 by a preset is held at the first.
    const float shifted = float(x) + m_amount;
    int xr;
    if (!(shifted < float(m_width)))
        xr = m_width - 1;  // also NaN
    else if (!(shifted > 0.0f))
        xr = 0;
    else
        xr = static_cast<int>(shifted);
    if (const uint8_t* p = pixelAt(xr, y))
        out.r = p[1] * kPostProcessByteScale;
    return out;
}
