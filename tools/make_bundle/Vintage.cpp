// Vintage: aged paper, burnt paper, an old TV screen and an old film frame.

#include "make_bundle/Noise.h"
#include "make_bundle/Registry.h"

namespace art {

namespace {

constexpr int kW = 1024, kH = 768;

uint32_t seed32(const std::string& name) { return uint32_t(seedFor(name)); }

float edgeDistance(int x, int y) { return float(std::min(std::min(x, kW - 1 - x), std::min(y, kH - 1 - y))); }

// Warm, yellowed paper with foxing stains and a light vignette. The vintage
// looks brighten it by 1.3, so its average sits a little above 0.77.
Canvas agedPaper(uint32_t seed, RGB tone, float stains)
{
    Canvas c(kW, kH);
    Noise n{seed}, fibre{seed + 1}, fox{seed + 2};
    c.paint([&](int x, int y) {
        const float fx = float(x), fy = float(y);
        const float cloud = 0.05f * n.fbm(fx / 220, fy / 220, 5);
        const float f = 0.025f * fibre.fbm(fx / 2, fy / 14, 3) + 0.015f * fibre.gradient(fx / 1.2f, fy / 1.2f);
        const float st = smoothstep(0.35f, 0.8f, fox.warped(fx / 160, fy / 160, 5, 1.3f)) * stains;
        const float dx = (fx / kW - 0.5f) * 2, dy = (fy / kH - 0.5f) * 2;
        const float vig = 0.12f * smoothstep(0.5f, 1.5f, std::sqrt(dx * dx + dy * dy));
        const float k = 1 + cloud + f - vig;
        RGB v = tone * k;
        // Stains are brown: they take more blue than red.
        v = v * RGB{1 - 0.35f * st, 1 - 0.5f * st, 1 - 0.8f * st};
        return v;
    });
    return c;
}

// Burnt paper: light paper whose edges are scorched brown, then charred black.
Canvas burntPaper(uint32_t seed)
{
    Canvas c = agedPaper(seed, RGB{0.97f, 0.93f, 0.84f}, 0.5f);
    Noise n{seed + 10};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float e = edgeDistance(x, y) + 70 * n.fbm(float(x) / 120, float(y) / 120, 5);
            const float burn = 1 - smoothstep(10, 95, e);  // the scorched brown band
            const float char_ = 1 - smoothstep(8, 30, e);  // the black edge
            RGB v = c.get(x, y);
            v = mix(v, v * RGB{0.62f, 0.40f, 0.20f}, burn);
            v = mix(v, RGB{0.05f, 0.04f, 0.03f}, char_);
            c.set(x, y, v);
        }
    return c;
}

// An old TV: a light screen with scanlines, a faint noise, a bulging rounded
// mask and dark surroundings.
Canvas oldTV(uint32_t seed)
{
    Canvas c(kW, kH);
    Noise snow{seed};
    c.paint([&](int x, int y) {
        const float fx = float(x), fy = float(y);
        const float scan = 0.88f + 0.12f * std::sin(kPi * fy / 2.0f) * std::sin(kPi * fy / 2.0f);
        const float noise = 0.05f * snow.gradient(fx / 1.3f, fy / 0.9f);
        // The screen: a superellipse with rounded corners.
        const float dx = std::fabs(fx / kW * 2 - 1) * 1.04f, dy = std::fabs(fy / kH * 2 - 1) * 1.06f;
        const float r = std::pow(std::pow(dx, 5.0f) + std::pow(dy, 5.0f), 0.2f);
        const float inside = 1 - smoothstep(0.93f, 0.975f, r);
        const float glow = 1 - 0.22f * smoothstep(0.4f, 0.97f, r);
        const float v = (scan + noise) * glow;
        const RGB screenCol = RGB{0.93f, 0.97f, 1.0f} * v;
        return mix(RGB::grey(0.12f), screenCol, inside);
    });
    return c;
}

// A frame of film: black edges with sprocket holes in pure white (the
// brightening shows them as the film's holes), a light picture area.
Canvas oldFilm(uint32_t seed)
{
    Canvas c(kW, kH);
    Noise n{seed}, dust{seed + 1};
    const float band = 80;  // black band at the top and bottom
    const float holeW = 36, holeH = 26, pitch = 64;
    c.paint([&](int x, int y) {
        const float fx = float(x), fy = float(y);
        const bool inBand = fy < band || fy > kH - band;
        if (inBand) {
            // Sprocket holes: rounded rectangles centred in the band.
            const float by = fy < band ? band / 2 : kH - band / 2;
            const float lx = std::fmod(fx, pitch) - pitch / 2;
            const float qx = std::max(std::fabs(lx) - (holeW / 2 - 6), 0.0f);
            const float qy = std::max(std::fabs(fy - by) - (holeH / 2 - 6), 0.0f);
            const float d = std::sqrt(qx * qx + qy * qy) - 6;
            const float hole = 1 - smoothstep(-0.8f, 0.8f, d);
            return mix(RGB::grey(0.04f), RGB::grey(1.0f), hole);
        }
        // The picture area, around the neutral 0.77 of the 1.3 brightening,
        // with a soft dark rim near the bands and some dust.
        const float rim = smoothstep(band, band + 40, std::min(fy, kH - fy)) * smoothstep(0, 60, std::min(fx, kW - fx));
        const float flicker = 0.03f * n.fbm(fx / 300, fy / 300, 3);
        const float d = dust.gradient(fx / 2.2f, fy / 2.2f);
        const float specks = d > 0.78f ? (d - 0.78f) * 3 : 0;
        const float v = (0.80f + flicker) * (0.45f + 0.55f * rim) - specks;
        return RGB{v, v * 0.98f, v * 0.94f};
    });
    // A few long vertical scratches.
    Rng rng(seed);
    for (int i = 0; i < 7; ++i) {
        float x = rng.range(40, kW - 40);
        const bool light = rng.uniform() < 0.5f;
        for (int y = int(band); y < kH - int(band); ++y) {
            x += rng.range(-0.15f, 0.15f);
            const int ix = int(x);
            if (ix < 0 || ix >= kW)
                break;
            const RGB old = c.get(ix, y);
            c.set(ix, y, light ? mix(old, RGB::grey(0.95f), 0.5f) : old * 0.6f);
        }
    }
    return c;
}

}  // namespace

Canvas oldPaper(uint32_t seed) { return agedPaper(seed, RGB{0.97f, 0.92f, 0.80f}, 0.6f); }

void addVintage(Registry& r)
{
    r.single("orv_vintage_2.jpg", [] { return agedPaper(seed32("orv_vintage_2"), RGB{0.93f, 0.87f, 0.70f}, 1.0f); });
    r.single("orv_burnt_paper.png", [] { return burntPaper(seed32("orv_burnt_paper")); });
    r.single("orv_oldtv1.jpg", [] { return oldTV(seed32("orv_oldtv1")); });
    r.single("orv_oldfilm1.jpg", [] { return oldFilm(seed32("orv_oldfilm1")); });
}

}  // namespace art
