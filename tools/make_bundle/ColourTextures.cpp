// Textures combined by overlay, soft light or hard light: their neutral level
// is mid grey, so they are built around 0.5 and push colour and light from there.

#include "make_bundle/Noise.h"
#include "make_bundle/Registry.h"

namespace art {

namespace {

constexpr int kW = 1024, kH = 768;

uint32_t seed32(const std::string& name) { return uint32_t(seedFor(name)); }

float dither(int x, int y, uint32_t seed) { return (hash01(x, y, seed) - 0.5f) / 255.0f; }

// A smooth grade field: colour a in the shadows corner, b opposite, c in the
// middle, all near mid grey so the overlay bends colours without a wash.
Canvas gradeField(uint32_t seed, RGB a, RGB b, RGB mid, float angle, float waviness, float strength = 1)
{
    Canvas c(kW, kH);
    Noise n{seed};
    const float ca = std::cos(angle), sa = std::sin(angle);
    c.paint([&](int x, int y) {
        const float u = (float(x) / kW - 0.5f) * ca + (float(y) / kH - 0.5f) * sa + 0.5f;
        const float t = clamp01(u + waviness * n.fbm(float(x) / 400, float(y) / 400, 3));
        const RGB g = t < 0.5f ? mix(a, mid, smoothstep(0, 0.5f, t)) : mix(mid, b, smoothstep(0.5f, 1, t));
        const RGB v = RGB::grey(0.5f) + (g - RGB::grey(0.5f)) * strength;
        const float d = dither(x, y, seed);
        return RGB{v.r + d, v.g + d, v.b + d};
    });
    return c;
}

// Concentric damped ripples around mid grey, from one or more drop points.
Canvas ripples(uint32_t seed, int centres, float wavelength)
{
    Canvas c(kW, kH);
    Rng rng(seed);
    struct Centre {
        float x, y, phase, amp;
    };
    std::vector<Centre> cs;
    for (int i = 0; i < centres; ++i)
        cs.push_back(
            {rng.range(0.2f, 0.8f) * kW, rng.range(0.25f, 0.75f) * kH, rng.range(0, 6.28f), rng.range(0.6f, 1)});
    Noise n{seed};
    c.paint([&](int x, int y) {
        float h = 0;
        for (const Centre& ce : cs) {
            const float d = std::hypot(float(x) - ce.x, float(y) - ce.y);
            // Crests travel outwards and fade; the first ring is the strongest.
            h += ce.amp * std::sin(2 * kPi * d / wavelength - ce.phase) * std::exp(-d / 380) * smoothstep(0, 30, d);
        }
        h += 0.06f * n.fbm(float(x) / 60, float(y) / 60, 3);
        // Lit like water: slopes facing the light are bright and bluish.
        const float v = 0.5f + 0.2f * h;
        return RGB{v * 0.96f, v * 1.0f, v * 1.06f};
    });
    return c;
}

// Rainbow palettes: hue flowing across the picture at mid lightness.
Canvas palette(uint32_t seed, bool swirl)
{
    Canvas c(kW, kH);
    Noise n{seed};
    c.paint([&](int x, int y) {
        const float fx = float(x) / kW, fy = float(y) / kH;
        float hue = swirl ? 0.7f * n.warped(fx * 2.2f, fy * 2.2f, 4, 1.6f) + fx * 0.8f : fx * 0.9f + 0.25f * fy;
        hue += 0.08f * n.gradient(fx * 3, fy * 3);
        const RGB col = hsv(hue, 0.8f, 0.8f);
        // Keep the lightness near 0.5 whatever the hue.
        const float l = col.luma();
        return col * (0.5f / std::max(l, 0.05f)) * 0.8f + RGB::grey(0.1f);
    });
    return c;
}

// A burst of colour rays from a centre, mid grey far from it.
Canvas colourExplosion(uint32_t seed)
{
    Canvas c(kW, kH);
    Noise n{seed};
    const float cx = kW * 0.5f, cy = kH * 0.48f;
    c.paint([&](int x, int y) {
        const float dx = float(x) - cx, dy = float(y) - cy;
        const float d = std::hypot(dx, dy) / kW;
        const float a = std::atan2(dy, dx);
        const float rays = 0.5f + 0.5f * n.fbm(a * 4, 0.5f + d * 0.3f, 4);
        const RGB col = hsv(a / (2 * kPi) + 0.2f * n.gradient(a * 2, d * 3), 0.8f, 1.0f);
        const float strength = clamp01(rays * 1.6f - 0.3f) * (0.35f + 0.65f * smoothstep(0.45f, 0.05f, d));
        const RGB v = mix(RGB::grey(0.5f), col * 0.85f, 0.8f * strength);
        const float core = std::exp(-d * d / 0.004f);
        return mix(v, RGB{1.0f, 0.95f, 0.85f}, 0.6f * core);
    });
    return c;
}

// Water drops on glass: each drop darkens on one side and is bright on the
// other with a specular spot, on mid grey.
Canvas waterDrops(uint32_t seed, int count, float maxR)
{
    Canvas c(kW, kH);
    c.paint([&](int x, int y) {
        const float d = dither(x, y, seed);
        return RGB::grey(0.5f + d);
    });
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        const float cx = rng.range(0, kW), cy = rng.range(0, kH);
        const float r = maxR * std::pow(rng.uniform(), 2.0f) + 3;
        const float stretch = rng.range(1.0f, 1.35f);  // drops sag downwards
        const int x0 = std::max(0, int(cx - r - 3)), x1 = std::min(kW - 1, int(cx + r + 3));
        const int y0 = std::max(0, int(cy - r * stretch - 3)), y1 = std::min(kH - 1, int(cy + r * stretch + 3));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float u = (float(x) - cx) / r, v = (float(y) - cy) / (r * stretch);
                const float q = u * u + v * v;
                if (q > 1.15f)
                    continue;
                const float inside = clamp01((1 - std::sqrt(q)) * r + 0.5f);
                const float rim = smoothstep(0.6f, 1.0f, std::sqrt(q));
                // A lens: dark at the top-left, light at the bottom-right (it
                // flips the light behind it), a dark rim and a white highlight.
                const float lens = 0.5f + 0.22f * (u + v) * 0.7f - 0.18f * rim;
                const float hx = u + 0.35f, hy = v + 0.4f;
                const float shine = std::exp(-(hx * hx + hy * hy) / 0.02f);
                const float val = clamp01(lens + 0.45f * shine);
                c.blend(x, y, RGB::grey(val), inside);
            }
        // The shadow beneath: a thin crescent.
    }
    return c;
}

