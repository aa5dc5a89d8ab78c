// Materials multiplied onto the photo: near the multiply's neutral level
// (232 of 255) with darker detail, so the photo keeps its brightness and
// takes on the surface.

#include "make_bundle/Noise.h"
#include "make_bundle/Registry.h"

namespace art {

namespace {

constexpr int kW = 1024, kH = 768;
constexpr float kNeutral = 232.0f / 255.0f;

uint32_t seed32(const std::string& name) { return uint32_t(seedFor(name)); }

// Lambert shading of a height field lit from the upper left; 0 for a flat
// surface, positive facing the light.
Field shade(const Field& h, float strength)
{
    Field s(h.width(), h.height());
    const float lx = -0.55f, ly = -0.6f, lz = 0.58f;
    for (int y = 0; y < h.height(); ++y)
        for (int x = 0; x < h.width(); ++x) {
            const float dx = (h.at(std::min(x + 1, h.width() - 1), y) - h.at(std::max(x - 1, 0), y)) * strength;
            const float dy = (h.at(x, std::min(y + 1, h.height() - 1)) - h.at(x, std::max(y - 1, 0))) * strength;
            const float len = std::sqrt(dx * dx + dy * dy + 1);
            const float nl = (-dx * lx - dy * ly + lz) / len;
            s.at(x, y) = nl - lz;
        }
    return s;
}

// Crumpled paper: creases are the valleys of folded noise, lit as a relief.
Canvas crumpledPaper(uint32_t seed)
{
    Field h(kW, kH);
    Noise n{seed};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            float v = 0, amp = 1, f = 1.0f / 260;
            for (int o = 0; o < 5; ++o) {
                Noise no{seed + uint32_t(o) * 17u};
                // The absolute value folds the noise: sharp creases where it crosses zero.
                v += amp * std::fabs(no.gradient(float(x) * f, float(y) * f));
                amp *= 0.5f, f *= 2.1f;
            }
            h.at(x, y) = v * 60;
        }
    const Field s = shade(h, 1.0f);
    Canvas c(kW, kH);
    c.paint([&](int x, int y) {
        const float grain = 0.012f * n.gradient(float(x) / 1.7f, float(y) / 1.7f);
        const float v = clamp01(0.965f + 0.22f * s.at(x, y) + grain);
        return RGB{v, v * 0.995f, v * 0.975f};
    });
    return c;
}

// Leather: a pebbled grain of irregular rounded bumps, soft creases where
// the hide folds, a few wrinkles, and a light tan colour.
Canvas leather(uint32_t seed)
{
    Canvas c(kW, kH);
    Noise warp{seed}, wrinkle{seed + 7}, blotch{seed + 3}, pore{seed + 5};
    Field h(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float fx = float(x), fy = float(y);
            const float wx = fx / 11 + 0.9f * warp.gradient(fx / 60, fy / 60);
            const float wy = fy / 11 + 0.9f * warp.gradient(fx / 60 + 5, fy / 60);
            const Cells cell = worley(wx, wy, seed);
            // A dome in every cell, lower between them.
            const float pebble =
                smoothstep(0.0f, 0.3f, cell.f2 - cell.f1) * (1 - 0.5f * cell.f1 * cell.f1) * (0.8f + 0.4f * cell.id);
            const float folds = wrinkle.ridged(fx / 160, fy / 90, 3);
            h.at(x, y) =
                2.2f * pebble - 3.0f * smoothstep(0.82f, 0.97f, folds) + 0.25f * pore.gradient(fx / 1.5f, fy / 1.5f);
        }
    const Field s = shade(h, 0.9f);
    c.paint([&](int x, int y) {
        const float b = 0.06f * blotch.fbm(float(x) / 220, float(y) / 220, 4);
        const float valley = clamp01(-h.at(x, y) / 3);
        const RGB base = RGB{0.97f, 0.89f, 0.78f} * (0.985f + b);
        return base * (1 + 0.55f * s.at(x, y) - 0.25f * valley);
    });
    return c;
}

// A general grunge texture: soft blotches, speckles and a fine grain.
Canvas grunge(uint32_t seed)
{
    Canvas c(kW, kH);
    Noise n{seed}, fine{seed + 1}, speck{seed + 2};
    c.paint([&](int x, int y) {
        const float fx = float(x), fy = float(y);
        const float blot = n.warped(fx / 260, fy / 260, 5, 1.2f);
        const float dark = smoothstep(0.15f, 0.55f, blot) * 0.28f;
        const float grain = 0.05f * fine.fbm(fx / 3, fy / 3, 2);
        const float s = speck.gradient(fx / 4.5f, fy / 4.5f);
        const float specks = s > 0.72f ? (s - 0.72f) * 1.6f : 0;
        const float v = kNeutral * (1.03f - dark + grain - specks);
        return RGB{v, v * 0.985f, v * 0.95f};
    });
    return c;
}

// Ancient canvas: a coarse weave of threads, yellowed, with stains and a few cracks.
Canvas ancientCanvas(uint32_t seed)
{
    Canvas c(kW, kH);
    Noise n{seed}, thread{seed + 1}, crack{seed + 2};
    const float period = 7.0f;
    c.paint([&](int x, int y) {
        const float fx = float(x), fy = float(y);
        const float jx = 0.8f * thread.gradient(fx / 40, fy / 3);
        const float jy = 0.8f * thread.gradient(fx / 3 + 9, fy / 40);
        const float wx = 0.5f + 0.5f * std::cos(2 * kPi * (fx + jx) / period);
        const float wy = 0.5f + 0.5f * std::cos(2 * kPi * (fy + jy) / period);
        // Over-under: in alternate cells the warp or the weft lies on top.
        const bool warpOnTop = ((int(fx / period) + int(fy / period)) & 1) != 0;
        const float weave = warpOnTop ? std::max(wx, 0.7f * wy) : std::max(wy, 0.7f * wx);
        const float stain = smoothstep(0.1f, 0.7f, n.fbm(fx / 300, fy / 300, 5)) * 0.18f;
        // Craquelure: a network of fine cracks along the borders of
        // irregular cells, present in some areas more than others.
        const float cx = fx / 46 + 0.35f * crack.gradient(fx / 70, fy / 70);
        const float cy = fy / 46 + 0.35f * crack.gradient(fx / 70 + 4, fy / 70);
        const Cells cell = worley(cx, cy, 977);
        const float present = smoothstep(-0.1f, 0.3f, crack.fbm(fx / 260 + 9, fy / 260, 3));
        const float cracks = (1 - smoothstep(0.015f, 0.05f, cell.f2 - cell.f1)) * present * 0.22f;
        const float v = 0.80f + 0.17f * weave - stain - cracks;
        return RGB{v * 1.02f, v * 0.97f, v * 0.84f};
    });
    return c;
}

// Rusted metal: brushed grey steel with crusty orange-brown rust patches,
// each with a lighter stain around it, pits in the rust and, for the second,
// rust streaks running down from the patches.
Canvas rustedMetal(uint32_t seed, bool streaks)
{
    Canvas c(kW, kH);
    Noise n{seed}, medium{seed + 1}, fine{seed + 2}, streak{seed + 3}, tone{seed + 4};
    c.paint([&](int x, int y) {
        const float fx = float(x), fy = float(y);
        float rust = n.warped(fx / 260, fy / 260, 6, 1.1f);
        if (streaks)
            rust += 0.45f * std::max(0.0f, streak.fbm(fx / 22, fy / 380, 4)) - 0.08f;
        // The plain sheet has fewer, larger patches than the streaked one.
        const float at = streaks ? 0.08f : 0.2f;
        const float amount = smoothstep(at, at + 0.12f, rust);
        const float stain = smoothstep(at - 0.16f, at + 0.02f, rust) * (1 - amount);
        const float crust = medium.fbm(fx / 18, fy / 18, 3) + 0.4f * fine.gradient(fx / 3, fy / 3);
        const RGB steel = RGB{0.91f, 0.92f, 0.93f} *
            (0.96f + 0.05f * tone.fbm(fx / 160, fy / 160, 3) + 0.03f * fine.gradient(fx / 1.5f, fy / 70));
        const RGB orange{0.93f, 0.58f, 0.30f}, brown{0.58f, 0.32f, 0.17f};
        RGB rustCol = mix(orange, brown, clamp01(0.45f + 0.9f * crust));
        if (crust > 0.45f)
            rustCol = rustCol * (1 - 0.8f * (crust - 0.45f));  // pits
        RGB v = mix(steel, steel * RGB{1.0f, 0.86f, 0.7f}, stain * 0.7f);
        return mix(v, rustCol, amount);
    });
    return c;
}

// A dirty old picture: smudges, fingerprint-like blotches, dust and scratches.
Canvas dirtyPicture(uint32_t seed, int scratches)
{
    Canvas c(kW, kH);
    Noise n{seed}, dust{seed + 1};
    c.paint([&](int x, int y) {
        const float fx = float(x), fy = float(y);
        const float smudge = smoothstep(0.15f, 0.8f, n.warped(fx / 200, fy / 200, 5, 1.5f)) * 0.3f;
        const float d = dust.gradient(fx / 2.5f, fy / 2.5f);
        const float specks = d > 0.8f ? (d - 0.8f) * 2.5f : 0;
        // A yellow-brown cast where the dirt is.
        const float v = kNeutral * (1.04f - smudge - specks);
        return RGB{v, v * (1 - smudge * 0.3f), v * (1 - smudge * 0.8f)};
    });
    Rng rng(seed);
    // Greasy fingerprints: ridges curving round an elliptical core.
    const int prints = scratches > 60 ? 4 : 2;
    for (int i = 0; i < prints; ++i) {
        const float cx = rng.range(80, kW - 80), cy = rng.range(80, kH - 80);
        const float rx = rng.range(38, 55), ry = rx * 1.35f, rot = rng.range(-0.8f, 0.8f);
        const float cs = std::cos(rot), sn = std::sin(rot);
        for (int y = int(cy - ry - 4); y < int(cy + ry + 4); ++y)
            for (int x = int(cx - ry - 4); x < int(cx + ry + 4); ++x) {
                if (x < 0 || y < 0 || x >= kW || y >= kH)
                    continue;
                const float dx = float(x) - cx, dy = float(y) - cy;
                const float u = (dx * cs + dy * sn) / rx, v = (-dx * sn + dy * cs) / ry;
                const float r = std::sqrt(u * u + v * v);
                if (r > 1)
                    continue;
                const float ridge =
                    0.5f + 0.5f * std::sin(r * 42 + u * 4 + 4.5f * n.gradient(float(x) / 14, float(y) / 14));
                const float fade = 1 - smoothstep(0.6f, 1.0f, r);
                const RGB old = c.get(x, y);
                c.set(x, y, old * (1 - 0.09f * ridge * fade * (0.6f + 0.4f * n.gradient(float(x) / 8, float(y) / 8))));
            }
    }
    if (scratches > 60) {
        // A coffee ring: a dried brown rim, a faint stain inside.
        const float cx = rng.range(200, kW - 200), cy = rng.range(200, kH - 200), R = rng.range(90, 130);
        for (int y = int(cy - R - 10); y < int(cy + R + 10); ++y)
            for (int x = int(cx - R - 10); x < int(cx + R + 10); ++x) {
                const float d = std::hypot(float(x) - cx, float(y) - cy) + 4 * n.gradient(float(x) / 30, float(y) / 30);
                const float rim = std::exp(-(d - R) * (d - R) / 18) * 0.35f;
                const float inside = (1 - smoothstep(R - 8, R, d)) * 0.07f;
                const RGB old = c.get(x, y);
                c.set(x, y,
                      old * RGB{1 - 0.6f * (rim + inside), 1 - 0.85f * (rim + inside), 1 - 1.3f * (rim + inside)});
            }
    }
    // Scratches: long thin wandering lines, some dark, some light.
    for (int i = 0; i < scratches; ++i) {
        float x = rng.range(0, kW), y = rng.range(0, kH);
        float angle = rng.range(0, 2 * kPi);
        const int len = int(rng.range(60, 500));
        const bool darkLine = rng.uniform() < 0.6f;
        const float strength = rng.range(0.08f, 0.3f);
        for (int s = 0; s < len; ++s) {
            angle += rng.range(-0.03f, 0.03f);
            x += std::cos(angle), y += std::sin(angle);
            const int ix = int(x), iy = int(y);
            if (ix < 0 || iy < 0 || ix >= kW || iy >= kH)
                break;
            const RGB old = c.get(ix, iy);
            c.set(ix, iy, darkLine ? old * (1 - strength) : mix(old, RGB::grey(1), strength));
        }
    }
    return c;
}

// Rough fabric: a jittered plain weave of thick, uneven threads.
Canvas roughFabric(uint32_t seed)
{
    Canvas c(kW, kH);
    Noise n{seed}, slub{seed + 1}, fuzz{seed + 2};
    const float period = 15.0f;
    c.paint([&](int x, int y) {
        const float fx = float(x), fy = float(y);
        const float ox = fx + 1.5f * n.gradient(fx / 70, fy / 11);
        const float oy = fy + 1.5f * n.gradient(fx / 11 + 3, fy / 70);
        const float wx = std::pow(0.5f + 0.5f * std::cos(2 * kPi * ox / period), 0.6f);
        const float wy = std::pow(0.5f + 0.5f * std::cos(2 * kPi * oy / period), 0.6f);
        const bool warpOnTop = ((int(std::floor(ox / period)) + int(std::floor(oy / period))) & 1) != 0;
        // Threads vary in thickness and shade along their length (slubs).
        const float sx = 0.08f * slub.gradient(fx / 4, std::floor(oy / period) * 3.1f);
        const float sy = 0.08f * slub.gradient(std::floor(ox / period) * 3.1f, fy / 4);
        const float weave = warpOnTop ? wx * (1 + sx) : wy * (1 + sy);
        const float hair = 0.04f * fuzz.gradient(fx / 1.3f, fy / 1.3f);
        const float v = 0.70f + 0.27f * weave + hair;
        return RGB{v * 0.99f, v * 0.97f, v * 0.93f};
    });
    return c;
}

gfx::Path starPath(float cx, float cy, float r, float rotation, int points = 5, float inner = 0.45f)
{
    gfx::Path p;
    for (int i = 0; i < points * 2; ++i) {
        const float a = rotation + kPi * float(i) / float(points) - kPi / 2;
        const float rr = (i & 1) ? r * inner : r;
        const gfx::Point pt{cx + rr * std::cos(a), cy + rr * std::sin(a)};
        if (i == 0)
            p.moveTo(pt);
        else
            p.lineTo(pt);
    }
    p.closeSubpath();
    return p;
}

}  // namespace

