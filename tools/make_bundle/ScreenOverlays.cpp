// Screen overlays: light on black. Black leaves the photo as it is; every
// lit pixel lightens it, so these are drawn as emitted light (fire, sparks,
// lightning, frost catching the light, glowing drawings).

#include "make_bundle/Noise.h"
#include "make_bundle/Registry.h"

#include <map>

namespace art {

namespace {

constexpr int kW = 1024, kH = 768;

uint32_t seed32(const std::string& name) { return uint32_t(seedFor(name)); }

// Adds light of colour col through a coverage field and its blurred halos.
void addGlowing(Canvas& c, const Field& core, RGB col, std::initializer_list<std::pair<float, float>> halos,
                float coreWeight = 1)
{
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (core.at(x, y) > 0)
                c.add(x, y, col * (core.at(x, y) * coreWeight));
    for (const auto& [radius, weight] : halos) {
        Field h = core;
        h.blur(radius);
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x)
                c.add(x, y, col * (h.at(x, y) * weight));
    }
}

// Soft saturation of added light: keeps bright cores from clipping hard.
void tonemap(Canvas& c)
{
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const RGB v = c.get(x, y);
            auto t = [](float a) { return 1 - std::exp(-std::max(a, 0.0f) * 1.2f); };
            c.set(x, y, RGB{t(v.r), t(v.g), t(v.b)} * 1.0f);
        }
}

// Black -> red -> orange -> yellow -> white: the colours of a flame by heat.
RGB fireColour(float t)
{
    t = clamp01(t);
    const RGB stops[] = {
        {0, 0, 0},           {0.45f, 0.03f, 0.0f}, {0.9f, 0.22f, 0.02f}, {1.0f, 0.55f, 0.08f}, {1.0f, 0.85f, 0.35f},
        {1.0f, 0.98f, 0.85f}};
    const float k = t * 5;
    const int i = std::min(int(k), 4);
    return mix(stops[i], stops[i + 1], k - float(i));
}

// Flames rising from the bottom edge: fractal noise stretched upwards and
// bent sideways by a slower noise, cut by a heat gradient that thins out with
// height, so that tongues of flame lick up out of a solid base.
Canvas fire(uint32_t seed, float height, float scale, bool embers)
{
    Canvas c(kW, kH);
    Noise n{seed}, bend{seed + 1}, reach{seed + 2}, flicker{seed + 3};
    c.paint([&](int x, int y) {
        const float fx = float(x), fy = float(y);
        const float up = float(kH - 1 - y) / kH;  // 0 at the bottom
        // How high the fire reaches varies slowly along the bottom.
        const float localH = height * (0.8f + 0.35f * reach.fbm(fx / 300, 0.5f, 3));
        const float v = up / localH;
        const float sway = 55 * up * bend.fbm(fx / 260, fy / 200, 3);
        const float noise = n.fbm((fx + sway) / scale, fy / (scale * 1.8f), 5, 0.55f);
        const float detail = flicker.fbm(fx / (scale * 0.35f), fy / (scale * 0.6f), 3);
        float heat = 1.25f * (1 - v) + (0.85f + 0.4f * v) * noise + 0.15f * detail - 0.1f;
        // A soft ceiling rather than a clip: the base burns yellow-orange and
        // keeps its flicker, only its hottest knots nearly white.
        heat = std::max(heat, 0.0f);
        heat = 1.3f * heat / (1 + 0.45f * heat);
        heat = std::pow(clamp01(heat), 1.35f) * 0.9f;
        return fireColour(heat);
    });
    if (embers) {
        Rng rng(seed);
        for (int i = 0; i < 220; ++i) {
            const float x = rng.range(0, kW);
            const float y = kH * (1 - height * rng.range(0.5f, 1.25f));
            const RGB col = RGB{1.0f, rng.range(0.45f, 0.75f), 0.12f} * rng.range(0.5f, 1.0f);
            addGlow(c, x, y, rng.range(0.7f, 1.6f), col * 1.5f);
            addGlow(c, x, y, 5, col * 0.08f);
        }
    }
    return c;
}