// Soft bokeh: out-of-focus discs of light on grey.
Canvas bokeh(uint32_t seed, RGB base, int count, float minR, float maxR, bool warm)
{
    Canvas c(kW, kH, base);
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        const float x = rng.range(0, kW), y = rng.range(0, kH);
        const float r = rng.range(minR, maxR);
        const RGB col = warm ? hsv(rng.range(0.06f, 0.16f), rng.range(0.3f, 0.7f), 1.0f)
                             : hsv(rng.uniform(), rng.range(0.2f, 0.6f), 1.0f);
        // Bokeh discs are flat, softly edged, and overlap like light.
        const float opacity = rng.range(0.25f, 0.6f);
        fillDisc(c, x, y, r, col, opacity, 2.5f);
    }
    c.blur(2.0f);
    return c;
}

// Frost for hard light: crystalline feathers around mid grey.
Canvas frostLight(uint32_t seed)
{
    Canvas c(kW, kH);
    Noise n{seed}, m{seed + 1};
    c.paint([&](int x, int y) {
        const float fx = float(x), fy = float(y);
        const float cr = n.ridged(fx / 120, fy / 120, 6, 0.6f);
        const float needles = m.ridged(fx / 25 + fy / 60, fy / 25 - fx / 60, 3);
        const float edge = smoothstep(420, 0, std::min(std::min(fx, kW - fx), std::min(fy, kH - fy)) * 1.3f);
        const float ice = clamp01(0.65f * cr * cr + 0.35f * needles) * (0.35f + 0.65f * edge);
        const float v = 0.5f + 0.45f * (ice - 0.25f);
        return RGB{v * 0.97f, v * 1.0f, v * 1.05f};
    });
    return c;
}

// The overburn reprint: mid grey with blown-out hot patches and burnt streaks.
Canvas overburn(uint32_t seed)
{
    Canvas c(kW, kH);
    Noise n{seed}, s{seed + 1};
    c.paint([&](int x, int y) {
        const float fx = float(x), fy = float(y);
        const float hot = n.warped(fx / 350, fy / 350, 5, 1.4f);
        const float streak = s.fbm(fx / 900, fy / 14, 3);
        const float v = 0.5f + 0.3f * hot + 0.08f * streak;
        return RGB{v + 0.08f * hot, v, v - 0.06f * hot};
    });
    return c;
}

}  // namespace

