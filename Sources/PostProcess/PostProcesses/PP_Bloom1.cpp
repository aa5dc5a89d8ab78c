#include "PostProcess/PostProcesses/PP_Bloom1.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/Additional/FastBlur.h"
#include "PostProcess/BlendKernels.h"
#include "PostProcess/ColorKernels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

namespace {

RGBTriple scaled(const RGBTriple& v, float k) { return {v.r * k, v.g * k, v.b * k}; }

// The tinted glow of variants 3..5: avg(t) x k x Gw x gain + 0.3 on each
// channel (the 0.3 also where k is 0).
RGBTriple tintedGlow(float avgT, const float (&k)[3], float gw, float gain)
{
    return {avgT * k[0] * gw * gain + 0.3f, avgT * k[1] * gw * gain + 0.3f, avgT * k[2] * gw * gain + 0.3f};
}

}  // namespace

PP_Bloom1::~PP_Bloom1() = default;

std::string PP_Bloom1::get_name() const { return variantName(kVariantNames, m_type, "none"); }

int PP_Bloom1::blur_radius(int type, int width, int height)
{
    const float m = static_cast<float>(std::min(width, height));
    const float r = type == 2 ? m / 100.0f : m / 14.0f;
    return r >= 1.0f ? static_cast<int>(r) : 1;
}

void PP_Bloom1::prepare_for_process()
{
    m_float_param1 = param_1()->value();
    m_float_param2 = param_2()->value();
    mp_tex.reset();
    if (!gp_data || m_width <= 0 || m_height <= 0)
        return;
    mp_tex = tex_create_empty(m_width, m_height, 4);
    if (!mp_tex)
        throw std::bad_alloc();  // the engine ends the run as failed, not with a black image
    const int r = blur_radius(m_type, m_width, m_height);
    // A preview reads the rows of its grid only.
    if (m_type == 2)
        fast_blur_ed_argb(gp_data, mp_tex->data.get(), m_width, m_height, g_bypr, m_width * 4, r, r, step_y);
    else
        fast_blur_argb(gp_data, mp_tex->data.get(), m_width, m_height, g_bypr, m_width * 4, r, r, step_y);
}

RGBTriple PP_Bloom1::process_pixel(int x, int y, int /*pass*/)
{
    if (!gp_data || x < 0 || y < 0 || x >= g_width || y >= g_height)
        return {};
    const uint8_t* p = PostProcessPixelAddress(x, y);
    const RGBTriple c{p[1] * kPostProcessByteScale, p[2] * kPostProcessByteScale, p[3] * kPostProcessByteScale};
    // Without the blurred copy (it could not be allocated) the glow is black.
    RGBTriple t{};
    if (mp_tex && x < mp_tex->width && y < mp_tex->height) {
        const uint8_t* q = mp_tex->pixel(x, y);
        t = {q[1] * kPostProcessByteScale, q[2] * kPostProcessByteScale, q[3] * kPostProcessByteScale};
    }
    const float br = m_float_param1;
    const float gw = m_float_param2;
    const float avgC = static_cast<float>(p[1] + p[2] + p[3]) / 255.0f / 3.0f;
    const float avgT = (t.r + t.g + t.b) / 3.0f;
    switch (m_type) {
    case 0: return blend_add(scaled(do_saturation(contrast(c, 2.0f), 2.0f), br), scaled(t, gw));
    case 1: {
        const float base = avgC * br;
        const float glow = avgT * 2.0f * gw;
        return blend_add({base, base, base}, {glow, glow, glow});
    }
    case 2:
        return blend_add(scaled(contrast(c, 1.5f), br),
                         {(1.0f - t.r) * 2.0f * gw, (1.0f - t.g) * 2.0f * gw, (1.0f - t.b) * 2.0f * gw});
    case 3: {
        static constexpr float kSepia[3] = {99.0f / 255.0f, 44.0f / 255.0f, 1.0f / 255.0f};
        const float b = (avgC * br * 0.7f - 0.5f) * 2.0f + 0.5f;
        return blend_add({b, b, b}, tintedGlow(avgT, kSepia, gw, 2.8f));
    }
    case 4:
    case 5: {
        static constexpr float kYellow[3] = {255.0f / 255.0f, 158.0f / 255.0f, 0.0f};
        static constexpr float kPink[3] = {245.0f / 255.0f, 36.0f / 255.0f, 144.0f / 255.0f};
        const float b = (avgC * br * 0.7f - 0.5f) * 1.4f + 0.5f;
        return blend_add({b, b, b}, tintedGlow(avgT, m_type == 4 ? kYellow : kPink, gw, 1.6f));
    }
    default:
        // A variant outside the list shows the photo as it is.
        return c;
    }
}

void PP_Bloom1::process_ended() { tex_free(mp_tex); }
