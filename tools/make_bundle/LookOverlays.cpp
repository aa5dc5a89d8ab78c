// The overlays of the grunge and lo-fi looks. Multiplied ones are near white
// with dark grunge; screened ones are light leaks on black; the lomo and
// horror overlays are for hard light and multiply.

#include "make_bundle/Noise.h"
#include "make_bundle/Registry.h"

namespace art {

namespace {

constexpr int kW = 1024, kH = 768;

uint32_t seed32(const std::string& name) { return uint32_t(seedFor(name)); }

float radial(int x, int y, float cx, float cy)
{
    const float dx = (float(x) / kW - cx) * 2, dy = (float(y) / kH - cy) * 2;
    return std::sqrt(dx * dx + dy * dy);
}

// Poster paper: near-white paper with torn-paper blotches, creases and grain.
Canvas posterPaper(uint32_t seed)
{
    Canvas c(kW, kH);
    Noise n{seed}, crease{seed + 1}, grain{seed + 2};
    c.paint([&](int x, int y) {
        const float fx = float(x), fy = float(y);
        const float blot = smoothstep(0.25f, 0.7f, n.warped(fx / 180, fy / 180, 5, 1.3f)) * 0.35f;
        const float cr = smoothstep(0.9f, 0.99f, crease.ridged(fx / 400, fy / 400, 3)) * 0.3f;
        const float g = 0.05f * grain.fbm(fx / 2, fy / 2, 2);
        const float v = clamp01(0.98f - blot - cr + g);
        return RGB{v, v * 0.97f, v * 0.93f};
    });
    return c;
}

// Old paper with sunburst rays from below the middle: the "grunge rays".
Canvas raysPaper(uint32_t seed)
{
    Canvas c = posterPaper(seed);
    Noise n{seed + 5};
    const float cx = kW * 0.5f, cy = kH * 0.62f;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float a = std::atan2(float(y) - cy, float(x) - cx);
            const float rays = 0.5f + 0.5f * std::sin(a * 18 + 0.4f * n.gradient(float(x) / 80, float(y) / 80));
            const float d = std::hypot(float(x) - cx, float(y) - cy) / kW;
            const float dark = smoothstep(0.55f, 0.9f, rays) * smoothstep(0.06f, 0.3f, d) * 0.35f;
            c.set(x, y, c.get(x, y) * (1 - dark));
        }
    return c;
}

// A wall: grey-white concrete with bricks faintly showing through.
Canvas wall(uint32_t seed)
{
    Canvas c(kW, kH);
    Noise n{seed}, pits{seed + 1}, stain{seed + 2};
    const float bw = 128, bh = 48;
    c.paint([&](int x, int y) {
        const float fx = float(x), fy = float(y);
        const int row = int(fy / bh);
        const float ox = std::fmod(fx + (row % 2 ? bw / 2 : 0), bw), oy = std::fmod(fy, bh);
        const float mortar = 1 - smoothstep(2, 6, std::min(std::min(ox, bw - ox), std::min(oy, bh - oy)));
        const float conc = 0.06f * n.fbm(fx / 40, fy / 40, 5);
        const float p = pits.gradient(fx / 3, fy / 3);
        const float pit = p > 0.6f ? (p - 0.6f) * 1.2f : 0;
        const float st = smoothstep(0.2f, 0.8f, stain.fbm(fx / 300, fy / 500, 4)) * 0.2f;
        const float v = clamp01(0.95f + conc - pit - st - 0.22f * mortar);
        return RGB{v, v * 0.98f, v * 0.96f};
    });
    return c;
}

// A light leak: coloured glows bleeding in from the edges on black, with a
// touch of the fading dye across the whole frame.
Canvas lightLeak(uint32_t seed, std::vector<std::pair<RGB, gfx::Point>> leaks, float base)
{
    Canvas c(kW, kH);
    Noise n{seed};
    c.paint([&](int x, int y) {
        RGB v = RGB::grey(base);
        for (const auto& [col, at] : leaks) {
            const float d = radial(x, y, float(at.x), float(at.y));
            const float wobble = 0.15f * n.fbm(float(x) / 200, float(y) / 200, 3);
            v = screen(v, col * std::exp(-(d + wobble) * (d + wobble) * 1.6f));
        }
        return v;
    });
    return c;
}

// Polaroid: a white border (screened, it whitens the photo's edge) around a
// black middle touched by a faint warm leak.
Canvas polaroid(uint32_t seed)
{
    Canvas c =
        lightLeak(seed, {{RGB{0.35f, 0.2f, 0.05f}, {1.0f, 0.0f}}, {RGB{0.1f, 0.12f, 0.25f}, {0.0f, 1.0f}}}, 0.02f);
    Noise n{seed + 3};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float side = 34, bottom = 110;
            const float inside = smoothstep(side - 2, side + 2, float(x)) *
                smoothstep(side - 2, side + 2, float(kW - x)) * smoothstep(side - 2, side + 2, float(y)) *
                smoothstep(bottom - 2, bottom + 2, float(kH - y));
            const RGB paper = RGB{0.96f, 0.95f, 0.91f} * (1 + 0.02f * n.fbm(float(x) / 4, float(y) / 4, 2));
            c.set(x, y, mix(paper, c.get(x, y), inside));
        }
    return c;
}