void addColourTextures(Registry& r)
{
    // Cross-processing: teal shadows / orange lights and their relatives.
    r.single("Crosspro-1.jpg", [] {
        return gradeField(seed32("Crosspro-1"), RGB{0.38f, 0.50f, 0.55f}, RGB{0.62f, 0.52f, 0.40f},
                          RGB{0.5f, 0.5f, 0.47f}, 0.6f, 0.25f, 1.8f);
    });
    r.single("Crosspro-2.jpg", [] {
        return gradeField(seed32("Crosspro-2"), RGB{0.56f, 0.42f, 0.55f}, RGB{0.45f, 0.56f, 0.42f},
                          RGB{0.52f, 0.49f, 0.50f}, -0.4f, 0.3f, 1.8f);
    });
    r.single("Crosspro-3.jpg", [] {
        return gradeField(seed32("Crosspro-3"), RGB{0.45f, 0.47f, 0.62f}, RGB{0.60f, 0.56f, 0.38f},
                          RGB{0.5f, 0.5f, 0.5f}, 1.57f, 0.2f, 1.8f);
    });
    r.single("Crosspro-4.jpg", [] {
        return gradeField(seed32("Crosspro-4"), RGB{0.40f, 0.56f, 0.50f}, RGB{0.60f, 0.47f, 0.48f},
                          RGB{0.50f, 0.52f, 0.46f}, 0.0f, 0.35f, 1.8f);
    });
    r.single("Crosspro-5.jpg", [] {
        return gradeField(seed32("Crosspro-5"), RGB{0.47f, 0.53f, 0.40f}, RGB{0.58f, 0.46f, 0.60f},
                          RGB{0.53f, 0.50f, 0.45f}, 2.3f, 0.3f, 1.8f);
    });
    // Photo styles.
    r.single("orv_bubble.jpg", [] { return bokeh(seed32("orv_bubble"), RGB::grey(0.45f), 90, 14, 70, true); });
    r.single("orv_landscape.jpg", [] {
        return gradeField(seed32("orv_landscape"), RGB{0.62f, 0.55f, 0.42f}, RGB{0.45f, 0.5f, 0.40f},
                          RGB{0.56f, 0.52f, 0.46f}, 1.57f, 0.08f);
    });
    // Marine keeps red as the texture's red and takes 0.8 of green and blue
    // times the texture: light cyan, deeper towards the bottom like water.
    r.single("orv_marine.jpg", [] {
        return gradeField(seed32("orv_marine"), RGB{0.86f, 1.0f, 1.0f}, RGB{0.68f, 0.98f, 1.0f}, RGB{0.78f, 1.0f, 1.0f},
                          1.57f, 0.12f);
    });
    // Overlay blend textures.
    r.single("orv_water_slpash1.jpg", [] { return ripples(seed32("orv_water_slpash1"), 1, 44); });
    r.single("orv_water_slpash2.jpg", [] { return ripples(seed32("orv_water_slpash2"), 3, 32); });
    r.single("orv_water_slpash3.jpg", [] { return ripples(seed32("orv_water_slpash3"), 6, 24); });
    r.single("orv_render_palette1.jpg", [] { return palette(seed32("orv_render_palette1"), false); });
    r.single("orv_render_palette2.jpg", [] { return palette(seed32("orv_render_palette2"), true); });
    r.single("orv_color_explosion.jpg", [] { return colourExplosion(seed32("orv_color_explosion")); });
    r.single("orv_water_drops1.jpg", [] { return waterDrops(seed32("orv_water_drops1"), 260, 26); });
    r.single("orv_water_drops2.jpg", [] { return waterDrops(seed32("orv_water_drops2"), 700, 14); });
    // Soft and hard light.
    r.single("orv_color_sunlight_spots.jpg",
             [] { return bokeh(seed32("orv_color_sunlight_spots"), RGB::grey(0.5f), 45, 30, 120, true); });
    r.single("orv_frost2.jpg", [] { return frostLight(seed32("orv_frost2")); });
    r.single("orv_overburn_reprint.jpg", [] { return overburn(seed32("orv_overburn_reprint")); });
}

}  // namespace art
