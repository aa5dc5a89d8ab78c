#include "make_bundle/Noise.h"

#include <cmath>

namespace art {

float hash01(int x, int y, uint32_t seed)
{
    return float(noise_detail::hash3(uint32_t(x), uint32_t(y), seed) >> 8) / 16777216.0f;
}

float Noise::fbm(float x, float y, int octaves, float gain) const
{
    float sum = 0, amp = 1, norm = 0;
    Noise n = *this;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * n.gradient(x, y);
        norm += amp;
        amp *= gain;
        x *= 2, y *= 2;
        n.periodX *= 2, n.periodY *= 2;
        n.seed += 0x9E37u;
    }
    return sum / norm;
}

float Noise::ridged(float x, float y, int octaves, float gain) const
{
    float sum = 0, amp = 1, norm = 0;
    Noise n = *this;
    for (int o = 0; o < octaves; ++o) {
        // Each octave's lattice is shifted by whole cells (so periods still
        // hold): otherwise every octave's flat spot at the lattice points
        // would coincide and show as a grid of dots in the creases.
        const float shift = float(o * 7 + 3);
        const float r = 1 - std::fabs(n.gradient(x + shift, y + shift * 0.5f + 0.5f));
        sum += amp * r * r;
        norm += amp;
        amp *= gain;
        x *= 2, y *= 2;
        n.periodX *= 2, n.periodY *= 2;
        n.seed += 0x7F4Au;
    }
    return sum / norm;
}

float Noise::warped(float x, float y, int octaves, float strength) const
{
    Noise a = *this, b = *this;
    a.seed += 101, b.seed += 202;
    const float wx = a.fbm(x + 1.7f, y + 9.2f, 4);
    const float wy = b.fbm(x + 8.3f, y + 2.8f, 4);
    return fbm(x + strength * wx, y + strength * wy, octaves);
}

Cells worley(float x, float y, uint32_t seed, int period)
{
    const int cx = int(std::floor(x)), cy = int(std::floor(y));
    float f1 = 1e9f, f2 = 1e9f, id = 0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const int gx = cx + i, gy = cy + j;
            const int hx = noise_detail::wrapCell(gx, period), hy = noise_detail::wrapCell(gy, period);
            const float px = float(gx) + hash01(hx, hy, seed);
            const float py = float(gy) + hash01(hx, hy, seed ^ 0x5bd1e995u);
            const float d = std::hypot(px - x, py - y);
            if (d < f1) {
                f2 = f1;
                f1 = d;
                id = hash01(hx, hy, seed ^ 0x1234567u);
            } else if (d < f2) {
                f2 = d;
            }
        }
    return {f1, f2, id};
}

}  // namespace art
