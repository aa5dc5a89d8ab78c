#include "PostProcess/PostProcesses/PP_ArtFilter3.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/Additional/FastBlur.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

PP_ArtFilter3::~PP_ArtFilter3() = default;

int PP_ArtFilter3::blur_radius(int width, int height, float blur)
{
    const float r = static_cast<float>(std::min(width, height)) / (blur * 200.0f);
    // Also catches a Blur of 0 or below and NaN.
    if (!(r >= 1.0f))
        return 1;
    return r >= float(kFastBlurMaxRadius) ? kFastBlurMaxRadius : static_cast<int>(r);
}

void PP_ArtFilter3::prepare_for_process()
{
    m_scale = param_1()->value();
    m_scale2 = param_2()->value();
    mp_tex.reset();
    if (!gp_data || m_width <= 0 || m_height <= 0)
        return;
    mp_tex = tex_create_empty(m_width, m_height, 4);
    if (!mp_tex)
        throw std::bad_alloc();  // the engine ends the run as failed, not with a black image
    const int r = blur_radius(m_width, m_height, m_scale2);
    fast_blur_ed_argb(gp_data, mp_tex->data.get(), m_width, m_height, g_bypr, m_width * 4, r, r);
}

RGBTriple PP_ArtFilter3::process_pixel(int x, int y, int /*pass*/)
{
    if (!gp_data || x < 0 || y < 0 || x >= g_width || y >= g_height)
        return {};
    const uint8_t* p = PostProcessPixelAddress(x, y);
    const RGBTriple c{p[1] * kPostProcessByteScale, p[2] * kPostProcessByteScale, p[3] * kPostProcessByteScale};
    // Without the edge map (it could not be allocated) every pixel counts as flat.
    RGBTriple t{1.0f, 1.0f, 1.0f};
    if (mp_tex && x < mp_tex->width && y < mp_tex->height) {
        const uint8_t* q = mp_tex->pixel(x, y);
        t = {q[1] * kPostProcessByteScale, q[2] * kPostProcessByteScale, q[3] * kPostProcessByteScale};
    }
    return {c.r * (1.0f - t.r) * m_scale, c.g * (1.0f - t.g) * m_scale, c.b * (1.0f - t.b) * m_scale};
}

void PP_ArtFilter3::process_ended() { tex_free(mp_tex); }
