// The sketches' papers: hatching tiles that repeat seamlessly (the effects
// tile them 2.5 or 3 times, so a seam would show mid-picture), a tone curve,
// black charcoal paper and an old paper.

#include "make_bundle/Noise.h"
#include "make_bundle/Registry.h"

namespace art {

namespace {

constexpr int kTile = 512;

// One layer of pencil hatching: strokes laid along parallel lattice lines of
// the tile seen as a torus (a line leaving one side re-enters at the other),
// so that every layer, and the tile, repeats without a seam.
struct Hatch {
    int dirX, dirY;        // (1, 0) horizontal strokes, (0, 1) vertical, (1, 1) and (1, -1) diagonal
    int spacing;           // between lines, pixels; divides kTile
    float darkness;        // ink of a stroke at full pressure, 0..1
    float width;           // of a stroke at its middle, pixels
    float minLen, maxLen;  // stroke lengths along the line, pixels
};

// Darkens the ink field along one tapered stroke from a to b, wrapping.
void drawStroke(Field& ink, float ax, float ay, float bx, float by, float width, float pressure)
{
    const float minX = std::min(ax, bx) - width - 1, maxX = std::max(ax, bx) + width + 1;
    const float minY = std::min(ay, by) - width - 1, maxY = std::max(ay, by) + width + 1;
    const float len = std::hypot(bx - ax, by - ay);
    for (int iy = int(std::floor(minY)); iy <= int(std::ceil(maxY)); ++iy)
        for (int ix = int(std::floor(minX)); ix <= int(std::ceil(maxX)); ++ix) {
            const float px = float(ix) + 0.5f, py = float(iy) + 0.5f;
            const float vx = bx - ax, vy = by - ay;
            const float t = clamp01(((px - ax) * vx + (py - ay) * vy) / std::max(len * len, 1e-6f));
            const float d = std::hypot(px - (ax + t * vx), py - (ay + t * vy));
            // Pressed in the middle, lifted at both ends.
            const float swell = std::max(0.0f, std::sin(kPi * t));
            const float w = width * (0.35f + 0.65f * std::sqrt(swell));
            const float cover = clamp01(w / 2 - d + 0.5f);
            if (cover <= 0)
                continue;
            const float a = cover * pressure * (0.45f + 0.55f * swell);
            int x = ix % kTile, y = iy % kTile;
            x += x < 0 ? kTile : 0;
            y += y < 0 ? kTile : 0;
            float& v = ink.at(x, y);
            v = 1 - (1 - v) * (1 - a);
        }
}

void hatchLayer(Field& ink, const Hatch& h, Rng& rng)
{
    const bool diagonal = h.dirX != 0 && h.dirY != 0;
    // Along a line the parameter runs once round the torus: kTile steps of
    // (dirX, dirY) for every direction used here.
    const float stepLen = diagonal ? 1.41421356f : 1.0f;
    for (int line = 0; line < kTile / h.spacing; ++line) {
        const float c = float(line * h.spacing);
        float pos = rng.range(0, h.maxLen / stepLen);
        const float end = pos + float(kTile);
        while (pos < end) {
            const float len = rng.range(h.minLen, h.maxLen) / stepLen;
            const float drift = rng.range(-0.22f, 0.22f) * float(h.spacing);  // the hand's unevenness
            const float tilt = rng.range(-0.035f, 0.035f) * len;
            const float pressure = h.darkness * rng.range(0.65f, 1.0f);
            // Start and end of the stroke on the lattice line, with drift and tilt across it.
            auto point = [&](float t, float across) {
                if (!diagonal)
                    return h.dirX != 0 ? std::pair{t, c + across} : std::pair{c + across, t};
                // Lines x - y = c (dirY = 1) or x + y = c (dirY = -1), across in pixels.
                const float ny = across * 0.7071f;
                return h.dirY > 0 ? std::pair{t + ny, t - c - ny} : std::pair{t + ny, c - t + ny};
            };
            const auto [ax, ay] = point(pos, drift - tilt);
            const auto [bx, by] = point(std::min(pos + len, end), drift + tilt);
            drawStroke(ink, ax, ay, bx, by, h.width * rng.range(0.85f, 1.15f), pressure);
            pos += len + rng.range(0.5f, 0.35f * h.maxLen) / stepLen;
        }
    }
}

Canvas hatchTile(uint32_t seed, std::vector<Hatch> hatches, RGB tint)
{
    Field ink(kTile, kTile);
    Rng rng(seed);
    for (const Hatch& h : hatches)
        hatchLayer(ink, h, rng);
    Canvas c(kTile, kTile);
    Noise grain{seed + 99, 128, 128}, tone{seed + 5, 4, 4};
    c.paint([&](int x, int y) {
        // Graphite catches only the paper's tooth: a fine grain breaks the
        // strokes up, and the hand presses a little harder in places.
        const float tooth = 0.5f + 0.5f * grain.gradient(float(x) / 4, float(y) / 4);
        const float hand = 1 + 0.15f * tone.gradient(float(x) / 128, float(y) / 128);
        const float v = clamp01(ink.at(x, y) * (0.55f + 0.45f * tooth) * hand);
        const float paper = 1.0f - 0.015f * tooth;
        return (RGB{1, 1, 1} - tint * v) * paper;
    });
    return c;
}

// The coloured pencil's tone curve: pixel i (in row order) holds
// 255 * (i / 255)^0.8, a gentle lift. Two equal rows, so that it is also a
// valid image for any bilinear reader (at least 2 x 2).
Canvas toneCurve()
{
    Canvas c(256, 2);
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 256; ++i) {
            const double v = std::lround(255 * std::pow(double(i) / 255.0, 0.8)) / 255.0;
            c.set(i, y, RGB::grey(float(v)));
        }
    return c;
}

// Black charcoal paper: near black with a lighter, rough grain.
Canvas blackPaper(uint32_t seed)
{
    Canvas c(1024, 768);
    Noise n{seed}, tooth{seed + 1}, smudge{seed + 2};
    c.paint([&](int x, int y) {
        const float fx = float(x), fy = float(y);
        const float t = tooth.fbm(fx / 2.2f, fy / 2.2f, 2);
        const float s = 0.04f * smudge.fbm(fx / 180, fy / 180, 4);
        const float streak = 0.03f * n.fbm(fx / 300, fy / 8, 3);
        const float v = clamp01(0.06f + 0.06f * t + s + streak);
        return RGB{v, v, v * 1.02f};
    });
    return c;
}

}  // namespace