// A star point: a bright core, a soft halo and, for the larger ones, cross
// flares along two axes (diffraction spikes).
void starPoint(Canvas& c, float cx, float cy, float size, RGB col, float rotation, int spikes)
{
    addGlow(c, cx, cy, size * 0.5f, col * 1.6f);
    addGlow(c, cx, cy, size * 2.0f, col * 0.25f);
    if (spikes == 0)
        return;
    const float len = size * 14;
    const int x0 = std::max(0, int(cx - len)), x1 = std::min(c.width() - 1, int(cx + len));
    const int y0 = std::max(0, int(cy - len)), y1 = std::min(c.height() - 1, int(cy + len));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            float light = 0;
            for (int s = 0; s < spikes; ++s) {
                const float a = rotation + kPi * float(s) / float(spikes);
                const float along = dx * std::cos(a) + dy * std::sin(a);
                const float across = -dx * std::sin(a) + dy * std::cos(a);
                const float weight = s % 2 == 0 ? 1.0f : 0.5f;
                light += weight * std::exp(-across * across / (0.6f + 0.02f * size * size)) *
                    std::exp(-std::fabs(along) / (len * 0.22f * weight));
            }
            c.add(x, y, col * (light * 0.9f));
        }
}

Canvas sparkles(uint32_t seed, bool golden)
{
    Canvas c(kW, kH);
    Rng rng(seed);
    const int small = golden ? 900 : 500;
    for (int i = 0; i < small; ++i) {
        const RGB col = golden ? hsv(rng.range(0.09f, 0.14f), rng.range(0.3f, 0.7f), 1)
                               : hsv(rng.range(0.5f, 0.7f), rng.range(0, 0.25f), 1);
        addGlow(c, rng.range(0, kW), rng.range(0, kH), rng.range(0.6f, 1.6f), col * rng.range(0.3f, 1.0f));
    }
    const int big = golden ? 26 : 40;
    for (int i = 0; i < big; ++i) {
        const float size = std::pow(rng.uniform(), 2.5f) * 6 + 1.5f;
        const RGB col = golden ? hsv(rng.range(0.08f, 0.13f), rng.range(0.2f, 0.5f), 1)
                               : hsv(rng.range(0.55f, 0.65f), rng.range(0.0f, 0.2f), 1);
        starPoint(c, rng.range(0, kW), rng.range(0, kH), size, col, golden ? 0.785f : rng.range(0, 0.3f),
                  size > 3.5f ? 4 : 2);
    }
    if (golden) {
        // Soft out-of-focus gold discs behind the glitter.
        for (int i = 0; i < 30; ++i) {
            const float x = rng.range(0, kW), y = rng.range(0, kH), r = rng.range(10, 40);
            Canvas& cc = c;
            for (int yy = std::max(0, int(y - r - 2)); yy < std::min(kH, int(y + r + 2)); ++yy)
                for (int xx = std::max(0, int(x - r - 2)); xx < std::min(kW, int(x + r + 2)); ++xx) {
                    const float d = std::hypot(float(xx) - x, float(yy) - y);
                    const float a = clamp01(r - d) * (0.12f + 0.1f * smoothstep(r * 0.7f, r, d));
                    cc.add(xx, yy, RGB{1.0f, 0.75f, 0.35f} * a);
                }
        }
    }
    tonemap(c);
    return c;
}

// A bolt: midpoint displacement between two points, with branches that split
// off and fade.
void bolt(std::vector<std::pair<std::vector<gfx::Point>, float>>& out, gfx::Point a, gfx::Point b, float roughness,
          int depth, float strength, Rng& rng)
{
    std::vector<gfx::Point> pts = {a, b};
    for (int level = 0; level < 8; ++level) {
        std::vector<gfx::Point> next;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const gfx::Point p = pts[i], q = pts[i + 1];
            const float len = float(std::hypot(q.x - p.x, q.y - p.y));
            const float off = rng.normal() * roughness * len;
            const float nx = float(-(q.y - p.y)) / std::max(len, 1e-3f), ny = float(q.x - p.x) / std::max(len, 1e-3f);
            next.push_back(p);
            next.push_back({(p.x + q.x) / 2 + nx * off, (p.y + q.y) / 2 + ny * off});
        }
        next.push_back(pts.back());
        pts = std::move(next);
    }
    out.push_back({pts, strength});
    if (depth <= 0)
        return;
    const int branches = 2 + rng.below(3);
    for (int i = 0; i < branches; ++i) {
        const size_t at = size_t(rng.range(0.1f, 0.75f) * float(pts.size()));
        const gfx::Point s = pts[at];
        const float dirx = float(b.x - a.x), diry = float(b.y - a.y);
        const float len = std::hypot(dirx, diry) * rng.range(0.15f, 0.4f);
        const float ang = std::atan2(diry, dirx) + rng.range(-0.9f, 0.9f);
        bolt(out, s, {s.x + len * std::cos(ang), s.y + len * std::sin(ang)}, roughness, depth - 1, strength * 0.45f,
             rng);
    }
}

