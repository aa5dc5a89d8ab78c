#include "PostProcess/PostProcesses/PP_ColorModify.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/Additional/ImageSamplers.h"
#include "PostProcess/BlendKernels.h"
#include "PostProcess/ColorKernels.h"

#include <cstddef>
#include <cstdint>

namespace {

// "Abstract Contours" scales each neighbour's distance by 0.2 .. Scale, in
// 5001 steps picked by the draws.
constexpr float kJitterMin = 0.2f;
constexpr int kJitterDraws = 5001;

RGBTriple contrastTimes(const RGBTriple& c, float k, float gain)
{
    return {((c.r - 0.5f) * k + 0.5f) * gain, ((c.g - 0.5f) * k + 0.5f) * gain, ((c.b - 0.5f) * k + 0.5f) * gain};
}

// "Color Reprint" before the fix for dark colours: the colour overlaid with
// itself three times, plus half of itself. Each channel depends on itself
// only.
RGBTriple reprintStyled(const RGBTriple& c)
{
    RGBTriple o = blend_overlay(c, c);
    o = blend_overlay(o, o);
    o = blend_overlay(o, o);
    return {o.r + 0.5f * c.r, o.g + 0.5f * c.g, o.b + 0.5f * c.b};
}

// "Color Reprint" from the photo's colour c and its styled colour r.
inline RGBTriple reprintMix(const RGBTriple& c, RGBTriple r, float amount)
{
    // Dark styled colours get some of the photo back. (Adding none of it is
    // exact for the finite colours of a photo; this way the choice is a
    // select, not a branch mispredicted all over a photo's shadows.)
    const float back = (r.r + r.g + r.b) / 3.0f < 0.3f ? 0.2f : 0.0f;
    r = {r.r + back * c.r, r.g + back * c.g, r.b + back * c.b};
    return {c.r + (r.r - c.r) * amount, c.g + (r.g - c.g) * amount, c.b + (r.b - c.b) * amount};
}

}  // namespace

std::string PP_ColorModify::get_name() const { return variantName(kVariantNames, m_type, "none"); }

std::string PP_ColorModify::get_categorie() const
{
    switch (m_type) {
    case 0:
    case 1: return "Art";
    case 2: return "Black & White";
    case 3:
    case 4: return "Photo Styles";
    default: return "none";
    }
}

void PP_ColorModify::prepare_for_process()
{
    if (PostProcessParameter* p = param_1())
        m_float_param1 = p->value();
    if (PostProcessParameter* p = param_2())
        m_float_param2 = p->value();
    if (m_type == 0)
        for (int b = 0; b < 256; ++b) {
            const float v = b * kPostProcessByteScale;
            m_reprint[size_t(b)] = reprintStyled({v, v, v}).r;
        }
    if (m_type == 1) {
        m_jitter_scale.resize(kJitterDraws);
        for (int k = 0; k < kJitterDraws; ++k)
            m_jitter_scale[size_t(k)] = edge_jitter_scale(kJitterMin, m_float_param1, k);
    }
}

RGBTriple PP_ColorModify::process_pixel(int x, int y, int /*pass*/)
{
    if (!gp_data || x < 0 || y < 0 || x >= g_width || y >= g_height)
        return {};
    const uint8_t* p = PostProcessPixelAddress(x, y);
    const RGBTriple c{p[1] * kPostProcessByteScale, p[2] * kPostProcessByteScale, p[3] * kPostProcessByteScale};
    const float p1 = m_float_param1, p2 = m_float_param2;
    switch (m_type) {
    case 0: return reprintMix(c, reprintStyled(c), p1);
    case 1: {
        int32_t values[16];
        draw_pixel_values(values);
        return process_pixel_from_values(x, y, values);
    }
    case 2: return do_saturation(contrastTimes(c, p1, 1.24f), 0.0f);
    case 3: return do_saturation(contrastTimes(c, p1, 1.24f), p2);
    case 4: return do_saturation(contrastTimes(c, p1, 1.26f), p2);
    default: return {};
    }
}

RGBTriple PP_ColorModify::process_pixel_from_values(int x, int y, const int32_t* values)
{
    if (!gp_data || x < 0 || y < 0 || x >= g_width || y >= g_height)
        return {};
    int next = 0;
    const float e = do_edge_detection_scaled(x, y, 3.0f, true,
                                             [&] { return m_jitter_scale[size_t(values[next++] % kJitterDraws)]; });
    return {e, e, e};
}

void PP_ColorModify::process_span(int x, int y, int count, int pass, RGBTriple* out)
{
    const int step = step_x;
    if (m_type != 0 || !gp_data || count <= 0 || step <= 0 || x < 0 || y < 0 || y >= g_height ||
        static_cast<long long>(x) + static_cast<long long>(count - 1) * step >= g_width) {
        PostProcess::process_span(x, y, count, pass, out);
        return;
    }
    const uint8_t* p = PostProcessPixelAddress(x, y);
    const size_t stride = size_t(step) * 4u;
    for (int k = 0; k < count; ++k, p += stride) {
        const RGBTriple c{p[1] * kPostProcessByteScale, p[2] * kPostProcessByteScale, p[3] * kPostProcessByteScale};
        out[k] = reprintMix(c, {m_reprint[p[1]], m_reprint[p[2]], m_reprint[p[3]]}, m_float_param1);
    }
}