void addSketch(Registry& r)
{
    const RGB graphite{0.78f, 0.78f, 0.76f};
    // Dark tones: dense cross-hatching; mid tones: one oblique direction;
    // highlights: sparse, light vertical strokes.
    const std::vector<Hatch> cross = {
        {1, 1, 8, 0.9f, 2.6f, 50, 140}, {1, -1, 8, 0.85f, 2.4f, 50, 140}, {1, 0, 16, 0.5f, 2.0f, 40, 110}};
    const std::vector<Hatch> oblique = {{1, -1, 8, 0.8f, 2.4f, 60, 160}};
    const std::vector<Hatch> vertical = {{0, 1, 16, 0.55f, 2.0f, 40, 120}};
    r.single("Scpaper-crs_2x.jpg", [=] { return hatchTile(uint32_t(seedFor("Scpaper-crs")), cross, graphite); });
    r.single("Scpaper-obl_2x.jpg", [=] { return hatchTile(uint32_t(seedFor("Scpaper-obl")), oblique, graphite); });
    r.single("Scpaper-vert2_2x.jpg", [=] { return hatchTile(uint32_t(seedFor("Scpaper-vert2")), vertical, graphite); });
    // The coloured-pencil set: the same kinds of strokes, slightly tinted.
    const RGB tinted{0.74f, 0.77f, 0.84f};
    r.single("Scpaper-crs1_2x.jpg", [=] { return hatchTile(uint32_t(seedFor("Scpaper-crs1")), cross, tinted); });
    r.single("Scpaper-obl1_2x.jpg", [=] { return hatchTile(uint32_t(seedFor("Scpaper-obl1")), oblique, tinted); });
    r.single("Scpaper-vert21_2x.jpg", [=] { return hatchTile(uint32_t(seedFor("Scpaper-vert21")), vertical, tinted); });
    r.single("gradient.png", [] { return toneCurve(); });
    r.single("Scetch_black.jpg", [] { return blackPaper(uint32_t(seedFor("Scetch_black"))); });
    r.single("orv_old_paper.jpg", [] { return oldPaper(uint32_t(seedFor("orv_old_paper"))); });
}

}  // namespace art
