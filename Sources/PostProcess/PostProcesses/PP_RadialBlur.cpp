#include "PostProcess/PostProcesses/PP_RadialBlur.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/Additional/VariableBlur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// The whole part of v in an int, saturated; NaN gives `otherwise`.
int wholePart(double v, int otherwise)
{
    if (!(v == v))
        return otherwise;
    if (v <= -1.0e9)
        return -1000000000;
    if (v >= 1.0e9)
        return 1000000000;
    return static_cast<int>(v);
}

}  // namespace

PP_RadialBlur::~PP_RadialBlur() = default;

std::string PP_RadialBlur::get_name() const { return variantName(kVariantNames, m_type, "AAAProblem!"); }

int PP_RadialBlur::max_blur_radius(int width, int height, float inverted_amount)
{
    const float b = static_cast<float>(0.25 * double(std::min(width, height)));
    const double D = inverted_amount < 0.02f ? 0.99999998 : 50.0 * double(inverted_amount);
    return std::max(1, wholePart(double(b) / D, 1));
}

int PP_RadialBlur::focus_distance(int width, int height, float range)
{
    return wholePart(double(static_cast<float>(std::max(width, height)) * range), 0);
}

void PP_RadialBlur::prepare_for_process()
{
    const float a = param_1()->get_inverted_value();
    m_radius = param_2()->get_inverted_value();
    mp_tex.reset();
    if (!gp_data || m_width <= 0 || m_height <= 0)
        return;
    mp_tex = tex_create_empty(m_width, m_height, 4);
    if (!mp_tex)
        throw std::bad_alloc();  // the engine ends the run as failed, not with a black image
    const int W = m_width, H = m_height;
    const int M = max_blur_radius(W, H, a);
    const int F = focus_distance(W, H, param_2()->value());
    const gfx::Point centre = newEffectCenter();
    const int cx = wholePart(centre.x, 0);
    const int cy = wholePart(centre.y, 0);
    uint8_t* dst = mp_tex->data.get();
    // A preview reads the rows of its grid only.
    switch (m_type) {
    case 0: blur_radial_argb(gp_data, dst, W, H, g_bypr, W * 4, cx, cy, M, F, step_y); break;
    case 1: blur_vertical_argb(gp_data, dst, W, H, g_bypr, W * 4, cy, M, F, step_y); break;
    case 2: blur_vertical_argb(gp_data, dst, W, H, g_bypr, W * 4, 0, M, F, step_y); break;
    case 3: blur_vertical_argb(gp_data, dst, W, H, g_bypr, W * 4, H, M, F, step_y); break;
    default:
        // No blur for an unknown variant: the photo as it is, never the
        // texture's unwritten bytes.
        std::memcpy(dst, gp_data, PostProcessBufferSize(W, H));
        break;
    }
}

RGBTriple PP_RadialBlur::process_pixel(int x, int y, int /*pass*/)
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

void PP_RadialBlur::process_ended() { tex_free(mp_tex); }