Canvas lightning(uint32_t seed, int bolts)
{
    Canvas c(kW, kH);
    Rng rng(seed);
    Noise cloud{seed};
    // The sky lit from within the clouds at the top.
    c.paint([&](int x, int y) {
        const float v = float(y) / kH;
        const float glow =
            std::max(0.0f, cloud.fbm(float(x) / 220, float(y) / 120, 5) + 0.2f) * (1 - smoothstep(0, 0.45f, v));
        return RGB{0.35f, 0.38f, 0.6f} * (glow * 0.5f);
    });
    for (int b = 0; b < bolts; ++b) {
        std::vector<std::pair<std::vector<gfx::Point>, float>> segments;
        const float sx =
            kW * (bolts == 1 ? rng.range(0.35f, 0.65f) : (float(b) + 0.5f) / float(bolts) + rng.range(-0.1f, 0.1f));
        bolt(segments, {sx, -10}, {sx + rng.range(-200, 200), kH * (bolts == 1 ? 1.02f : rng.range(0.75f, 1.0f))},
             0.22f, 3, 1.0f, rng);
        // One path per brightness: the main channel, then each generation of branches.
        std::map<float, gfx::Path> byStrength;
        for (const auto& [pts, strength] : segments) {
            gfx::Path& p = byStrength[strength];
            p.moveTo(pts[0]);
            for (size_t i = 1; i < pts.size(); ++i)
                p.lineTo(pts[i]);
        }
        Field core(kW, kH);
        for (const auto& [strength, path] : byStrength) {
            const Field f = strokeCoverage(kW, kH, path, strength > 0.9f ? (bolts == 1 ? 4.0f : 3.0f) : 1.4f);
            for (size_t i = 0; i < f.values().size(); ++i)
                core.values()[i] = std::max(core.values()[i], f.values()[i] * strength);
        }
        addGlowing(c, core, RGB{0.95f, 0.95f, 1.0f}, {}, 1.6f);
        const float glow = bolts == 1 ? 1.4f : 1.0f;  // a single bolt lights up more of the sky
        addGlowing(c, core, RGB{0.55f, 0.6f, 1.0f}, {{3, 1.4f}, {12, 1.2f * glow}, {40, 1.6f * glow}}, 0);
    }
    tonemap(c);
    return c;
}

// A frost feather: a main needle with side needles at about 60 degrees,
// recursively, growing shorter towards the tip; some side needles are missing.
void frostFeather(gfx::Path& p, gfx::Point a, float angle, float len, int depth, Rng& rng)
{
    const int steps = 7;
    gfx::Point cur = a;
    for (int s = 0; s < steps; ++s) {
        const float l = len / steps;
        angle += rng.range(-0.06f, 0.06f);
        const gfx::Point nxt{cur.x + l * std::cos(angle), cur.y + l * std::sin(angle)};
        p.moveTo(cur);
        p.lineTo(nxt);
        if (depth > 0 && s > 0) {
            const float sideLen = len * rng.range(0.22f, 0.42f) * (1 - float(s) / steps * 0.7f);
            for (int side = -1; side <= 1; side += 2)
                if (rng.uniform() < 0.8f)
                    frostFeather(p, cur, angle + float(side) * (kPi / 3 + rng.range(-0.12f, 0.12f)), sideLen, depth - 1,
                                 rng);
        }
        cur = nxt;
    }
}

