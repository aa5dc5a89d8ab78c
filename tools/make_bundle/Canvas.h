#pragma once

#include "graphics/Bitmap.h"
#include "graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace art {

inline constexpr float kPi = 3.14159265358979f;

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float mix(float a, float b, float t) { return a + (b - a) * t; }
inline float smoothstep(float e0, float e1, float x)
{
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

struct RGB {
    float r = 0, g = 0, b = 0;
    RGB() = default;
    constexpr RGB(float r_, float g_, float b_) : r(r_), g(g_), b(b_) {}
    static constexpr RGB grey(float v) { return {v, v, v}; }
    static constexpr RGB bytes(int r_, int g_, int b_) { return {r_ / 255.0f, g_ / 255.0f, b_ / 255.0f}; }
    RGB operator+(const RGB& o) const { return {r + o.r, g + o.g, b + o.b}; }
    RGB operator-(const RGB& o) const { return {r - o.r, g - o.g, b - o.b}; }
    RGB operator*(const RGB& o) const { return {r * o.r, g * o.g, b * o.b}; }
    RGB operator*(float s) const { return {r * s, g * s, b * s}; }
    float luma() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};
inline RGB mix(const RGB& a, const RGB& b, float t) { return a + (b - a) * t; }
inline RGB screen(const RGB& a, const RGB& b)
{
    return {1 - (1 - a.r) * (1 - b.r), 1 - (1 - a.g) * (1 - b.g), 1 - (1 - a.b) * (1 - b.b)};
}
// Colour from hue (0..1 around the wheel), saturation and value.
RGB hsv(float h, float s, float v);

// A float RGBA picture that the generators paint into; colours are straight
// (not premultiplied), row 0 at the top.
class Canvas {
public:
    Canvas(int width, int height, RGB fill = {}, float alpha = 1);

    int width() const { return w_; }
    int height() const { return h_; }
    RGB get(int x, int y) const
    {
        const float* p = &px_[idx(x, y)];
        return {p[0], p[1], p[2]};
    }
    float alpha(int x, int y) const { return px_[idx(x, y) + 3]; }
    void set(int x, int y, const RGB& c)
    {
        float* p = &px_[idx(x, y)];
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
    void setAlpha(int x, int y, float a) { px_[idx(x, y) + 3] = a; }
    // Composites c over the pixel with coverage a (clipped to the canvas).
    void blend(int x, int y, const RGB& c, float a);
    // Adds light (clipped to the canvas).
    void add(int x, int y, const RGB& c);
    // Bilinear read with clamped edges.
    RGB sample(float x, float y) const;

    // f(x, y) -> RGB for every pixel.
    template <class F>
    void paint(F&& f)
    {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                set(x, y, f(x, y));
    }

    // A Gaussian-like blur (three box passes); wrap reads across the edges so
    // that tiling textures stay seamless.
    void blur(float radius, bool wrap = false);
    // Converts to the bitmap the encoders take (premultiplied when it has
    // transparency), rounding to the nearest byte.
    gfx::BitmapRef toBitmap(bool withAlpha) const;
    // Resized copy by area averaging (shrinking) or bilinear (growing).
    Canvas resized(int width, int height) const;

private:
    size_t idx(int x, int y) const { return (size_t(y) * size_t(w_) + size_t(x)) * 4; }
    int w_, h_;
    std::vector<float> px_;
};

// One float channel: masks, height fields, coverage.
class Field {
public:
    Field(int width, int height, float fill = 0) : w_(width), h_(height), v_(size_t(width) * size_t(height), fill) {}
    int width() const { return w_; }
    int height() const { return h_; }
    float& at(int x, int y) { return v_[size_t(y) * size_t(w_) + size_t(x)]; }
    float at(int x, int y) const { return v_[size_t(y) * size_t(w_) + size_t(x)]; }
    float atWrap(int x, int y) const
    {
        x %= w_, y %= h_;
        return at(x < 0 ? x + w_ : x, y < 0 ? y + h_ : y);
    }
    float sample(float x, float y) const;
    void blur(float radius, bool wrap = false);
    void maxWith(int x, int y, float v)
    {
        if (x >= 0 && y >= 0 && x < w_ && y < h_)
            at(x, y) = std::max(at(x, y), v);
    }
    void addAt(int x, int y, float v)
    {
        if (x >= 0 && y >= 0 && x < w_ && y < h_)
            at(x, y) += v;
    }
    std::vector<float>& values() { return v_; }
    const std::vector<float>& values() const { return v_; }

private:
    int w_, h_;
    std::vector<float> v_;
};

// The coverage (0..1, antialiased) of a filled path in a width x height
// field whose y axis points down.
Field pathCoverage(int width, int height, const gfx::Path& path, bool evenOdd = false);
// Coverage of a stroked path.
Field strokeCoverage(int width, int height, const gfx::Path& path, float lineWidth);

// Deterministic random numbers (splitmix64): the same seed gives the same
// sequence on every machine and in every thread.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t next()
    {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float uniform() { return float(next() >> 40) / float(1ull << 24); }
    float range(float a, float b) { return a + (b - a) * uniform(); }
    int below(int n) { return int(next() % uint64_t(n)); }
    float normal()
    {
        const float u1 = std::max(uniform(), 1e-7f), u2 = uniform();
        return std::sqrt(-2 * std::log(u1)) * std::cos(2 * kPi * u2);
    }

private:
    uint64_t s_;
};

uint64_t seedFor(std::string_view name);

// Anti-aliased primitives.
// A disc of radius r with a soft edge of the given width, composited.
void fillDisc(Canvas& c, float cx, float cy, float r, const RGB& col, float opacity = 1, float soft = 1);
// Additive Gaussian glow: intensity * exp(-d^2 / (2 sigma^2)).
void addGlow(Canvas& c, float cx, float cy, float sigma, const RGB& col);
// Distance from p to the segment a-b.
float segmentDistance(float px, float py, float ax, float ay, float bx, float by);
// Composites col through a coverage field.
void fillField(Canvas& c, const Field& coverage, const RGB& col, float opacity = 1);

}  // namespace art
