#pragma once

#include <cmath>
#include <cstdint>

namespace art {

// Hash of a lattice point into 0..1.
float hash01(int x, int y, uint32_t seed);

// Gradient noise on a unit lattice, about -1..1. With a period (in lattice
// cells, 0 for none) the noise repeats exactly, so tiles made from it are
// seamless.
struct Noise {
    uint32_t seed = 1;
    int periodX = 0;
    int periodY = 0;

    inline float gradient(float x, float y) const;
    // Fractal sum of octaves (each twice the frequency, gain times the
    // amplitude), normalised to about -1..1.
    float fbm(float x, float y, int octaves, float gain = 0.5f) const;
    // Sharp creases: 1 - |noise| summed over octaves, 0..1.
    float ridged(float x, float y, int octaves, float gain = 0.5f) const;
    // Domain-warped fBm: turbulent, flowing shapes.
    float warped(float x, float y, int octaves, float strength) const;
};

// Cellular (Worley) noise: the distances to the nearest and second-nearest
// feature point (one per unit cell) and an id of the nearest cell in 0..1.
struct Cells {
    float f1, f2, id;
};
Cells worley(float x, float y, uint32_t seed, int period = 0);

namespace noise_detail {

inline uint32_t hash3(uint32_t x, uint32_t y, uint32_t s)
{
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ s * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

inline int wrapCell(int i, int period)
{
    if (period <= 0)
        return i;
    i %= period;
    return i < 0 ? i + period : i;
}

inline float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

inline float dotGrad(int ix, int iy, float dx, float dy, uint32_t seed)
{
    // Eight evenly spread directions.
    static constexpr float kDirs[8][2] = {{1, 0},  {0.7071f, 0.7071f},   {0, 1},  {-0.7071f, 0.7071f},
                                          {-1, 0}, {-0.7071f, -0.7071f}, {0, -1}, {0.7071f, -0.7071f}};
    const uint32_t h = hash3(uint32_t(ix), uint32_t(iy), seed) & 7u;
    return kDirs[h][0] * dx + kDirs[h][1] * dy;
}

}  // namespace noise_detail

inline float Noise::gradient(float x, float y) const
{
    using namespace noise_detail;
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

}  // namespace art