// Frost creeping in from the edges: a fine crystalline haze, thick at the
// border and thinning inwards, and feathers of ice growing into the glass.
Canvas frostScreen(uint32_t seed)
{
    Canvas c(kW, kH);
    Noise n{seed}, fine{seed + 1};
    c.paint([&](int x, int y) {
        const float fx = float(x), fy = float(y);
        const float e = float(std::min(std::min(x, kW - 1 - x), std::min(y, kH - 1 - y)));
        const float edge = 1 - smoothstep(0, 230, e + 110 * n.fbm(fx / 170, fy / 170, 4));
        const float crystals = fine.ridged(fx / 28, fy / 28, 4, 0.65f);
        const float v = edge * (0.18f + 0.42f * std::pow(crystals, 3.0f) + 0.25f * edge);
        return RGB{0.8f, 0.88f, 1.0f} * v;
    });
    Rng rng(seed);
    // Three strengths of feather: bright near the edge, fainter further in.
    gfx::Path paths[3];
    for (int i = 0; i < 85; ++i) {
        const int side = rng.below(4);
        const float inset = rng.range(0, 40);
        float x, y, ang;
        if (side == 0)
            x = rng.range(0, kW), y = inset, ang = kPi / 2;
        else if (side == 1)
            x = rng.range(0, kW), y = kH - inset, ang = -kPi / 2;
        else if (side == 2)
            x = inset, y = rng.range(0, kH), ang = 0;
        else
            x = kW - inset, y = rng.range(0, kH), ang = kPi;
        frostFeather(paths[rng.below(3)], {x, y}, ang + rng.range(-0.8f, 0.8f), rng.range(50, 210), 2, rng);
    }
    const float strength[3] = {1.0f, 0.7f, 0.45f};
    for (int k = 0; k < 3; ++k) {
        const Field core = strokeCoverage(kW, kH, paths[k], 1.0f);
        addGlowing(c, core, RGB{0.85f, 0.93f, 1.0f} * strength[k], {{1.5f, 0.7f}, {6, 0.45f}}, 0.9f);
    }
    tonemap(c);
    return c;
}

// Soap bubbles: thin iridescent rims, a bright window highlight, nearly clear middles.
Canvas bubbles(uint32_t seed)
{
    Canvas c(kW, kH);
    Rng rng(seed);
    for (int i = 0; i < 36; ++i) {
        const float cx = rng.range(0, kW), cy = rng.range(0, kH);
        const float r = 12 + std::pow(rng.uniform(), 2.0f) * 110;
        const float hue0 = rng.uniform();
        for (int y = std::max(0, int(cy - r - 4)); y < std::min(kH, int(cy + r + 4)); ++y)
            for (int x = std::max(0, int(cx - r - 4)); x < std::min(kW, int(cx + r + 4)); ++x) {
                const float dx = float(x) - cx, dy = float(y) - cy;
                const float d = std::hypot(dx, dy) / r;
                if (d > 1.05f)
                    continue;
                const float rim = std::exp(-std::pow((1 - d) * r / (1.2f + r * 0.06f), 2.0f));
                const float film = 0.10f * smoothstep(0.3f, 1.0f, d);
                const float ang = std::atan2(dy, dx);
                const RGB irid = hsv(hue0 + ang / (2 * kPi) + d * 0.6f, 0.55f, 1);
                const float hx = dx / r + 0.38f, hy = dy / r + 0.42f;
                const float shine = std::exp(-(hx * hx * 2.5f + hy * hy) / 0.018f);
                c.add(x, y, irid * (rim * 0.8f + film) + RGB::grey(shine * 0.9f));
            }
    }
    tonemap(c);
    return c;
}

