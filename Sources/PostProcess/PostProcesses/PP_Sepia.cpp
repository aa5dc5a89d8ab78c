#include "PostProcess/PostProcesses/PP_Sepia.h"

#include "PostProcess/PostProcessPixel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

void getHsv(int r, int g, int b, int* h, int* s, int* v)
{
    if (!h || !s || !v)
        return;
    const int mx = std::max(r, std::max(g, b));
    const int delta = mx - std::min(r, std::min(g, b));
    *v = mx;
    if (mx == 0) {
        *s = 0;
        *h = -1;
        return;
    }
    *s = (mx + 510 * delta) / (2 * mx);
    if (*s == 0 || delta == 0) {
        // delta 0 always gives s 0 here; the second test only spares the
        // division below on inputs outside 0..255.
        *h = -1;
        return;
    }
    if (b > r && b > g)
        *h = g < r ? 240 + (delta + 120 * (r - g)) / (2 * delta) : 180 + (delta + 120 * (r + delta - g)) / (2 * delta);
    else if (r >= g)
        *h = g >= b ? (delta + 120 * (g - b)) / (2 * delta) : 300 + (delta + 120 * (g + delta - b)) / (2 * delta);
    else
        *h = r < b ? 120 + (delta + 120 * (b - r)) / (2 * delta) : 60 + (delta + 120 * (b + delta - r)) / (2 * delta);
}

void hsvToRGB(int h, int s, int v, int* r, int* g, int* b)
{
    if (!r || !g || !b)
        return;
    if (h < -1 || s > 255 || v > 255)
        return;
    *r = *g = *b = v;
    if (s == 0 || h == -1)
        return;
    if (h >= 360)
        h %= 360;
    const int f = h % 60;
    const int p = (2 * v * (255 - s) + 255) / 510;
    const int q = (2 * v * (15300 - s * f) + 15300) / 30600;
    const int t = (2 * v * (15300 - s * (60 - f)) + 15300) / 30600;
    switch (h / 60) {
    case 0:
        *r = v, *g = t, *b = p;
        break;
    case 1:
        *r = q, *g = v, *b = p;
        break;
    case 2:
        *r = p, *g = v, *b = t;
        break;
    case 3:
        *r = p, *g = q, *b = v;
        break;
    case 4:
        *r = t, *g = p, *b = v;
        break;
    default:
        *r = v, *g = p, *b = q;
        break;
    }
}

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
