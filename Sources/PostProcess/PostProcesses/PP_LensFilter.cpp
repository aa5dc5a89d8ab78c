#include "PostProcess/PostProcesses/PP_LensFilter.h"

#include "PostProcess/PostProcessPixel.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

struct Lens {
    int r, g, b;
};

// The lens colour of each variant, in the order of PP_LensFilter::kVariantNames.
constexpr Lens kLenses[] = {
    {255, 49, 49},   {107, 255, 49}, {88, 88, 255},  {180, 135, 255}, {255, 49, 251},
    {255, 141, 137}, {255, 100, 49}, {255, 241, 49}, {196, 255, 49},  {49, 254, 255},
};
static_assert(std::size(kLenses) == PP_LensFilter::kVariantNames.size());
constexpr int kLensCount = int(sizeof(kLenses) / sizeof(kLenses[0]));

// Photo colour s through the contrast k and the lens colour l.
inline RGBTriple throughLens(const RGBTriple& s, const RGBTriple& l, float k)
{
    return {((s.r - 0.5f) * k + 0.5f) * l.r, ((s.g - 0.5f) * k + 0.5f) * l.g, ((s.b - 0.5f) * k + 0.5f) * l.b};
}

}  // namespace

RGBTriple PP_LensFilter::lensColor(int type)
{
    const Lens& l = kLenses[(type >= 0 && type < kLensCount) ? type : kLensCount - 1];
    return {float(l.r) / 255.0f, float(l.g) / 255.0f, float(l.b) / 255.0f};
}

std::string PP_LensFilter::get_name() const { return variantName(kVariantNames, m_type, "Lenses Light"); }

void PP_LensFilter::prepare_for_process() { m_contrast_factor = param_1()->value() + 1.35f; }

RGBTriple PP_LensFilter::process_pixel(int x, int y, int /*pass*/)
{
    return throughLens(PostProcessReadPixel(x, y), lensColor(m_type), m_contrast_factor);
}

void PP_LensFilter::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    const RGBTriple l = lensColor(m_type);
    const float k = m_contrast_factor;
    for (int i = 0; i < count; ++i, x += step_x)
        out[i] = throughLens(PostProcessReadPixel(x, y), l, k);
}
