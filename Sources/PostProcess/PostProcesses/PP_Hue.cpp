#include "PostProcess/PostProcesses/PP_Hue.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/ColorKernels.h"

#include <cstddef>
#include <cstdint>

namespace {

// The hue offset of each variant, in the order of PP_Hue::kVariantNames.
constexpr std::array<float, PP_Hue::kVariantNames.size()> kOffsets = {0.6f, 0.3f, 0.9f, 0.5f, 0.75f, 0.15f, -0.05f};

}  // namespace

std::string PP_Hue::get_name() const { return variantName(kVariantNames, m_type, "none"); }

float PP_Hue::hueOffset(int type)
{
    return (type >= 0 && size_t(type) < kOffsets.size()) ? kOffsets[size_t(type)] : 0.0f;
}

void PP_Hue::prepare_for_process() { m_amount = param_1()->value(); }

// The shifted colour of photo colour c. Always inlined: a colour returned
// through memory costs a store-forwarding stall at every pixel of a span.
[[gnu::always_inline]] inline RGBTriple PP_Hue::look(const RGBTriple& c) const
{
    HSLValue hsl = RGBToHSL(c.r, c.g, c.b);
    float h = hsl.h + hueOffset(m_type);
    // Only a hue below -1 or above 1 is folded here; a hue between -1 and 0
    // stays negative and the conversion back takes it modulo one turn.
    if (h < -1.0f)
        h += 1.0f;
    else if (h > 1.0f)
        h -= 1.0f;
    const RGBTriple s = HSLToRGB(h, hsl.s, hsl.l);
    return {c.r + (s.r - c.r) * m_amount, c.g + (s.g - c.g) * m_amount, c.b + (s.b - c.b) * m_amount};
}

RGBTriple PP_Hue::process_pixel(int x, int y, int /*pass*/) { return look(PostProcessReadPixel(x, y)); }

void PP_Hue::process_span(int x, int y, int count, int pass, RGBTriple* out)
{
    const auto lookAtPixel = [this](const uint8_t* p) {
        return look({p[1] * kPostProcessByteScale, p[2] * kPostProcessByteScale, p[3] * kPostProcessByteScale});
    };
    if (!PostProcessLookAlongRow(x, y, count, step_x, out, lookAtPixel))
        PostProcess::process_span(x, y, count, pass, out);
}