// A heart of the given size centred at (cx, cy), turned by rotation; y down.
gfx::Path heartPath(float cx, float cy, float size, float rotation)
{
    // Two cubic lobes meeting at the top dip and the bottom point.
    const float pts[][2] = {{0, -0.25f},    {0, -0.55f}, {-0.5f, -0.62f}, {-0.5f, -0.22f}, {-0.5f, 0.1f},
                            {-0.15f, 0.3f}, {0, 0.5f},   {0.15f, 0.3f},   {0.5f, 0.1f},    {0.5f, -0.22f},
                            {0.5f, -0.62f}, {0, -0.55f}, {0, -0.25f}};
    const float cs = std::cos(rotation), sn = std::sin(rotation);
    auto tp = [&](int i) {
        const float x = pts[i][0] * size, y = pts[i][1] * size;
        return gfx::Point{cx + x * cs - y * sn, cy + x * sn + y * cs};
    };
    gfx::Path p;
    p.moveTo(tp(0));
    p.curveTo(tp(1), tp(2), tp(3));
    p.curveTo(tp(4), tp(5), tp(6));
    p.curveTo(tp(7), tp(8), tp(9));
    p.curveTo(tp(10), tp(11), tp(12));
    p.closeSubpath();
    return p;
}

namespace {

// Scattered coloured shapes on the neutral background.
Canvas scatteredShapes(uint32_t seed, bool hearts)
{
    Canvas c(kW, kH, RGB::grey(kNeutral));
    Rng rng(seed);
    const int count = hearts ? 46 : 60;
    for (int i = 0; i < count; ++i) {
        const float x = rng.range(0, kW), y = rng.range(0, kH);
        const float size = rng.range(18, 95);
        const float rot = rng.range(-0.5f, 0.5f);
        RGB col = hearts ? hsv(rng.range(0.93f, 1.02f), rng.range(0.35f, 0.75f), 0.95f)
                         : hsv(rng.uniform(), rng.range(0.35f, 0.7f), 0.97f);
        const gfx::Path path = hearts ? heartPath(x, y, size, rot) : starPath(x, y, size * 0.6f, rot);
        const Field cov = pathCoverage(kW, kH, path);
        fillField(c, cov, col, rng.range(0.75f, 1.0f));
    }
    return c;
}

}  // namespace

