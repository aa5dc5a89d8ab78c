#include "PostProcess/PostProcesses/PP_Eff1.h"

#include "PostProcess/PostProcessPixel.h"

#include <algorithm>

namespace {

// n / d rounded to the nearest whole number (halves away from zero), d > 0.
int roundedQuotient(int n, int d) { return n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d)); }

}  // namespace

void getHsv2(int r, int g, int b, int* h, int* s, int* v)
{
    if (!h || !s || !v)
        return;
    const int mx = std::max({r, g, b});
    const int delta = mx - std::min({r, g, b});
    *v = mx;
    *s = mx > 0 ? roundedQuotient(255 * delta, mx) : 0;
    if (delta == 0 || *s == 0) {
        *h = -1;
        return;
    }
    int hue;
    if (mx == r)
        hue = roundedQuotient(60 * (g - b), delta);
    else if (mx == g)
        hue = 120 + roundedQuotient(60 * (b - r), delta);
    else
        hue = 240 + roundedQuotient(60 * (r - g), delta);
    *h = ((hue % 360) + 360) % 360;
}

void PP_Eff1::prepare_for_process()
{
    int v = 0;
    getHsv2(162, 128, 101, &sepiaH, &sepiaS, &v);
}

RGBTriple PP_Eff1::process_pixel(int x, int y, int /*pass*/) { return PostProcessReadPixel(x, y); }
