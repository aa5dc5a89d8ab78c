#include "PostProcess/PostProcesses/PP_FalseMirror.h"

#include "PostProcess/PostProcessPixel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// A wave-length divisor that can be divided by: a Frequency of 0 or below
// (or not a number) would give an infinite or NaN one; those become 1.
// Divisors below 1 pixel are real (fine ripples on small previews) and stay.
float usableDivisor(float v) { return v > 0.0f && v < 1.0e30f ? v : 1.0f; }

// The variant's slider: name, minimum, maximum, default.
struct Slider {
    float min, max, def;
};

}  // namespace

RGBTriple get_pixel_bilinear(float fx, float fy)
{
    if (!gp_data || g_width <= 0 || g_height <= 0)
        return {};
    int ix = static_cast<int>(std::floor(fx));
    int iy = static_cast<int>(std::floor(fy));
    int ix1 = ix + 1, iy1 = iy + 1;
    if (ix1 >= g_width) {
        ix = g_width - 2;
        ix1 = g_width - 1;
    }
    if (iy1 >= g_height) {
        iy = g_height - 2;
        iy1 = g_height - 1;
    }
    // A single column or row: both corners are that one.
    if (g_width == 1)
        ix = ix1 = 0;
    if (g_height == 1)
        iy = iy1 = 0;
    const float tx = g_width == 1 ? 0.0f : fx - static_cast<float>(ix);
    const float ty = g_height == 1 ? 0.0f : fy - static_cast<float>(iy);
    auto at = [](int x, int y) { return gp_data + (size_t(y) * size_t(g_width) + size_t(x)) * 4u; };
    const uint8_t* p00 = at(ix, iy);
    const uint8_t* p10 = at(ix1, iy);
    const uint8_t* p01 = at(ix, iy1);
    const uint8_t* p11 = at(ix1, iy1);
    float out[3];
    for (int c = 1; c <= 3; ++c) {
        const float top = p00[c] * (1.0f - tx) + p10[c] * tx;
        const float bottom = p01[c] * (1.0f - tx) + p11[c] * tx;
        out[c - 1] = (top * (1.0f - ty) + bottom * ty) * kPostProcessByteScale;
    }
    return {out[0], out[1], out[2]};
}

std::string PP_FalseMirror::get_name() const
{
    switch (m_type) {
    case 0:
        return "False Mirror 1";
    case 1:
        return "False Mirror 2";
    case 2:
        return "False Mirror 3";
    case 3:
        return "False Mirror 4";
    case 4:
        return "Rippled Glass 1";
    case 5:
        return "Rippled Glass 2";
    case 6:
        return "Rippled Glass Dotted";
    case 7:
        return "Fish Eye";
    default:
        return "none";
    }
}

PostProcessParameter* PP_FalseMirror::param_1()
{
    if (!m_param_1) {
        static constexpr Slider kDistortion[] = {{0.6f, 2.0f, 1.0f}, {0.5f, 1.4f, 1.0f}, {0.6f, 2.0f, 1.0f},
                                                 {0.3f, 3.0f, 1.0f}, {0.3f, 4.0f, 2.0f}, {0.3f, 3.5f, 2.2f},
                                                 {1.5f, 4.0f, 2.5f}};
        if (m_type >= 0 && m_type <= 6) {
            const Slider& s = kDistortion[m_type];
            m_param_1 = std::make_unique<PostProcessParameter>("Distortion", s.min, s.max, s.def);
        }
    }
    return m_param_1.get();
}

PostProcessParameter* PP_FalseMirror::param_2()
{
    if (!m_param_2) {
        switch (m_type) {
        case 0:
        case 2:
            m_param_2 = std::make_unique<PostProcessParameter>("Frequency", 0.5f, 1.5f, 1.0f);
            break;
        case 4:
            m_param_2 = std::make_unique<PostProcessParameter>("Frequency", 0.2f, 4.0f, 2.0f);
            break;
        case 5:
            m_param_2 = std::make_unique<PostProcessParameter>("Frequency", 0.2f, 4.0f, 3.0f);
            break;
        case 6:
            m_param_2 = std::make_unique<PostProcessParameter>("Frequency", 2.0f, 5.0f, 3.0f);
            break;
        default:
            break;
        }
    }
    return m_param_2.get();
}

