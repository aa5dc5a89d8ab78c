// Vignettes: multiplied ones (centre near the multiply's neutral 232, edges
// dark) and screened white ones (black centre, light edges).

#include "make_bundle/Noise.h"
#include "make_bundle/Registry.h"

namespace art {

namespace {

constexpr int kW = 1024, kH = 768;

struct VignetteStyle {
    float centre;      // level at the middle (0..1)
    RGB edge;          // colour at the far corners
    float inner;       // normalised radius where the falloff starts
    float outer;       // ... and where it reaches the edge colour
    float power;       // shape of the falloff
    float squareness;  // 2 = ellipse, larger = a rounded rectangle
    float aspect;      // > 1 squeezes the ellipse vertically
    RGB centreTint = {1, 1, 1};
};

// Normalised distance from the centre: 1 at the middle of each side for an
// ellipse, sqrt(2)-ish in the corners.
float vignetteRadius(int x, int y, float squareness, float aspect)
{
    const float dx = std::fabs((float(x) + 0.5f) / kW * 2 - 1);
    const float dy = std::fabs((float(y) + 0.5f) / kH * 2 - 1) * aspect;
    return std::pow(std::pow(dx, squareness) + std::pow(dy, squareness), 1.0f / squareness);
}

// Half a level of deterministic noise, so smooth ramps do not band in JPEG.
float dither(int x, int y, uint32_t seed) { return (hash01(x, y, seed) - 0.5f) / 255.0f; }

Canvas vignette(const VignetteStyle& s, uint32_t seed)
{
    Canvas c(kW, kH);
    Noise n{seed};
    c.paint([&](int x, int y) {
        float r = vignetteRadius(x, y, s.squareness, s.aspect);
        // A slight irregularity, as a lens and an old print give.
        r += 0.03f * n.fbm(float(x) / 180, float(y) / 180, 3);
        const float t = std::pow(smoothstep(s.inner, s.outer, r), s.power);
        const RGB centre = s.centreTint * s.centre;
        const RGB v = mix(centre, s.edge, t);
        const float d = dither(x, y, seed);
        return RGB{v.r + d, v.g + d, v.b + d};
    });
    return c;
}

}  // namespace

void addVignettes(Registry& r)
{
    // Dark vignettes for the multiply (centre 232 leaves the photo as it is).
    const float n = 232.0f / 255.0f;
    const VignetteStyle dark[5] = {
        // 1: the classic soft round lens falloff.
        {n, RGB::grey(0.18f), 0.35f, 1.45f, 1.3f, 2.0f, 1.0f},
        // 2: Old Photo and "Vignette 2": centre 210 suits both, a warm grey edge.
        {210.0f / 255.0f, RGB{0.22f, 0.19f, 0.16f}, 0.25f, 1.40f, 1.1f, 2.0f, 1.0f, RGB{1.0f, 0.99f, 0.97f}},
        // 3: a tight, deep oval: a spotlight on the subject.
        {n, RGB::grey(0.04f), 0.15f, 1.15f, 1.6f, 2.0f, 1.15f},
        // 4: a brown, aged-print vignette with a rounded-rectangle shape.
        {n, RGB{0.36f, 0.22f, 0.10f}, 0.55f, 1.35f, 1.4f, 3.5f, 1.0f, RGB{1.0f, 0.98f, 0.93f}},
        // 5: a wide, cool cinematic falloff that only darkens the corners.
        {n, RGB{0.10f, 0.13f, 0.22f}, 0.75f, 1.55f, 2.0f, 2.6f, 1.0f},
    };
    // Light vignettes for the screen: black leaves the photo as it is.
    const VignetteStyle light[5] = {
        {0, RGB::grey(0.95f), 0.40f, 1.45f, 1.4f, 2.0f, 1.0f},
        {0, RGB::grey(1.00f), 0.20f, 1.30f, 1.0f, 2.0f, 1.0f},
        {0, RGB::grey(0.92f), 0.30f, 1.20f, 1.5f, 2.0f, 1.2f},
        {0, RGB{1.0f, 0.93f, 0.80f}, 0.50f, 1.40f, 1.3f, 3.5f, 1.0f},
        {0, RGB{0.88f, 0.92f, 1.00f}, 0.65f, 1.50f, 1.8f, 2.6f, 1.0f},
    };
    for (int i = 0; i < 5; ++i) {
        const std::string darkName = "Vignette" + std::to_string(i + 1) + ".jpg";
        r.single(darkName, [s = dark[i], darkName] { return vignette(s, uint32_t(seedFor(darkName))); });
        const std::string lightName = "VignetteWhite" + std::to_string(i + 1) + ".jpg";
        r.single(lightName, [s = light[i], lightName] { return vignette(s, uint32_t(seedFor(lightName))); });
    }
}

}  // namespace art
