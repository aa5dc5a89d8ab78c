#include "PostProcess/PostProcesses/PP_LensFilter_Hard.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstddef>
#include <cstdint>

std::string PP_LensFilter_Hard::get_name() const { return variantName(kVariantNames, m_type, "Lenses Mono"); }

namespace {

// Photo colour s through the contrast k, made grey and tinted with the lens colour l.
inline RGBTriple throughMonoLens(const RGBTriple& s, const RGBTriple& l, float k)
{
    const float g = (((s.r - 0.5f) * k + 0.5f) + ((s.g - 0.5f) * k + 0.5f) + ((s.b - 0.5f) * k + 0.5f)) / 3.0f;
    return {g * l.r, g * l.g, g * l.b};
}

}  // namespace

RGBTriple PP_LensFilter_Hard::process_pixel(int x, int y, int /*pass*/)
{
    return throughMonoLens(PostProcessReadPixel(x, y), lensColor(m_type), m_contrast_factor);
}

// Overrides the plain lens's span, whose body is the colour lens.
void PP_LensFilter_Hard::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    const RGBTriple l = lensColor(m_type);
    const float k = m_contrast_factor;
    for (int i = 0; i < count; ++i, x += step_x)
        out[i] = throughMonoLens(PostProcessReadPixel(x, y), l, k);
}