void addMaterials(Registry& r)
{
    r.single("orv_cpf1.jpg", [] { return crumpledPaper(seed32("orv_cpf1")); });
    r.single("orv_leather1.jpg", [] { return leather(seed32("orv_leather1")); });
    r.single("orv_texturze1.jpg", [] { return grunge(seed32("orv_texturze1")); });
    r.single("orv_ancient_canvas1.jpg", [] { return ancientCanvas(seed32("orv_ancient_canvas1")); });
    r.single("orv_rusted_metal1.jpg", [] { return rustedMetal(seed32("orv_rusted_metal1"), false); });
    r.single("orv_rusted_metal2.jpg", [] { return rustedMetal(seed32("orv_rusted_metal2"), true); });
    r.single("orv_dirty_picture1.jpg", [] { return dirtyPicture(seed32("orv_dirty_picture1"), 40); });
    r.single("orv_dirty_picture2.jpg", [] { return dirtyPicture(seed32("orv_dirty_picture2"), 120); });
    r.single("orv_rough_fabric1.jpg", [] { return roughFabric(seed32("orv_rough_fabric1")); });
    r.single("orv_stars1.jpg", [] { return scatteredShapes(seed32("orv_stars1"), false); });
    r.single("orv_hearts1.jpg", [] { return scatteredShapes(seed32("orv_hearts1"), true); });
}

}  // namespace art
