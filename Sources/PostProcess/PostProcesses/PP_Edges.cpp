#include "PostProcess/PostProcesses/PP_Edges.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/Additional/ImageSamplers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

int clampIndex(long long v, int limit) { return v < 0 ? 0 : (v >= limit ? limit - 1 : static_cast<int>(v)); }

// The pixel (u, v) of the current image with u and v clamped into it (edge
// pixels repeat outward); the caller has checked that an image exists.
const uint8_t* clampedPixel(long long u, long long v)
{
    return gp_data + (size_t(clampIndex(v, g_height)) * size_t(g_width) + size_t(clampIndex(u, g_width))) * 4u;
}

RGBTriple clampedColour(long long u, long long v)
{
    const uint8_t* p = clampedPixel(u, v);
    return {p[1] * kPostProcessByteScale, p[2] * kPostProcessByteScale, p[3] * kPostProcessByteScale};
}

// The channel mean of the clamped pixel, as (R + G + B bytes) / 255 / 3.
float clampedGrey(long long u, long long v)
{
    const uint8_t* p = clampedPixel(u, v);
    return static_cast<float>(p[1] + p[2] + p[3]) / 255.0f / 3.0f;
}

// The whole part of a distance parameter, kept to what the reads can use
// (a distance beyond the image reads the edge pixels anyway).
int wholeDistance(float v)
{
    if (!(v > 0.0f))
        return 0;
    return v >= 1.0e8f ? 100000000 : static_cast<int>(v);
}

// The signed relief of the engraving and the second bump map: gradients
// lit from the top left, per channel, at distance d.
void relief(int x, int y, int d, RGBTriple& gx, RGBTriple& gy)
{
    const long long l = static_cast<long long>(x) - d, r = static_cast<long long>(x) + d;
    const long long t = static_cast<long long>(y) - d, b = static_cast<long long>(y) + d;
    const RGBTriple L1 = clampedColour(l, t), L2 = clampedColour(l, y), L3 = clampedColour(l, b);
    const RGBTriple R1 = clampedColour(r, t), R2 = clampedColour(r, y), R3 = clampedColour(r, b);
    const RGBTriple T = clampedColour(x, t), B = clampedColour(x, b);
    auto gxOf = [](float l1, float l2, float l3, float r1, float r2, float r3) {
        return (l1 + 2.0f * l2 + l3) - (r1 + 2.0f * r2 + r3);
    };
    auto gyOf = [](float l1, float t2, float r1, float l3, float b2, float r3) {
        return (l1 + 2.0f * t2 + r1) - (l3 + 2.0f * b2 + r3);
    };
    gx = {gxOf(L1.r, L2.r, L3.r, R1.r, R2.r, R3.r), gxOf(L1.g, L2.g, L3.g, R1.g, R2.g, R3.g),
          gxOf(L1.b, L2.b, L3.b, R1.b, R2.b, R3.b)};
    gy = {gyOf(L1.r, T.r, R1.r, L3.r, B.r, R3.r), gyOf(L1.g, T.g, R1.g, L3.g, B.g, R3.g),
          gyOf(L1.b, T.b, R1.b, L3.b, B.b, R3.b)};
}

}  // namespace

void get_flat_min_max(int x0, int y0, int x1, int y1, RGBTriple& min, RGBTriple& max)
{
    min = {1.0f, 1.0f, 1.0f};
    max = {0.0f, 0.0f, 0.0f};
    if (!gp_data || g_width <= 0 || g_height <= 0)
        return;
    for (int i = std::min(x0, x1); i < std::max(x0, x1); ++i)
        for (int j = std::min(y0, y1); j < std::max(y0, y1); ++j) {
            const RGBTriple c = clampedColour(i, j);
            min = {std::min(min.r, c.r), std::min(min.g, c.g), std::min(min.b, c.b)};
            max = {std::max(max.r, c.r), std::max(max.g, c.g), std::max(max.b, c.b)};
        }
}

std::string PP_Edges::get_name() const
{
    switch (m_type) {
    case 0:
        return "Dark Contours on White";
    case 1:
        return "Color Contours on Black";
    case 2:
        return "Dark Engraving";
    case 3:
        return "Art Contours";
    case 4:
        return "Bumpmapping 1";
    case 5:
        return "Bumpmapping 2";
    default:
        return "none";
    }
}