// Stardust: a frame of glitter around the picture, thick at the edges and
// thinning towards the middle, which stays clear, with a few bright stars.
Canvas stardust(uint32_t seed)
{
    Canvas c(kW, kH);
    Rng rng(seed);
    const float perimeter = 2.0f * float(kW + kH);
    // A point on the border at distance s along it, and its inward depth.
    auto borderPoint = [&](float s, float depth) -> std::pair<float, float> {
        if (s < kW)
            return {s, depth};
        s -= kW;
        if (s < kH)
            return {kW - 1 - depth, s};
        s -= kH;
        if (s < kW)
            return {kW - 1 - s, kH - 1 - depth};
        return {depth, kH - 1 - (s - kW)};
    };
    for (int i = 0; i < 9000; ++i) {
        const float depth = std::fabs(rng.normal()) * 34.0f;
        const auto [x, y] = borderPoint(rng.uniform() * perimeter, depth);
        const float nearEdge = std::exp(-depth / 45.0f);
        const RGB col = hsv(rng.range(0.1f, 0.16f) + (rng.uniform() < 0.3f ? 0.45f : 0), rng.range(0.1f, 0.6f), 1);
        addGlow(c, x, y, rng.range(0.6f, 1.8f), col * (0.5f + 1.1f * nearEdge) * rng.range(0.5f, 1.0f));
    }
    for (int i = 0; i < 24; ++i) {
        const auto [x, y] = borderPoint(rng.uniform() * perimeter, std::fabs(rng.normal()) * 20.0f);
        starPoint(c, x, y, rng.range(1.5f, 4.5f), RGB{1.0f, 0.93f, 0.75f}, 0.3f, 4);
    }
    tonemap(c);
    return c;
}

// A steamy window: soft white fog, beads of condensation, clear trails where
// drops ran down, and for the second a patch wiped clear by a hand.
Canvas steamyWindow(uint32_t seed, int drips, bool wiped)
{
    Field fog(kW, kH);
    Noise n{seed}, fine{seed + 1};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float fx = float(x), fy = float(y);
            // Thicker towards the bottom, where the steam settles.
            fog.at(x, y) = clamp01(0.42f + 0.16f * n.fbm(fx / 260, fy / 260, 5) + 0.12f * fy / kH +
                                   0.04f * fine.fbm(fx / 6, fy / 6, 2));
        }
    Rng rng(seed);
    Field clear(kW, kH);
    if (wiped) {
        // A hand's sweep: an arc band across the middle, its edges streaky.
        const float cx = kW * 0.5f, cy = kH * 1.15f, r0 = kH * 0.62f, r1 = kH * 0.95f;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const float r = std::hypot(float(x) - cx, float(y) - cy);
                const float a = std::atan2(float(y) - cy, float(x) - cx);
                const float streak = 8 * fine.gradient(r / 3, 0.5f);
                const float band = smoothstep(r0, r0 + 25, r + streak) * (1 - smoothstep(r1 - 25, r1, r + streak));
                const float ends = smoothstep(-2.75f, -2.45f, a) * (1 - smoothstep(-0.7f, -0.4f, a));
                clear.maxWith(x, y, band * ends * 0.92f);
            }
    }
    for (int i = 0; i < drips; ++i) {
        float x = rng.range(0, kW);
        const float y0 = rng.range(-50, kH * 0.75f);
        const float len = rng.range(60, kH * 0.9f);
        const float w = rng.range(1.8f, 4.5f);
        float wob = 0;
        const float yEnd = std::min(float(kH), y0 + len);
        for (float y = std::max(0.0f, y0); y < yEnd; y += 1) {
            // Drops wander a little and hesitate, the trail thinning as the drop shrinks.
            wob += rng.range(-0.25f, 0.25f);
            wob *= 0.96f;
            x += wob * 0.3f;
            const float ww = w * (0.75f + 0.25f * (y - y0) / len);
            for (int dx = int(-ww - 2); dx <= int(ww + 2); ++dx)
                clear.maxWith(int(x) + dx, int(y), clamp01(ww - std::fabs(float(dx)) + 0.5f));
        }
        // The drop itself at the end of its trail.
        const float r = w * 1.6f;
        for (int dy = -int(r + 2); dy <= int(r + 2); ++dy)
            for (int dx = -int(r + 2); dx <= int(r + 2); ++dx)
                clear.maxWith(int(x) + dx, int(yEnd) + dy,
                              clamp01(r - std::hypot(float(dx), float(dy) * 0.85f) + 0.5f));
    }
    // Beads of condensation: small clearer dots with a bright rim.
    Field beads(kW, kH);
    for (int i = 0; i < 2200; ++i) {
        const float bx = rng.range(0, kW), by = rng.range(0, kH), r = 0.8f + 2.6f * std::pow(rng.uniform(), 2.0f);
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const float d = std::hypot(float(dx), float(dy));
                beads.maxWith(int(bx) + dx, int(by) + dy, clamp01(r - d + 0.5f));
            }
    }
    clear.blur(1.2f);
    Field rim = clear;
    rim.blur(2.5f);
    Canvas c(kW, kH);
    c.paint([&](int x, int y) {
        const float cl = clear.at(x, y), b = beads.at(x, y);
        float v = fog.at(x, y) * (1 - cl) * (1 - 0.45f * b);
        // Water gathers at the edge of a cleared trail: a brighter rim.
        v += 0.35f * std::max(0.0f, rim.at(x, y) - cl) + 0.12f * b * (1 - cl);
        v = clamp01(v);
        return RGB{v * 0.96f, v * 0.98f, v};
    });
    return c;
}