// Lomo: a 0.5..0.8 grey middle falling to dark corners, slightly cross-tinted.
Canvas lomo(uint32_t seed)
{
    Canvas c(kW, kH);
    Noise n{seed};
    c.paint([&](int x, int y) {
        const float d = radial(x, y, 0.5f, 0.5f) + 0.05f * n.fbm(float(x) / 150, float(y) / 150, 3);
        const float v = mix(0.66f, 0.08f, std::pow(smoothstep(0.35f, 1.45f, d), 1.2f));
        return RGB{v * 1.02f, v, v * 0.95f};
    });
    return c;
}

// Horror: a light grey field with dark scratches, drips and stains.
Canvas horror(uint32_t seed)
{
    Canvas c(kW, kH);
    Noise n{seed}, drip{seed + 1};
    c.paint([&](int x, int y) {
        const float fx = float(x), fy = float(y);
        const float st = smoothstep(0.2f, 0.75f, n.warped(fx / 220, fy / 220, 5, 1.6f)) * 0.45f;
        const float dr =
            smoothstep(0.55f, 0.8f, drip.fbm(fx / 14, fy / 420, 3)) * 0.35f * smoothstep(0, 0.6f, 1 - fy / kH);
        const float edge = smoothstep(0.7f, 1.5f, radial(x, y, 0.5f, 0.5f)) * 0.5f;
        const float v = clamp01(0.9f - st - dr - edge);
        return RGB::grey(v);
    });
    Rng rng(seed);
    for (int i = 0; i < 90; ++i) {
        float x = rng.range(0, kW), y = rng.range(0, kH);
        float ang = rng.range(0, 2 * kPi);
        const int len = int(rng.range(30, 300));
        for (int s = 0; s < len; ++s) {
            ang += rng.range(-0.05f, 0.05f);
            x += std::cos(ang), y += std::sin(ang);
            if (x < 0 || y < 0 || x >= kW || y >= kH)
                break;
            c.set(int(x), int(y), c.get(int(x), int(y)) * 0.35f);
        }
    }
    return c;
}

}  // namespace

void addLookOverlays(Registry& r)
{
    r.single("red_poster_paper.jpg", [] { return posterPaper(seed32("red_poster_paper")); });
    r.single("old_paper_groovi.jpg", [] { return raysPaper(seed32("old_paper_groovi")); });
    r.single("wall_texture.jpg", [] { return wall(seed32("wall_texture")); });
    // Derby overlays it and Ensley screens it: a dim base with warm leaks.
    r.single("retro_1_overlayer.jpg", [] {
        return lightLeak(seed32("retro_1_overlayer"),
                         {{RGB{1.0f, 0.45f, 0.1f}, {1.05f, 0.1f}}, {RGB{0.9f, 0.2f, 0.5f}, {-0.05f, 0.9f}}}, 0.22f);
    });
    r.single("paloroid_overlayer.jpg", [] { return polaroid(seed32("paloroid_overlayer")); });
    r.single("retro_3_overlayer.jpg", [] {
        return lightLeak(seed32("retro_3_overlayer"),
                         {{RGB{1.0f, 0.75f, 0.3f}, {0.0f, 0.0f}}, {RGB{0.3f, 0.15f, 0.6f}, {1.0f, 1.0f}}}, 0.03f);
    });
    // Ancona hard-lights it, Bilbao overlays it: colours around mid grey.
    r.single("retro_2_overlayer.jpg", [] {
        return lightLeak(seed32("retro_2_overlayer"),
                         {{RGB{0.45f, 0.25f, 0.05f}, {0.9f, 0.2f}}, {RGB{0.05f, 0.15f, 0.35f}, {0.1f, 0.85f}}}, 0.4f);
    });
    r.single("red.jpg", [] {
        return lightLeak(seed32("red"),
                         {{RGB{0.95f, 0.1f, 0.05f}, {1.1f, 0.5f}}, {RGB{0.8f, 0.3f, 0.05f}, {1.0f, 0.0f}}}, 0.0f);
    });
    r.single("lomo_overlayer.jpg", [] { return lomo(seed32("lomo_overlayer")); });
    r.single("horror.jpg", [] { return horror(seed32("horror")); });
}

}  // namespace art
