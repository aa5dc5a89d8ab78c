// Brush stamps for the brush-stroke painter: opaque, black paint on white
// (the green byte is the coverage: dark paints, white keeps the photo), with
// bristle streaks along the stroke and soft grey edges.

#include "make_bundle/Noise.h"
#include "make_bundle/Registry.h"

namespace art {

namespace {

constexpr int kW = 100, kH = 60;

struct BrushShape {
    float angle;      // of the stroke's axis, radians
    float length;     // of the stroke, pixels
    float width;      // full width at its widest, pixels
    float taperStart; // 0 = blunt start, 1 = pointed
    float taperEnd;
    float bristles;   // how strongly the bristles streak the paint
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
                    const float along = (px * ca + py * sa) / s.length + 0.5f;   // 0..1 along the stroke
                    const float across = (-px * sa + py * ca) / (s.width / 2);  // -1..1 across
                    if (along < -0.1f || along > 1.1f)
                        continue;
                    // Width profile: tapers at each end, a ragged outline.
                    const float start = std::pow(smoothstep(0.0f, 0.25f, along), 0.5f + s.taperStart);
                    const float end = std::pow(smoothstep(1.0f, 0.7f, along), 0.5f + s.taperEnd);
                    float half = start * end + 0.12f * ragged.gradient(along * 6, across * 2);
                    half = std::max(half, 0.0f);
                    const float edge = smoothstep(half, half - 0.25f, std::fabs(across));
                    // Bristles: streaks constant along the stroke, thinner paint
                    // towards the end where the brush runs dry.
                    const float b = bristle.fbm(along * 1.5f, across * 9, 3);
                    const float dryness = smoothstep(0.45f, 1.0f, along) * 0.6f;
                    const float gap = smoothstep(0.1f - dryness, 0.5f - dryness, b * s.bristles + 0.3f * dry.gradient(along * 3, across * 20));
                    paint += edge * (1 - gap * 0.9f);
                }
            paint /= float(ss * ss);
            c.set(x, y, RGB::grey(clamp01(1 - paint * 1.08f)));
        }
    return c;
}

}  // namespace

void addBrushes(Registry& r)
{
    const BrushShape shapes[4] = {
        {0.0f, 92, 34, 0.3f, 0.8f, 0.7f},     // a broad, straight flat stroke
        {-0.28f, 88, 32, 0.8f, 1.0f, 0.8f},   // a rising, tapered stroke
        {0.22f, 84, 40, 0.1f, 0.5f, 1.1f},    // a falling, dry and streaky stroke
        {0.05f, 60, 44, 0.2f, 0.2f, 0.5f},    // a short round dab
    };
    for (int i = 0; i < 4; ++i) {
        const std::string name = "brushStroke" + std::to_string(i + 1) + ".png";
        r.single(name, [name, s = shapes[i]] { return brush(uint32_t(seedFor(name)), s); });
    }
}

}  // namespace art