// ---- glowing drawings ----

// Builds paths with y down in a box; helpers for the drawings below.
gfx::Path ellipse(float cx, float cy, float rx, float ry)
{
    return gfx::Path::ellipse(gfx::Rect(cx - rx, cy - ry, 2 * rx, 2 * ry));
}

void addPath(gfx::Path& to, const gfx::Path& p) { to.addPath(p); }

Canvas glowDrawing(const gfx::Path& fills, const gfx::Path& lines, float lineWidth, RGB fillCol, RGB lineCol,
                   float blurAll)
{
    Canvas c(kW, kH);
    Field f = pathCoverage(kW, kH, fills);
    f.blur(3);
    addGlowing(c, f, fillCol, {{25, 0.5f}}, 0.55f);
    const Field l = strokeCoverage(kW, kH, lines, lineWidth);
    addGlowing(c, l, lineCol, {{3, 0.9f}, {14, 0.8f}, {45, 0.6f}}, 0.9f);
    if (blurAll > 0)
        c.blur(blurAll);
    tonemap(c);
    return c;
}

Canvas teddyBear(uint32_t seed)
{
    gfx::Path body, lines;
    const float cx = kW * 0.76f, cy = kH * 0.62f, s = 1.0f;
    // Head, ears, muzzle, body, arms, legs.
    auto both = [&](const gfx::Path& p) {
        addPath(body, p);
        addPath(lines, p);
    };
    both(ellipse(cx, cy - 150 * s, 95 * s, 85 * s));
    both(ellipse(cx - 78 * s, cy - 225 * s, 34 * s, 34 * s));
    both(ellipse(cx + 78 * s, cy - 225 * s, 34 * s, 34 * s));
    both(ellipse(cx, cy + 40 * s, 110 * s, 125 * s));
    both(ellipse(cx - 115 * s, cy - 10 * s, 38 * s, 70 * s));
    both(ellipse(cx + 115 * s, cy - 10 * s, 38 * s, 70 * s));
    both(ellipse(cx - 70 * s, cy + 150 * s, 52 * s, 45 * s));
    both(ellipse(cx + 70 * s, cy + 150 * s, 52 * s, 45 * s));
    addPath(lines, ellipse(cx, cy - 120 * s, 40 * s, 30 * s));
    addPath(lines, ellipse(cx - 78 * s, cy - 225 * s, 16 * s, 16 * s));
    addPath(lines, ellipse(cx + 78 * s, cy - 225 * s, 16 * s, 16 * s));
    addPath(lines, ellipse(cx - 33 * s, cy - 170 * s, 7 * s, 9 * s));
    addPath(lines, ellipse(cx + 33 * s, cy - 170 * s, 7 * s, 9 * s));
    addPath(lines, ellipse(cx, cy - 132 * s, 12 * s, 8 * s));
    addPath(lines, ellipse(cx, cy + 55 * s, 60 * s, 70 * s));
    // The heart it holds, and hearts floating up.
    gfx::Path hearts;
    hearts.addPath(heartPath(cx, cy + 20 * s, 110 * s, 0));
    Rng rng(seed);
    for (int i = 0; i < 9; ++i)
        hearts.addPath(heartPath(rng.range(kW * 0.08f, kW * 0.6f), rng.range(kH * 0.1f, kH * 0.8f), rng.range(30, 80),
                                 rng.range(-0.4f, 0.4f)));
    Canvas bear = glowDrawing(body, lines, 3, RGB{0.45f, 0.32f, 0.2f}, RGB{1.0f, 0.8f, 0.55f}, 0);
    Canvas red(kW, kH);
    Field hf = pathCoverage(kW, kH, hearts);
    addGlowing(red, hf, RGB{1.0f, 0.2f, 0.35f}, {{6, 0.6f}, {30, 0.5f}}, 0.75f);
    tonemap(red);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            bear.set(x, y, screen(bear.get(x, y), red.get(x, y)));
    return bear;
}

