#include "PostProcess/PostProcesses/PP_BWGrained.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstdlib>

PP_BWGrained::PP_BWGrained(PostProcessOwner* owner, int index) : PostProcess(owner, index) {}

PP_BWGrained::~PP_BWGrained() = default;

void PP_BWGrained::prepare_for_process()
{
    m_grain = param_1()->value();
    m_contrast = param_2()->value();
}

float PP_BWGrained::grainedGrey(float L, float grain, float contrast, int n)
{
    const float lift = static_cast<float>(0.5 * double(grain) * double(n) / 255.0);
    const float v = (L - 0.5f) * (contrast + 0.5f) + 0.5f + lift;
    return clamp_to_unit(v);
}

RGBTriple PP_BWGrained::process_pixel(int x, int y, int /*pass*/)
{
    int32_t grain;
    draw_pixel_values(&grain);
    return process_pixel_from_values(x, y, &grain);
}

inline RGBTriple PP_BWGrained::grainedPixel(int x, int y, const int32_t* values) const
{
    const RGBTriple s = PostProcessReadPixel(x, y);
    const float L = (s.r + s.g + s.b) / 3.0f;
    // The grain is the low byte of the pixel's draw, which is made for every
    // pixel, also at grain 0, so the sequence does not depend on the slider.
    const float v = grainedGrey(L, m_grain, m_contrast, values[0] & 255);
    return {v, v, v};
}

RGBTriple PP_BWGrained::process_pixel_from_values(int x, int y, const int32_t* values)
{
    return grainedPixel(x, y, values);
}

void PP_BWGrained::process_span_from_values(int x, int y, int count, const int32_t* values, size_t stride,
                                            RGBTriple* out)
{
    for (int i = 0; i < count; ++i, x += step_x, values += stride)
        out[i] = grainedPixel(x, y, values);
}