std::string PP_Edges::get_categorie() const
{
    if (m_type >= 0 && m_type <= 3)
        return "Art";
    if (m_type == 4 || m_type == 5)
        return "SFX";
    return "none";
}

PostProcessParameter* PP_Edges::param_1()
{
    if (!m_param_1) {
        switch (m_type) {
        case 0:
        case 1:
            m_param_1 = std::make_unique<PostProcessParameter>("Amount", 2.0f, 8.0f, 3.0f);
            break;
        case 2:
        case 4:
        case 5:
            m_param_1 = std::make_unique<PostProcessParameter>("Amount", 1.0f, 5.0f, 2.0f);
            break;
        case 3:
            m_param_1 = std::make_unique<PostProcessParameter>("Brightness", 3.0f, 25.0f, 7.0f);
            break;
        default:
            break;
        }
    }
    return m_param_1.get();
}

PostProcessParameter* PP_Edges::param_2()
{
    if (!m_param_2) {
        switch (m_type) {
        case 0:
            m_param_2 = std::make_unique<PostProcessParameter>("Contrast", 0.2f, 2.0f, 1.0f);
            break;
        case 1:
            m_param_2 = std::make_unique<PostProcessParameter>("Brightness", 2.0f, 20.0f, 8.0f);
            break;
        case 2:
        case 4:
        case 5:
            m_param_2 = std::make_unique<PostProcessParameter>("Background", 0.0f, 0.7f, 0.5f);
            break;
        default:
            break;
        }
    }
    return m_param_2.get();
}

void PP_Edges::prepare_for_process()
{
    if (PostProcessParameter* p = param_1())
        m_float_param1 = p->value();
    if (PostProcessParameter* p = param_2())
        m_float_param2 = p->value();
}

RGBTriple PP_Edges::process_pixel(int x, int y, int /*pass*/)
{
    if (!gp_data || x < 0 || y < 0 || x >= g_width || y >= g_height)
        return {};
    const float p1 = m_float_param1, p2 = m_float_param2;
    const int d = wholeDistance(p1);
    switch (m_type) {
    case 0:
    case 1: {
        const RGBTriple c = clampedColour(x, y);
        const RGBTriple b = do_blur2(x, y, d);
        if (m_type == 0) {
            // Where the pixel is darker than its surroundings.
            auto dark = [p2](float cv, float bv) {
                const float w = 1.0f - std::max(0.0f, bv - cv);
                const float v = w * w * w * w;
                return (v - 0.5f) * p2 + 0.5f;
            };
            return {dark(c.r, b.r), dark(c.g, b.g), dark(c.b, b.b)};
        }
        // Where the pixel is lighter than its surroundings.
        return {std::max(0.0f, c.r - b.r) * p2, std::max(0.0f, c.g - b.g) * p2, std::max(0.0f, c.b - b.b) * p2};
    }
    case 2: {
        RGBTriple gx, gy;
        relief(x, y, d, gx, gy);
        const RGBTriple C = clampedColour(x, y);
        return {gx.r + gy.r + C.r * p2, gx.g + gy.g + C.g * p2, gx.b + gy.b + C.b * p2};
    }
    case 3: {
        RGBTriple mn, mx;
        get_flat_min_max(x - 3, y - 3, x + 3, y + 3, mn, mx);
        const RGBTriple e{mx.r - mn.r, mx.g - mn.g, mx.b - mn.b};
        return {e.r * e.r * p1, e.g * e.g * p1, e.b * e.b * p1};
    }
    case 4: {
        const float v = clampedGrey(static_cast<long long>(x) - d, y) - clampedGrey(static_cast<long long>(x) + d, y) +
                        clampedGrey(x, static_cast<long long>(y) - d) - clampedGrey(x, static_cast<long long>(y) + d) +
                        p2;
        return {v, v, v};
    }
    case 5: {
        RGBTriple gx, gy;
        relief(x, y, d, gx, gy);
        return {gx.r + gy.r + p2, gx.g + gy.g + p2, gx.b + gy.b + p2};
    }
    default:
        return {};
    }
}