// Four ghostly apparitions, in the order of their entries: two faces (a
// jack-o'-lantern and a face glowing in the dark), a skull and a ghost.
Canvas scaryFace(int kind)
{
    gfx::Path fill, lines, body;
    const float cx = kind % 2 == 0 ? kW * 0.7f : kW * 0.32f, cy = kH * 0.45f;
    RGB fillCol{0.5f, 0.6f, 0.55f}, lineCol{0.75f, 1.0f, 0.85f};
    float blurAll = 2;
    switch (kind) {
    case 0: {  // jack-o'-lantern
        for (int i = -2; i <= 2; ++i) {
            gfx::Path lobe = ellipse(cx + float(i) * 55, cy, 95 - std::fabs(float(i)) * 10, 170);
            body.addPath(lobe);
            lines.addPath(lobe);
        }
        // The stem.
        gfx::Path stem = gfx::Path::roundedRect(gfx::Rect(cx - 14, cy - 205, 28, 45), 8);
        lines.addPath(stem);
        gfx::Path eyes;
        for (int s = -1; s <= 1; s += 2) {
            eyes.moveTo({cx + float(s) * 100, cy - 20});
            eyes.lineTo({cx + float(s) * 40, cy - 20});
            eyes.lineTo({cx + float(s) * 70, cy - 85});
            eyes.closeSubpath();
        }
        gfx::Path mouth;
        mouth.moveTo({cx - 150, cy + 40});
        for (int i = 0; i <= 6; ++i)
            mouth.lineTo({cx - 150 + float(i) * 50, cy + 40 + (i % 2 ? 30.0f : 0.0f)});
        mouth.curveTo({cx + 120, cy + 150}, {cx - 120, cy + 150}, {cx - 150, cy + 40});
        mouth.closeSubpath();
        // The inside of the pumpkin glows: the cut-outs are filled with light.
        fill = eyes;
        fill.addPath(mouth);
        lines.addPath(eyes);
        lines.addPath(mouth);
        fillCol = {1.0f, 0.7f, 0.15f};
        lineCol = {1.0f, 0.45f, 0.05f};
        break;
    }
    case 1: {                  // a face in the dark: slanted glowing eyes and a jagged grin
        const float u = 1.7f;  // the face's size relative to its sketch
        for (int k = -1; k <= 1; k += 2) {
            gfx::Path eye;
            const float ex = cx + float(k) * 75 * u, f = float(k) * u;
            eye.moveTo({ex - f * 55, cy - 70 * u});
            eye.curveTo({ex - f * 20, cy - 35 * u}, {ex + f * 25, cy - 40 * u}, {ex + f * 50, cy - 40 * u});
            eye.curveTo({ex + f * 30, cy + 5 * u}, {ex - f * 30, cy + 5 * u}, {ex - f * 55, cy - 70 * u});
            eye.closeSubpath();
            fill.addPath(eye);
            lines.addPath(eye);
        }
        gfx::Path grin;
        grin.moveTo({cx - 140 * u, cy + 60 * u});
        grin.curveTo({cx - 60 * u, cy + 130 * u}, {cx + 60 * u, cy + 130 * u}, {cx + 140 * u, cy + 60 * u});
        for (int i = 0; i <= 8; ++i)
            grin.lineTo(
                {cx + (140 - float(i) * 35) * u, cy + (95 + (i % 2 ? 45.0f : 0.0f) - std::fabs(float(i) - 4) * 6) * u});
        grin.closeSubpath();
        fill.addPath(grin);
        lines.addPath(grin);
        fillCol = {1.0f, 0.25f, 0.05f};
        lineCol = {1.0f, 0.5f, 0.1f};
        blurAll = 1;
        break;
    }
    case 2: {  // skull
        gfx::Path cranium = ellipse(cx, cy - 40, 170, 165);
        fill.addPath(cranium);
        fill.addPath(gfx::Path::roundedRect(gfx::Rect(cx - 95, cy + 60, 190, 120), 40));
        lines.addPath(cranium);
        lines.addPath(gfx::Path::roundedRect(gfx::Rect(cx - 95, cy + 60, 190, 120), 40));
        // Eye sockets, nose and teeth are dark holes: drawn as outlines.
        lines.addPath(ellipse(cx - 62, cy + 5, 45, 52));
        lines.addPath(ellipse(cx + 62, cy + 5, 45, 52));
        gfx::Path nose;
        nose.moveTo({cx, cy + 55});
        nose.lineTo({cx - 20, cy + 95});
        nose.lineTo({cx + 20, cy + 95});
        nose.closeSubpath();
        lines.addPath(nose);
        for (int i = -3; i <= 3; ++i) {
            lines.moveTo({cx + float(i) * 24, cy + 130});
            lines.lineTo({cx + float(i) * 24, cy + 175});
        }
        lines.moveTo({cx - 90, cy + 130});
        lines.lineTo({cx + 90, cy + 130});
        break;
    }
    default: {  // ghost
        gfx::Path g;
        g.moveTo({cx - 150, cy + 230});
        g.curveTo({cx - 170, cy - 50}, {cx - 150, cy - 250}, {cx, cy - 250});
        g.curveTo({cx + 150, cy - 250}, {cx + 170, cy - 50}, {cx + 150, cy + 230});
        for (int i = 0; i < 5; ++i) {
            const float x0 = cx + 150 - float(i) * 60;
            g.curveTo({x0 - 10, cy + 180}, {x0 - 50, cy + 180}, {x0 - 60, cy + 230});
        }
        g.closeSubpath();
        fill.addPath(g);
        lines.addPath(g);
        lines.addPath(ellipse(cx - 55, cy - 90, 28, 42));
        lines.addPath(ellipse(cx + 55, cy - 90, 28, 42));
        lines.addPath(ellipse(cx, cy + 10, 40, 55));
        fillCol = {0.55f, 0.6f, 0.75f};
        lineCol = {0.85f, 0.9f, 1.0f};
        blurAll = 4;
        break;
    }
    }
    Canvas c = glowDrawing(fill, lines, 4, fillCol, lineCol, blurAll);
    if (!body.isEmpty()) {
        // The pumpkin's skin lit dimly from the candle inside.
        Field skin = pathCoverage(kW, kH, body);
        skin.blur(8);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (skin.at(x, y) > 0)
                    c.set(x, y, screen(c.get(x, y), RGB{0.42f, 0.16f, 0.02f} * skin.at(x, y)));
    }
    return c;
}

}  // namespace

