// The sketches' papers: hatching tiles that repeat seamlessly (the effects
// tile them 2.5 or 3 times, so a seam would show mid-picture), a tone curve,
// black charcoal paper and an old paper.

#include "make_bundle/Noise.h"
#include "make_bundle/Registry.h"

namespace art {

namespace {

constexpr int kTile = 512;

// One family of parallel pencil lines across a seamless tile. The lines run
// at angle dirX:dirY (each -1, 0 or 1, so that the pattern wraps), spaced so
// that the spacing divides the tile, each with its own pressure and gaps.
struct Hatch {
    int dirX, dirY;     // (1, 0) horizontal lines, (0, 1) vertical, (1, 1) and (1, -1) diagonals
    int spacing;        // divides kTile
    float darkness;     // 0..1 how dark a line gets at full pressure
    float width;        // pixels
    float breaks;       // 0 solid lines .. 1 mostly broken
};

float hatchValue(const Hatch& h, int x, int y, uint32_t seed)
{
    // Distance along the line normal, in pixels; for diagonals the lattice
    // index x+y wraps with the tile because the spacing divides kTile.
    const bool diagonal = h.dirX != 0 && h.dirY != 0;
    const int s = h.dirX == 0 ? x : (h.dirY == 0 ? y : (h.dirY > 0 ? (x - y + kTile) : (x + y)));
    const float scale = diagonal ? 0.7071f : 1.0f;
    const int lines = kTile / h.spacing;
    // The line's own wobble: periodic noise over the tile.
    Noise wob{seed, 8, 8};
    const float jitter = 1.2f * wob.gradient(float(x) / 64, float(y) / 64);
    const float pos = float(s) + jitter;
    const int k = int(std::floor(pos / float(h.spacing) + 0.5f));
    const float d = std::fabs(pos - float(k) * float(h.spacing)) * scale;
    const int line = ((k % lines) + lines) % lines;
    const float pressure = 0.6f + 0.4f * hash01(line, 0, seed);
    // Gaps: periodic noise along the line decides where the pencil lifted.
    Noise gaps{seed + 7, 16, 16};
    const float g = gaps.gradient(float(x) / 32 + float(line) * 0.37f, float(y) / 32 + float(line) * 0.61f);
    const float present = smoothstep(h.breaks - 0.6f, h.breaks - 0.3f, g + 0.3f);
    const float core = 1 - smoothstep(h.width * 0.5f - 0.5f, h.width * 0.5f + 0.7f, d);
    return core * pressure * present * h.darkness;
}

Canvas hatchTile(uint32_t seed, std::vector<Hatch> hatches, RGB tint)
{
    Canvas c(kTile, kTile);
    Noise grain{seed + 99, 128, 128};
    c.paint([&](int x, int y) {
        float ink = 0;
        for (size_t i = 0; i < hatches.size(); ++i)
            ink = 1 - (1 - ink) * (1 - hatchValue(hatches[i], x, y, seed + uint32_t(i) * 31u));
        // Graphite catches the paper's tooth: the grain breaks the strokes up.
        const float tooth = 0.5f + 0.5f * grain.gradient(float(x) / 4, float(y) / 4);
        ink *= 0.75f + 0.25f * tooth;
        const float paper = 1.0f - 0.012f * tooth;
        const RGB strokeCol = RGB{1, 1, 1} - tint * ink;
        return strokeCol * paper;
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
    const RGB graphite{0.62f, 0.62f, 0.60f};
    // Dark tones: dense cross-hatching; mid tones: one oblique direction;
    // highlights: sparse, light vertical strokes.
    r.single("Scpaper-crs_2x.jpg", [graphite] {
        return hatchTile(uint32_t(seedFor("Scpaper-crs")), {{1, 1, 8, 1.0f, 2.2f, 0.1f}, {1, -1, 8, 1.0f, 2.2f, 0.1f}, {1, 0, 16, 0.7f, 1.6f, 0.4f}}, graphite);
    });
    r.single("Scpaper-obl_2x.jpg", [graphite] {
        return hatchTile(uint32_t(seedFor("Scpaper-obl")), {{1, 1, 8, 0.85f, 1.8f, 0.3f}}, graphite);
    });
    r.single("Scpaper-vert2_2x.jpg", [graphite] {
        return hatchTile(uint32_t(seedFor("Scpaper-vert2")), {{0, 1, 16, 0.45f, 1.4f, 0.6f}}, graphite);
    });
    // The coloured-pencil set: the same strokes with a slight tint.
    const RGB tinted{0.60f, 0.64f, 0.70f};
    r.single("Scpaper-crs1_2x.jpg", [tinted] {
        return hatchTile(uint32_t(seedFor("Scpaper-crs1")), {{1, 1, 8, 1.0f, 2.4f, 0.1f}, {1, -1, 8, 1.0f, 2.4f, 0.1f}}, tinted);
    });
    r.single("Scpaper-obl1_2x.jpg", [tinted] {
        return hatchTile(uint32_t(seedFor("Scpaper-obl1")), {{1, -1, 8, 0.9f, 2.0f, 0.3f}}, tinted);
    });
    r.single("Scpaper-vert21_2x.jpg", [tinted] {
        return hatchTile(uint32_t(seedFor("Scpaper-vert21")), {{0, 1, 16, 0.5f, 1.6f, 0.55f}}, tinted);
    });
    r.single("gradient.png", [] { return toneCurve(); });
    r.single("Scetch_black.jpg", [] { return blackPaper(uint32_t(seedFor("Scetch_black"))); });
    r.single("orv_old_paper.jpg", [] { return oldPaper(uint32_t(seedFor("orv_old_paper"))); });
}

}  // namespace art