void PP_FalseMirror::prepare_for_process()
{
    const int W = m_width;
    const float fw = static_cast<float>(W);
    const float D = param_1() ? param_1()->value() : 0.0f;
    const float F = param_2() ? param_2()->value() : 1.0f;
    m_float_param1 = 0.0f;
    m_float_param2 = 1.0f;
    switch (m_type) {
    case 0:
    case 2:
        m_float_param1 = D * fw / 60.0f;
        m_float_param2 = usableDivisor(fw / (F * 30.0f));
        break;
    case 1:
        m_float_param1 = D * static_cast<float>(W / 60);
        // Its wave length comes from the integer width div 30, at least 1
        // (a narrow preview would otherwise divide by 0).
        m_float_param2 = static_cast<float>(std::max(1, W / 30));
        break;
    case 3:
        m_float_param1 = D * fw / 20.0f;
        break;
    case 4:
    case 5:
    case 6:
        m_float_param1 = fw / 200.0f * D;
        m_float_param2 = usableDivisor(fw / (F * 100.0f));
        break;
    default:
        break;
    }

    const float P = m_float_param2;
    auto fill = [](std::vector<float>& table, int count, auto wave) {
        table.resize(size_t(std::max(0, count)));
        for (int i = 0; i < count; ++i)
            table[size_t(i)] = wave(i);
    };
    const bool sinX = m_type == 0 || m_type == 4;
    const bool cosX = m_type == 0 || m_type == 5 || m_type == 6;
    const bool sinY = m_type == 1 || m_type == 2 || m_type == 5;
    const bool cosY = m_type == 4 || m_type == 6;
    fill(m_sin_x, sinX ? m_width : 0, [P](int x) { return std::sin(static_cast<float>(x) / P); });
    fill(m_sin_y, sinY ? m_height : 0, [P](int y) { return std::sin(static_cast<float>(y) / P); });
    fill(m_cos_y, cosY ? m_height : 0, [P](int y) { return std::cos(static_cast<float>(y) / P); });
    if (m_type == 3)
        fill(m_cos_x, m_width, [this](int x) {
            return static_cast<float>(std::cos((double(x) / double(m_width) - 0.5) * 10.0));
        });
    else
        fill(m_cos_x, cosX ? m_width : 0, [P](int x) { return std::cos(static_cast<float>(x) / P); });
}

float PP_FalseMirror::mirror_coordinate(float v, int size)
{
    if (v < 0.0f)
        v = -v;
    const float s = static_cast<float>(size);
    if (v >= s)
        v = 2.0f * s - v - 1.0f;
    // One reflection is not enough when the displacement exceeds the size.
    if (!(v > 0.0f))
        return 0.0f;
    const float last = static_cast<float>(std::max(0, size - 1));
    return v < last ? v : last;
}

RGBTriple PP_FalseMirror::process_pixel(int x, int y, int /*pass*/)
{
    if (!gp_data || x < 0 || y < 0 || x >= g_width || y >= g_height)
        return {};
    const float A = m_float_param1;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const int W = g_width, H = g_height;
    const size_t i = size_t(x), j = size_t(y);
    float sx = fx, sy = fy;
    switch (m_type) {
    case 0:
        sx = mirror_coordinate(fx + A * m_sin_x[i], W);
        sy = mirror_coordinate(fy - A * m_cos_x[i], H);
        break;
    case 1:
        sy = mirror_coordinate(fy - A * m_sin_y[j], H);
        break;
    case 2:
        sx = mirror_coordinate(fx + A * m_sin_y[j], W);
        break;
    case 3:
        sx = mirror_coordinate(fx + A * m_cos_x[i], W);
        break;
    case 4:
        sx = mirror_coordinate(fx + A * m_cos_y[j], W);
        sy = mirror_coordinate(fy - A * m_sin_x[i], H);
        break;
    case 5:
        sx = mirror_coordinate(fx + A * m_cos_x[i], W);
        sy = mirror_coordinate(fy - A * m_sin_y[j], H);
        break;
    case 6: {
        const float v = fx + 2.0f * A * m_cos_x[i] * m_cos_y[j];
        // No mirror here: where the wave leaves the image the pixel keeps its column.
        sx = (v >= 0.0f && v < static_cast<float>(W)) ? v : fx;
        break;
    }
    default:
        break;
    }
    return get_pixel_bilinear(sx, sy);
}
