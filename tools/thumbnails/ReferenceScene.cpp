#include "thumbnails/ReferenceScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace thumbs {

namespace {

struct Rgb {
    float r, g, b;
};

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
float mix(float a, float b, float t) { return a + (b - a) * t; }
float smooth(float e0, float e1, float x)
{
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// A small deterministic value noise, for the grass, the foliage and the
// near mountains.
float hashNoise(int x, int y)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Scene coordinates: u across, v down, both 0..1; the horizon at kHorizon.
constexpr float kHorizon = 0.58f;

// The sky and the mountains above the horizon (v < kHorizon).
Rgb skyAndMountains(float u, float v, int px, int py)
{
    // Sky: deep blue at the top to warm orange at the horizon.
    const float t = v / kHorizon;
    Rgb c{mix(0.20f, 0.98f, t * t), mix(0.35f, 0.70f, t), mix(0.75f, 0.45f, t)};
    // The sun with its glow.
    const float dx = u - 0.68f, dy = (v - 0.30f) * 0.75f;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float glow = std::exp(-d * 9.0f) * 0.6f;
    c = {c.r + glow, c.g + glow * 0.8f, c.b + glow * 0.4f};
    if (d < 0.045f)
        c = {1.0f, 0.97f, 0.85f};
    // Far mountains blue-grey, near mountains dark green.
    const float far = kHorizon - 0.16f - 0.07f * std::sin(u * 9.0f + 1.0f) - 0.04f * std::sin(u * 23.0f);
    const float nearRidge = kHorizon - 0.08f - 0.09f * std::sin(u * 5.0f + 2.5f) * std::sin(u * 3.0f);
    if (v > far)
        c = {mix(0.42f, 0.30f, (v - far) * 4), mix(0.48f, 0.38f, (v - far) * 4), 0.60f};
    if (v > nearRidge)
        c = {0.16f, 0.30f + 0.1f * hashNoise(px / 3, py / 3), 0.18f};
    return c;
}

// Below the horizon: the lake on the left mirrors the sky, the meadow on the
// right has a sand path; the shore runs diagonally.
Rgb lakeAndMeadow(float u, float v, int px, int py)
{
    const float shore = 0.55f - (v - kHorizon) * 0.6f;
    if (u < shore) {
        const float mirrored = 2 * kHorizon - v + 0.004f * std::sin(float(py) * 1.7f);
        const Rgb m = skyAndMountains(u, std::clamp(mirrored, 0.0f, kHorizon - 0.001f), px, py);
        return {m.r * 0.62f, m.g * 0.68f, m.b * 0.80f};
    }
    const float n = hashNoise(px, py) * 0.12f;
    const float depth = (v - kHorizon) / (1 - kHorizon);
    if (std::fabs(u - (0.8f - depth * 0.25f)) < 0.02f + depth * 0.04f)
        return {0.80f, 0.72f, 0.55f};
    return {0.28f + n + 0.15f * depth, 0.52f + n + 0.1f * depth, 0.16f + n * 0.5f};
}

// The house, the tree and the figure drawn over the landscape.
Rgb withObjects(Rgb c, float u, float v, int px, int py)
{
    // House: white wall, dark window, red roof.
    if (u > 0.74f && u < 0.86f && v > 0.52f && v < 0.62f) {
        c = {0.92f, 0.90f, 0.86f};
        if (u > 0.78f && u < 0.81f && v > 0.55f && v < 0.59f)
            c = {0.12f, 0.14f, 0.20f};
    }
    if (v > 0.45f && v <= 0.52f && std::fabs(u - 0.80f) < (v - 0.45f))
        c = {0.78f, 0.12f, 0.10f};
    // Tree: brown trunk, round green crown.
    if (std::fabs(u - 0.63f) < 0.008f && v > 0.50f && v < 0.64f)
        c = {0.35f, 0.22f, 0.12f};
    const float tx = u - 0.63f, ty = (v - 0.47f) * 0.75f;
    if (tx * tx + ty * ty < 0.0018f)
        c = {0.10f, 0.42f + 0.15f * hashNoise(px / 2, py / 2), 0.12f};
    // Figure: skin-toned head, blue coat.
    const float hx = u - 0.36f, hy = (v - 0.70f) * 0.75f;
    if (hx * hx + hy * hy < 0.0009f)
        c = {0.93f, 0.74f, 0.62f};
    if (v > 0.73f && v < 0.92f && std::fabs(u - 0.36f) < 0.02f + (v - 0.73f) * 0.12f)
        c = {0.15f, 0.25f, 0.62f};
    return c;
}

Rgb sceneColour(float u, float v, int px, int py)
{
    Rgb c = v < kHorizon ? skyAndMountains(u, v, px, py) : lakeAndMeadow(u, v, px, py);
    c = withObjects(c, u, v, px, py);
    const float dx = u - 0.5f, dy = v - 0.5f;
    const float vignette = 1.0f - 0.35f * smooth(0.25f, 0.75f, dx * dx + dy * dy);
    return {clamp01(c.r * vignette), clamp01(c.g * vignette), clamp01(c.b * vignette)};
}

}  // namespace

gfx::ImageRef makeReferenceScene(int width, int height)
{
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = sceneColour((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height), x, y);
            uint8_t* p = bytes.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            p[0] = 255;
            p[1] = uint8_t(c.r * 255.0f + 0.5f);
            p[2] = uint8_t(c.g * 255.0f + 0.5f);
            p[3] = uint8_t(c.b * 255.0f + 0.5f);
        }
    return gfx::Image::make(
        gfx::Bitmap::create(width, height, gfx::AlphaInfo::NoneSkipFirst, std::move(bytes)).value());
}

}  // namespace thumbs
