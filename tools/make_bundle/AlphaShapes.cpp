// Transparent PNGs drawn over the photo: shapes around the border, the middle
// clear. Their alpha edges are hard (one antialiased pixel), because the
// blend multiplies a premultiplied colour by alpha again and would darken a
// soft fringe.

#include "make_bundle/Noise.h"
#include "make_bundle/Registry.h"

namespace art {

namespace {

constexpr int kW = 1024, kH = 768;

uint32_t seed32(const std::string& name) { return uint32_t(seedFor(name)); }

gfx::Path transformed(const gfx::Path& p, float cx, float cy, float scale, float rotation)
{
    return p.transformed(gfx::AffineTransform::makeScale(scale, scale)
                             .concat(gfx::AffineTransform::makeRotation(rotation))
                             .concat(gfx::AffineTransform::makeTranslation(cx, cy)));
}

// Positions spread along the border band, none in the middle.
std::vector<gfx::Point> borderSpots(Rng& rng, int count, float band)
{
    std::vector<gfx::Point> spots;
    const float perimeter = 2.0f * (kW + kH);
    for (int i = 0; i < count; ++i) {
        float s = (float(i) + rng.range(0.1f, 0.9f)) / float(count) * perimeter;
        const float in = rng.range(0, band);
        gfx::Point p;
        if (s < kW)
            p = {s, in};
        else if ((s -= kW) < kH)
            p = {kW - in, s};
        else if ((s -= kH) < kW)
            p = {kW - s, kH - in};
        else
            p = {in, kH - (s - kW)};
        spots.push_back(p);
    }
    return spots;
}

// Paints colour through a coverage with binary-ish alpha (a one-pixel edge).
void stamp(Canvas& c, const Field& cov, const std::function<RGB(int, int)>& colour)
{
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float a = cov.at(x, y);
            if (a <= 0.02f)
                continue;
            const RGB col = colour(x, y);
            const float old = c.alpha(x, y);
            const RGB mixed = old > 0 ? mix(c.get(x, y), col, a) : col;
            c.set(x, y, mixed);
            c.setAlpha(x, y, std::max(old, a));
        }
}

// Lip print: an upper lip with its bow and a fuller lower lip, broken by the
// fine vertical creases of a real print.
gfx::Path lipsPath()
{
    gfx::Path p;
    // Upper lip (unit size, y down).
    p.moveTo({-1.0f, 0});
    p.curveTo({-0.7f, -0.25f}, {-0.35f, -0.5f}, {-0.15f, -0.38f});
    p.curveTo({-0.07f, -0.33f}, {0.07f, -0.33f}, {0.15f, -0.38f});
    p.curveTo({0.35f, -0.5f}, {0.7f, -0.25f}, {1.0f, 0});
    p.curveTo({0.6f, -0.02f}, {0.3f, 0.05f}, {0, 0.02f});
    p.curveTo({-0.3f, 0.05f}, {-0.6f, -0.02f}, {-1.0f, 0});
    p.closeSubpath();
    // Lower lip.
    p.moveTo({-0.92f, 0.06f});
    p.curveTo({-0.6f, 0.12f}, {-0.3f, 0.14f}, {0, 0.1f});
    p.curveTo({0.3f, 0.14f}, {0.6f, 0.12f}, {0.92f, 0.06f});
    p.curveTo({0.6f, 0.55f}, {-0.6f, 0.55f}, {-0.92f, 0.06f});
    p.closeSubpath();
    return p;
}

Canvas kisses(uint32_t seed, RGB colour, int count)
{
    Canvas c(kW, kH, RGB{}, 0);
    Rng rng(seed);
    Noise creases{seed};
    for (const gfx::Point& p : borderSpots(rng, count, 110)) {
        const float scale = rng.range(55, 90);
        const gfx::Path path = transformed(lipsPath(), float(p.x), float(p.y), scale, rng.range(-0.6f, 0.6f));
        Field cov = pathCoverage(kW, kH, path);
        // Creases: thin gaps across the lips, radiating a little.
        const float cx = float(p.x), cy = float(p.y);
        for (int y = std::max(0, int(cy - scale)); y < std::min(kH, int(cy + scale)); ++y)
            for (int x = std::max(0, int(cx - scale * 1.1f)); x < std::min(kW, int(cx + scale * 1.1f)); ++x) {
                if (cov.at(x, y) <= 0)
                    continue;
                const float line =
                    std::sin((float(x) - cx) / scale * 38 + 2 * creases.gradient(float(x) / 9, float(y) / 9));
                const float blot = creases.fbm(float(x) / 14, float(y) / 14, 3);
                if (line > 0.72f || blot < -0.45f)
                    cov.at(x, y) = 0;
            }
        const RGB col = colour * rng.range(0.85f, 1.05f);
        stamp(c, cov, [&](int, int) { return col; });
    }
    return c;
}

// The butterfly curve r = e^sin t - 2 cos 4t + sin^5((2t - pi) / 24).
gfx::Path butterflyPath()
{
    gfx::Path p;
    const int n = 600;
    for (int i = 0; i <= n; ++i) {
        const float t = float(i) / n * 12 * kPi;
        const float r = std::exp(std::sin(t)) - 2 * std::cos(4 * t) + std::pow(std::sin((2 * t - kPi) / 24), 5.0f);
        const gfx::Point pt{r * std::sin(t) * 0.2f, -r * std::cos(t) * 0.2f};
        if (i == 0)
            p.moveTo(pt);
        else
            p.lineTo(pt);
    }
    p.closeSubpath();
    return p;
}

Canvas butterflies(uint32_t seed, bool pastel)
{
    Canvas c(kW, kH, RGB{}, 0);
    Rng rng(seed);
    const gfx::Path shape = butterflyPath();
    for (const gfx::Point& p : borderSpots(rng, pastel ? 18 : 14, 120)) {
        const float scale = rng.range(45, 95);
        const float rot = rng.range(-0.7f, 0.7f);
        const Field cov = pathCoverage(kW, kH, transformed(shape, float(p.x), float(p.y), scale, rot));
        const float hue = pastel ? rng.range(0.75f, 1.0f) : rng.range(0.0f, 0.7f);
        const float cx = float(p.x), cy = float(p.y);
        stamp(c, cov, [&](int x, int y) {
            // Wings darker at the edges, with eye spots.
            const float d = std::hypot(float(x) - cx, float(y) - cy) / scale;
            const RGB base = hsv(hue + 0.08f * d, pastel ? 0.45f : 0.85f, 1.0f);
            const float rim = smoothstep(0.6f, 0.85f, d);
            const float spot = std::fmod(d * 3.2f, 1.0f) < 0.15f ? 0.4f : 0;
            return base * (1 - 0.75f * rim) * (1 - spot);
        });
        // The body.
        const Field body = pathCoverage(
            kW, kH, transformed(gfx::Path::ellipse(gfx::Rect(-0.06f, -0.45f, 0.12f, 0.8f)), cx, cy, scale, rot));
        stamp(c, body, [](int, int) { return RGB{0.12f, 0.08f, 0.06f}; });
    }
    return c;
}

// A rose-curve flower r = cos(k t) with a disc in the middle.
gfx::Path flowerPath(int petals)
{
    gfx::Path p;
    const int n = 400;
    const float k = float(petals) / (petals % 2 ? 1.0f : 2.0f);
    for (int i = 0; i <= n; ++i) {
        const float t = float(i) / n * 2 * kPi * (petals % 2 ? 1 : 2);
        const float r = 0.25f + 0.75f * std::fabs(std::cos(k * t / (petals % 2 ? 1.0f : 1.0f)));
        const gfx::Point pt{r * std::cos(t), r * std::sin(t)};
        if (i == 0)
            p.moveTo(pt);
        else
            p.lineTo(pt);
    }
    p.closeSubpath();
    return p;
}

gfx::Path leafPath()
{
    gfx::Path p;
    p.moveTo({0, 0});
    p.curveTo({0.3f, -0.35f}, {0.8f, -0.3f}, {1.0f, 0});
    p.curveTo({0.8f, 0.3f}, {0.3f, 0.35f}, {0, 0});
    p.closeSubpath();
    return p;
}

Canvas flowerFrame(uint32_t seed, bool warm)
{
    Canvas c(kW, kH, RGB{}, 0);
    Rng rng(seed);
    // Leaves first, behind the flowers.
    for (const gfx::Point& p : borderSpots(rng, 60, 70)) {
        const Field cov = pathCoverage(
            kW, kH, transformed(leafPath(), float(p.x), float(p.y), rng.range(35, 60), rng.range(0, 2 * kPi)));
        const RGB col = hsv(rng.range(0.25f, 0.36f), 0.7f, rng.range(0.45f, 0.7f));
        stamp(c, cov, [&](int, int) { return col; });
    }
    for (const gfx::Point& p : borderSpots(rng, 34, 60)) {
        const float scale = rng.range(30, 58);
        const int petals = 5 + rng.below(4);
        const float cx = float(p.x), cy = float(p.y);
        const Field cov = pathCoverage(kW, kH, transformed(flowerPath(petals), cx, cy, scale, rng.range(0, kPi)));
        const RGB col = warm ? hsv(rng.range(-0.05f, 0.12f), rng.range(0.5f, 0.85f), 1)
                             : hsv(rng.range(0.55f, 0.95f), rng.range(0.35f, 0.7f), 1);
        stamp(c, cov, [&](int x, int y) {
            const float d = std::hypot(float(x) - cx, float(y) - cy) / scale;
            return col * (0.7f + 0.3f * smoothstep(0.1f, 0.8f, d));
        });
        const Field centre = pathCoverage(
            kW, kH,
            gfx::Path::ellipse(gfx::Rect(cx - scale * 0.22f, cy - scale * 0.22f, scale * 0.44f, scale * 0.44f)));
        stamp(c, centre, [](int, int) { return RGB{0.98f, 0.8f, 0.2f}; });
    }
    return c;
}

// A winged heart with an arrow through it.
Canvas cupids(uint32_t seed, bool gold)
{
    Canvas c(kW, kH, RGB{}, 0);
    Rng rng(seed);
    for (const gfx::Point& p : borderSpots(rng, 16, 100)) {
        const float scale = rng.range(60, 110);
        const float cx = float(p.x), cy = float(p.y), rot = rng.range(-0.4f, 0.4f);
        // Wings: three feathers each side.
        gfx::Path wings;
        for (int side = -1; side <= 1; side += 2)
            for (int f = 0; f < 3; ++f) {
                gfx::Path feather = gfx::Path::ellipse(gfx::Rect(0, -0.09f, 0.55f - float(f) * 0.1f, 0.18f));
                const float a = (side > 0 ? 0.0f : kPi) + float(side) * (-0.55f + float(f) * 0.35f);
                gfx::Path t = feather.transformed(gfx::AffineTransform::makeRotation(a).concat(
                    gfx::AffineTransform::makeTranslation(float(side) * 0.3f, -0.15f)));
                wings.addPath(t);
            }
        stamp(c, pathCoverage(kW, kH, transformed(wings, cx, cy, scale, rot)), [&](int, int) {
            return gold ? RGB{1.0f, 0.85f, 0.45f} : RGB{1.0f, 1.0f, 1.0f};
        });
        // Arrow shaft and head.
        gfx::Path arrow;
        arrow.addPath(gfx::Path::rect(gfx::Rect(-0.75f, -0.02f, 1.4f, 0.04f)));
        arrow.moveTo({0.75f, 0});
        arrow.lineTo({0.6f, -0.09f});
        arrow.lineTo({0.6f, 0.09f});
        arrow.closeSubpath();
        const float arrowRot = rot - 0.5f;
        stamp(c, pathCoverage(kW, kH, transformed(arrow, cx, cy, scale, arrowRot)), [](int, int) {
            return RGB{0.55f, 0.35f, 0.15f};
        });
        const RGB heartCol = gold ? RGB{0.95f, 0.2f, 0.3f} : hsv(rng.range(0.93f, 1.0f), 0.8f, 0.95f);
        stamp(c, pathCoverage(kW, kH, heartPath(cx, cy, scale * 0.7f, rot)), [&](int x, int y) {
            // A highlight on the upper left lobe.
            const float hx = (float(x) - cx) / scale + 0.15f, hy = (float(y) - cy) / scale + 0.12f;
            return mix(heartCol, RGB{1, 0.85f, 0.88f}, 0.6f * std::exp(-(hx * hx + hy * hy) / 0.006f));
        });
    }
    return c;
}

}  // namespace

void addAlphaShapes(Registry& r)
{
    r.single("orv_kisses1.png", [] { return kisses(seed32("orv_kisses1"), RGB{0.85f, 0.05f, 0.15f}, 14); });
    r.single("orv_kisses2.png", [] { return kisses(seed32("orv_kisses2"), RGB{0.95f, 0.25f, 0.55f}, 22); });
    r.single("orv_butterflies1.png", [] { return butterflies(seed32("orv_butterflies1"), false); });
    r.single("orv_butterflies2.png", [] { return butterflies(seed32("orv_butterflies2"), true); });
    r.single("orv_flowers_frame1.png", [] { return flowerFrame(seed32("orv_flowers_frame1"), true); });
    r.single("orv_flowers_frame2.png", [] { return flowerFrame(seed32("orv_flowers_frame2"), false); });
    r.single("orv_cupids1.png", [] { return cupids(seed32("orv_cupids1"), false); });
    r.single("orv_cupids2.png", [] { return cupids(seed32("orv_cupids2"), true); });
}

}  // namespace art