void addScreenOverlays(Registry& r)
{
    r.single("orv_fire1.jpg", [] { return fire(seed32("orv_fire1"), 0.45f, 90, false); });
    r.single("orv_fire2.jpg", [] { return fire(seed32("orv_fire2"), 0.7f, 130, true); });
    r.single("orv_sparkles1.jpg", [] { return sparkles(seed32("orv_sparkles1"), false); });
    r.single("orv_sparkles2.jpg", [] { return sparkles(seed32("orv_sparkles2"), true); });
    r.single("orv_lightning1.jpg", [] { return lightning(seed32("orv_lightning1"), 1); });
    r.single("orv_lightning2.jpg", [] { return lightning(seed32("orv_lightning2"), 3); });
    r.single("orv_frost3.jpg", [] { return frostScreen(seed32("orv_frost3")); });
    r.single("orv_bubbles1.jpg", [] { return bubbles(seed32("orv_bubbles1")); });
    r.single("orv_stardust1.jpg", [] { return stardust(seed32("orv_stardust1")); });
    r.single("orv_steamy_window1.jpg", [] { return steamyWindow(seed32("orv_steamy_window1"), 18, false); });
    r.single("orv_steamy_window2.jpg", [] { return steamyWindow(seed32("orv_steamy_window2"), 10, true); });
    r.single("orv_hearts_teddy_bear.jpg", [] { return teddyBear(seed32("orv_hearts_teddy_bear")); });
    for (int i = 0; i < 4; ++i) {
        const std::string name = "orv_scary_face" + std::to_string(i + 1) + ".jpg";
        r.single(name, [i] { return scaryFace(i); });
    }
}

}  // namespace art
