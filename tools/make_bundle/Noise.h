#pragma once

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

    float gradient(float x, float y) const;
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

}  // namespace art
