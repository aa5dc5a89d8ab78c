#include "PostProcess/PostProcesses/PP_Blur.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/Additional/FastBlur.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

PP_Blur::~PP_Blur() = default;

std::string PP_Blur::get_name() const { return variantName(kVariantNames, m_type, "none"); }

int PP_Blur::blur_radius(int width, int height, float inverted_amount)
{
    const float m = static_cast<float>(std::min(width, height));
    // The factor is a float product; only the division is done in double.
    const float divisor = inverted_amount * 120.0f;
    const double r = double(m) / double(divisor);
    // Also catches a divisor of 0 or below and NaN from an unusual value.
    if (!(r >= 1.0))
        return 1;
    return r >= double(kFastBlurMaxRadius) ? kFastBlurMaxRadius : static_cast<int>(r);
}

void PP_Blur::prepare_for_process()
{
    mp_tex.reset();
    if (!gp_data || m_width <= 0 || m_height <= 0)
        return;
    mp_tex = tex_create_empty(m_width, m_height, 4);
    if (!mp_tex)
        throw std::bad_alloc();  // the engine ends the run as failed, not with a black image
    const int r = blur_radius(m_width, m_height, param_1()->get_inverted_value());
    uint8_t* dst = mp_tex->data.get();
    const int row = m_width * 4;
    // A preview reads the rows of its grid only.
    switch (m_type) {
    case 0: fast_blur_argb(gp_data, dst, m_width, m_height, g_bypr, row, r, r, step_y); break;
    case 1: fast_blur_argb(gp_data, dst, m_width, m_height, g_bypr, row, 0, r, step_y); break;
    case 2: fast_blur_argb(gp_data, dst, m_width, m_height, g_bypr, row, r, 0, step_y); break;
    default:
        // A variant that blurs nothing shows the photo as it is, never
        // the texture's unwritten bytes.
        std::memcpy(dst, gp_data, PostProcessBufferSize(m_width, m_height));
        break;
    }
}

RGBTriple PP_Blur::process_pixel(int x, int y, int /*pass*/)
{
    const uint8_t* p = nullptr;
    if (mp_tex && x >= 0 && y >= 0 && x < mp_tex->width && y < mp_tex->height)
        p = mp_tex->pixel(x, y);
    // Without a texture (it could not be allocated) the photo stays as it is.
    else if (!mp_tex && gp_data && x >= 0 && y >= 0 && x < g_width && y < g_height)
        p = PostProcessPixelAddress(x, y);
    if (!p)
        return {};
    return {p[1] * kPostProcessByteScale, p[2] * kPostProcessByteScale, p[3] * kPostProcessByteScale};
}

void PP_Blur::process_ended() { tex_free(mp_tex); }
