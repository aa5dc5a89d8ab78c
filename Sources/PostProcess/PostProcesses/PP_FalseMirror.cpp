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

}  // namespace

std::string PP_FalseMirror::get_name() const { return variantName(kVariantNames, m_type, "none"); }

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
    case 3: m_float_param1 = D * fw / 20.0f; break;
    case 4:
    case 5:
    case 6:
        m_float_param1 = fw / 200.0f * D;
        m_float_param2 = usableDivisor(fw / (F * 100.0f));
        break;
    default: break;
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
        fill(m_cos_x, m_width,
             [this](int x) { return static_cast<float>(std::cos((double(x) / double(m_width) - 0.5) * 10.0)); });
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

RGBTriple PP_FalseMirror::process_pixel(int x, int y, int pass)
{
    RGBTriple c;
    process_span(x, y, 1, pass, &c);
    return c;
}

void PP_FalseMirror::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    const int W = g_width, H = g_height;
    if (!gp_data || y < 0 || y >= H) {
        std::fill(out, out + std::max(count, 0), RGBTriple{});
        return;
    }
    const float A = m_float_param1;
    const float fy = static_cast<float>(y);
    const size_t j = size_t(y);
    // The read position of each pixel of the span, picked once per span.
    struct Source {
        float x, y;
    };
    const auto along = [&](const auto& source) {
        for (int k = 0, px = x; k < count; ++k, px += step_x) {
            if (px < 0 || px >= W) {
                out[k] = {};
                continue;
            }
            const Source s = source(px, static_cast<float>(px));
            out[k] = get_pixel_bilinear(s.x, s.y);
        }
    };
    switch (m_type) {
    case 0:
        along([&](int i, float fx) {
            return Source{mirror_coordinate(fx + A * m_sin_x[size_t(i)], W),
                          mirror_coordinate(fy - A * m_cos_x[size_t(i)], H)};
        });
        break;
    case 1: {
        const float sy = mirror_coordinate(fy - A * m_sin_y[j], H);
        along([&](int, float fx) { return Source{fx, sy}; });
        break;
    }
    case 2: {
        const float shift = A * m_sin_y[j];
        along([&](int, float fx) { return Source{mirror_coordinate(fx + shift, W), fy}; });
        break;
    }
    case 3:
        along([&](int i, float fx) { return Source{mirror_coordinate(fx + A * m_cos_x[size_t(i)], W), fy}; });
        break;
    case 4: {
        const float shift = A * m_cos_y[j];
        along([&](int i, float fx) {
            return Source{mirror_coordinate(fx + shift, W), mirror_coordinate(fy - A * m_sin_x[size_t(i)], H)};
        });
        break;
    }
    case 5: {
        const float sy = mirror_coordinate(fy - A * m_sin_y[j], H);
        along([&](int i, float fx) { return Source{mirror_coordinate(fx + A * m_cos_x[size_t(i)], W), sy}; });
        break;
    }
    case 6:
        along([&](int i, float fx) {
            const float v = fx + 2.0f * A * m_cos_x[size_t(i)] * m_cos_y[j];
            // No mirror here: where the wave leaves the image the pixel keeps its column.
            return Source{(v >= 0.0f && v < static_cast<float>(W)) ? v : fx, fy};
        });
        break;
    default: along([&](int, float fx) { return Source{fx, fy}; }); break;
    }
}
