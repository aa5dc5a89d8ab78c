#include "PostProcess/PostProcesses/PP_Sepia.h"

#include "PostProcess/PostProcessPixel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

void PP_Sepia::prepare_for_process()
{
    int v = 0;
    getHsv(162, 128, 101, &sepiaH, &sepiaS, &v);
    m_amount = param_1()->value();
    for (int V = 0; V < 256; ++V) {
        int r = V, g = V, b = V;
        hsvToRGB(sepiaH, sepiaS, V, &r, &g, &b);
        m_tone[size_t(V)] = {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f};
    }
}

inline RGBTriple PP_Sepia::look(int x, int y) const
{
    const RGBTriple s = PostProcessReadPixel(x, y);
    const float grey = 255.0f * (0.3f * s.r + 0.59f * s.g + 0.11f * s.b);
    // The weights add up to 1, so the grey stays within 0..255; clamping
    // keeps a rounding beyond 255 from leaving the HSV routine's domain.
    const int V = grey >= 255.0f ? 255 : (grey > 0.0f ? static_cast<int>(grey) : 0);
    const RGBTriple& t = m_tone[size_t(V)];
    const float a = m_amount;
    return {s.r + (t.r - s.r) * a, s.g + (t.g - s.g) * a, s.b + (t.b - s.b) * a};
}

RGBTriple PP_Sepia::process_pixel(int x, int y, int /*pass*/) { return look(x, y); }

void PP_Sepia::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    for (int i = 0; i < count; ++i, x += step_x)
        out[i] = look(x, y);
}
