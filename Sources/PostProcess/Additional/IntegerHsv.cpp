#include "PostProcess/Additional/IntegerHsv.h"

#include <algorithm>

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
    case 0: *r = v, *g = t, *b = p; break;
    case 1: *r = q, *g = v, *b = p; break;
    case 2: *r = p, *g = v, *b = t; break;
    case 3: *r = p, *g = q, *b = v; break;
    case 4: *r = t, *g = p, *b = v; break;
    default: *r = v, *g = p, *b = q; break;
    }
}
