#include "make_bundle/Noise.h"

#include <cmath>

namespace art {

namespace {

uint32_t hash3(uint32_t x, uint32_t y, uint32_t s)
{
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ s * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

int wrapCell(int i, int period)
{
    if (period <= 0)
        return i;
    i %= period;
    return i < 0 ? i + period : i;
}

float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

float dotGrad(int ix, int iy, float dx, float dy, uint32_t seed)
{
    // Eight evenly spread directions.
    static const float kDirs[8][2] = {{1, 0}, {0.7071f, 0.7071f}, {0, 1}, {-0.7071f, 0.7071f},
                                      {-1, 0}, {-0.7071f, -0.7071f}, {0, -1}, {0.7071f, -0.7071f}};
    const uint32_t h = hash3(uint32_t(ix), uint32_t(iy), seed) & 7u;
    return kDirs[h][0] * dx + kDirs[h][1] * dy;
}

}  // namespace

float hash01(int x, int y, uint32_t seed) { return float(hash3(uint32_t(x), uint32_t(y), seed) >> 8) / 16777216.0f; }

float Noise::gradient(float x, float y) const
{
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float dx = x - fx, dy = y - fy;
    const int x0 = wrapCell(ix, periodX), x1 = wrapCell(ix + 1, periodX);
    const int y0 = wrapCell(iy, periodY), y1 = wrapCell(iy + 1, periodY);
    const float n00 = dotGrad(x0, y0, dx, dy, seed);
    const float n10 = dotGrad(x1, y0, dx - 1, dy, seed);
    const float n01 = dotGrad(x0, y1, dx, dy - 1, seed);
    const float n11 = dotGrad(x1, y1, dx - 1, dy - 1, seed);
    const float u = fade(dx), v = fade(dy);
    const float a = n00 + (n10 - n00) * u;
    const float b = n01 + (n11 - n01) * u;
    return (a + (b - a) * v) * 1.41f;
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
        const float r = 1 - std::fabs(n.gradient(x, y));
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
            const int hx = wrapCell(gx, period), hy = wrapCell(gy, period);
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
