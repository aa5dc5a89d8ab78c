// Brush stamps for the brush-stroke painter: opaque, black paint on white
// (the green byte is the coverage: dark paints, white keeps the photo), with
// bristle streaks along the stroke and soft grey edges.

#include "make_bundle/Noise.h"
#include "make_bundle/Registry.h"

namespace art {

namespace {

constexpr int kW = 100, kH = 60;

struct BrushShape {
    float angle;     // of the stroke's axis, radians
    float length;    // of the stroke, pixels
    float width;     // full width at its widest, pixels
    float bend;      // sideways curve of the stroke, in half-widths
    float taper;     // how much narrower the stroke ends than it starts (0..1)
    float bristles;  // how strongly the bristles streak the paint
};

Canvas brush(uint32_t seed, const BrushShape& s)
{
    Canvas c(kW, kH, RGB::grey(1));
    Noise bristle{seed}, ragged{seed + 1}, dry{seed + 2};
    const float ca = std::cos(s.angle), sa = std::sin(s.angle);
    const int ss = 4;  // supersampling for smooth edges
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            float paint = 0;
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i) {
                    const float px = float(x) + (float(i) + 0.5f) / ss - kW / 2.0f;
                    const float py = float(y) + (float(j) + 0.5f) / ss - kH / 2.0f;
                    const float along = (px * ca + py * sa) / s.length + 0.5f;  // 0..1 along the stroke
                    float across = (-px * sa + py * ca) / (s.width / 2);        // -1..1 across
                    if (along < -0.05f || along > 1.1f)
                        continue;
                    across -= s.bend * (along - 0.5f) * (along - 0.5f) * 4 - s.bend * 0.5f;
                    // Width: a rounded start where the loaded brush touched
                    // down, narrowing towards the lift-off, a ragged outline.
                    const float capT = clamp01(along / 0.12f);
                    const float cap = std::sqrt(std::max(0.0f, 1 - (1 - capT) * (1 - capT)));
                    const float narrowing = 1 - s.taper * smoothstep(0.35f, 1.05f, along);
                    const float half =
                        std::max(0.0f, cap * narrowing + 0.07f * ragged.gradient(along * 9, across * 1.5f));
                    const float edge = smoothstep(half + 0.02f, half - 0.18f, std::fabs(across));
                    // The brush runs dry: past the middle the bristles leave
                    // streaks, and the stroke ends in separate hairs.
                    const float hairs = bristle.fbm(along * 0.8f, across * 7, 3) * s.bristles;
                    const float dryness = smoothstep(0.45f, 1.05f, along);
                    const float gap = smoothstep(0.25f - 0.5f * dryness, 0.45f - 0.5f * dryness,
                                                 hairs + 0.25f * dry.gradient(along * 4, across * 18));
                    const float endFade = smoothstep(1.08f, 0.9f + 0.15f * hairs, along);
                    paint += edge * (1 - gap) * endFade;
                }
            paint /= float(ss * ss);
            c.set(x, y, RGB::grey(clamp01(1 - paint * 1.1f)));
        }
    return c;
}

}  // namespace

namespace {

// The mask painter's stamp: 512 x 512 white whose alpha falls from 1 at the
// centre to 0 at `reach` of the half side, smoothly, so strokes have soft
// edges; `core` is the fraction of the reach that stays fully opaque.
Canvas maskBrush(float reach, float core)
{
    Canvas c(512, 512, RGB::grey(1), 0);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const float dx = (float(x) + 0.5f - 256) / 256, dy = (float(y) + 0.5f - 256) / 256;
            const float r = std::sqrt(dx * dx + dy * dy) / reach;
            c.setAlpha(x, y, 1 - smoothstep(core, 1, r));
        }
    return c;
}

}  // namespace

void addBrushes(Registry& r)
{
    // Small and big reach, each soft and with a harder core ("_t").
    r.single("brush_s.png", [] { return maskBrush(0.5f, 0.0f); });
    r.single("brush_s_t.png", [] { return maskBrush(0.5f, 0.6f); });
    r.single("brush_b.png", [] { return maskBrush(1.0f, 0.0f); });
    r.single("brush_b_t.png", [] { return maskBrush(1.0f, 0.6f); });

    const BrushShape shapes[4] = {
        {0.0f, 88, 36, 0.0f, 0.25f, 0.8f},    // a broad, straight flat stroke
        {-0.3f, 86, 30, 0.35f, 0.5f, 0.9f},   // a rising, curved stroke
        {0.25f, 84, 38, -0.3f, 0.35f, 1.2f},  // a falling, dry and streaky stroke
        {0.05f, 56, 44, 0.15f, 0.15f, 0.6f},  // a short, loaded dab
    };
    for (int i = 0; i < 4; ++i) {
        const std::string name = "brushStroke" + std::to_string(i + 1) + ".png";
        r.single(name, [name, s = shapes[i]] { return brush(uint32_t(seedFor(name)), s); });
    }
}

}  // namespace art
