// Frames: each frame is a cross-section profile (its relief from the outer
// edge inwards) and a surface (wood, gilt, paint, pattern) along its length,
// lit from the upper left. The eight pieces are cut from that one virtual
// frame: the corners are mitred on their diagonal, so the profile of the top
// edge meets the profile of the side edge exactly, and the edge pieces
// continue the corners' surface.

#include "bundle/ResourceInventory.h"
#include "make_bundle/Noise.h"
#include "make_bundle/Registry.h"

#include <functional>
#include <map>

namespace art {

namespace {

constexpr int kB = 80;      // border thickness of every piece
constexpr int kLen = 1024;  // length of the edge pieces

enum Side { Top, Left, Bottom, Right };

// A point of the virtual frame: which side, how far in from the outer edge
// (0 .. kB pixels) and where along the side (pixels, continuous from one
// corner across the edge piece into the next corner).
struct FramePoint {
    Side side;
    float across;
    float along;
};

struct Surface {
    RGB albedo;
    float height;    // relief in pixels (profile plus ornament)
    float specular;  // 0 matte .. 1 mirror-like metal
    RGB specColour{1, 1, 1};
};

// With heightOnly the function may skip the colour: the light needs the
// relief at four neighbours of every point but the colour only at the point.
using FrameFn = std::function<Surface(const FramePoint&, bool heightOnly)>;

struct FrameDef {
    FrameFn surface;
    float shininess = 20;
    bool mitreSeam = true;  // a dark hairline where the mitred mouldings meet
    float outerRadius = 0;  // rounded outer corners, in border widths
    RGB outside{1, 1, 1};   // shown beyond a rounded corner
};

// ---- light ----

RGB light(const FrameDef& def, const FramePoint& p)
{
    const Surface s = def.surface(p, false);
    // Slope of the relief along the two local axes.
    FramePoint pa = p, pb = p, sa = p, sb = p;
    pa.across -= 0.75f, pb.across += 0.75f;
    sa.along -= 0.75f, sb.along += 0.75f;
    const float dA = (def.surface(pb, true).height - def.surface(pa, true).height) / 1.5f;
    const float dS = (def.surface(sb, true).height - def.surface(sa, true).height) / 1.5f;
    // Local axes in the image plane (y down): across points inwards.
    float ax = 0, ay = 0, sx = 0, sy = 0;
    switch (p.side) {
    case Top: ax = 0, ay = 1, sx = 1, sy = 0; break;
    case Bottom: ax = 0, ay = -1, sx = 1, sy = 0; break;
    case Left: ax = 1, ay = 0, sx = 0, sy = 1; break;
    case Right: ax = -1, ay = 0, sx = 0, sy = 1; break;
    }
    const float gx = dA * ax + dS * sx, gy = dA * ay + dS * sy;
    float nx = -gx, ny = -gy, nz = 1;
    const float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= nl, ny /= nl, nz /= nl;
    // Light from the upper left, towards the viewer.
    const float lx = -0.45f, ly = -0.55f, lz = 0.70f;
    const float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz) / lz;
    const float hx = lx, hy = ly, hz = lz + 1;
    const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    const float nh = std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl);
    const float shine = std::pow(nh, def.shininess);
    const float ambient = 0.35f;
    return s.albedo * (ambient + (1 - ambient) * diffuse * (1 - 0.5f * s.specular)) +
        s.specColour * (shine * s.specular);
}

// Renders a piece: code "u", "d", "l", "r" or a corner.
Canvas renderPiece(const FrameDef& def, const std::string& code)
{
    const bool horizontal = code == "u" || code == "d";
    const bool vertical = code == "l" || code == "r";
    const int w = vertical ? kB : (horizontal ? kLen : kB);
    const int h = horizontal ? kB : (vertical ? kLen : kB);
    Canvas c(w, h);
    const bool corner = !horizontal && !vertical;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Supersampled only along a corner's mitre, the one hard edge of
            // the geometry; elsewhere one sample a pixel is smooth enough.
            const float mitre = code == "ul" || code == "dr" ? float(x - y) : float(x + y - (kB - 1));
            const bool nearArc =
                corner && def.outerRadius > 0 && x < int(def.outerRadius * kB) + 2 && y < int(def.outerRadius * kB) + 2;
            const int ss = corner && (std::fabs(mitre) < 3 || nearArc) ? 4 : 1;
            RGB sum;
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i) {
                    const float px = float(x) + (float(i) + 0.5f) / ss, py = float(y) + (float(j) + 0.5f) / ss;
                    FramePoint p{};
                    float seamDist = 1e9f;
                    if (code == "u")
                        p = {Top, py, px};
                    else if (code == "d")
                        p = {Bottom, kB - py, px};
                    else if (code == "l")
                        p = {Left, px, py};
                    else if (code == "r")
                        p = {Right, kB - px, py};
                    else {
                        // Corners: the distances to the two outer edges decide the side.
                        const bool up = code[0] == 'u', left = code[1] == 'l';
                        const float dv = up ? py : kB - py;    // from the horizontal outer edge
                        const float dh = left ? px : kB - px;  // from the vertical outer edge
                        seamDist = std::fabs(dv - dh) * 0.7071f;
                        if (dv < dh) {
                            const float along = left ? px - kB : kLen + px;
                            p = {up ? Top : Bottom, dv, along};
                        } else {
                            const float along = up ? py - kB : kLen + py;
                            p = {left ? Left : Right, dh, along};
                        }
                    }
                    RGB col = light(def, p);
                    if (def.mitreSeam && seamDist < 0.8f)
                        col = col * (0.55f + 0.45f * seamDist / 0.8f);
                    if (corner && def.outerRadius > 0) {
                        const bool up = code[0] == 'u', left = code[1] == 'l';
                        const float dv = up ? py : kB - py, dh = left ? px : kB - px;
                        const float r = def.outerRadius * kB;
                        if (dv < r && dh < r) {
                            const float out = clamp01(std::hypot(r - dv, r - dh) - r + 0.5f);
                            col = mix(col, def.outside, out);
                        }
                    }
                    sum = sum + col;
                }
            c.set(x, y, sum * (1.0f / float(ss * ss)));
        }
    return c;
}

// ---- profiles: height (pixels) across the border, t = 0 outer .. 1 inner ----

float profileRounded(float t) { return 14 * std::sin(kPi * std::min(t * 1.1f, 1.0f)); }
float profileOgee(float t)
{
    // Up from the outer edge to a rounded top, an S-curve down to a flat lip.
    if (t < 0.55f)
        return 16 * std::sin(kPi / 2 * t / 0.55f);
    if (t < 0.85f)
        return 16 * (1 - smoothstep(0.55f, 0.85f, t)) + 4;
    return 4 + 3 * std::sin(kPi * (t - 0.85f) / 0.15f);
}
float profileScoop(float t) { return 12 - 10 * std::sin(kPi * t) + (t > 0.9f ? 4 * (t - 0.9f) / 0.1f : 0); }
float profileBevel(float t) { return t < 0.2f ? 14 * t / 0.2f : 14 * (1 - (t - 0.2f) / 0.8f) + 2; }
float profileStepped(float t)
{
    // Three flat steps down towards the picture, each with a rounded nosing.
    const float steps[] = {14, 9, 4};
    const int i = std::min(2, int(t * 3));
    const float f = t * 3 - float(i);
    return steps[i] + 3 * std::sin(kPi * std::min(f * 2.5f, 1.0f));
}
float profileFlat(float t) { return 3 * smoothstep(0, 0.06f, t) + 3 * smoothstep(1, 0.94f, t); }

// ---- surfaces ----

// Wood grain running along the side: long fibres, rings, pores.
RGB woodColour(const FramePoint& p, uint32_t seed, RGB light_, RGB dark)
{
    Noise n{seed + uint32_t(p.side) * 101u}, fib{seed + 7 + uint32_t(p.side) * 13u};
    const float wob = n.fbm(p.along / 300, p.across / 30, 4);
    const float rings = 0.5f + 0.5f * std::sin((p.across / kB * 6 + 2.5f * wob) * kPi);
    const float fibres = fib.fbm(p.along / 60, p.across / 1.6f, 3);
    const float k = clamp01(0.25f + 0.5f * std::pow(rings, 2.0f) + 0.35f * fibres);
    return mix(dark, light_, k);
}

struct Wood {
    RGB light_, dark;
    float (*profile)(float);
    RGB lip = {-1, -1, -1};  // a gilt or coloured inner lip when set
};

FrameDef woodFrame(uint32_t seed, Wood w)
{
    FrameDef d;
    d.shininess = 14;
    d.surface = [seed, w](const FramePoint& p, bool heightOnly) {
        const float t = p.across / kB;
        Surface s{heightOnly ? RGB{} : woodColour(p, seed, w.light_, w.dark), w.profile(t), 0.18f};
        if (w.lip.r >= 0 && t > 0.86f) {
            s.albedo = w.lip;
            s.specular = 0.7f;
            s.specColour = w.lip * 1.2f;
            s.height += 2 * std::sin(kPi * (t - 0.86f) / 0.14f);
        }
        return s;
    };
    return d;
}

// Gilt: metal leaf with worn edges, an ornament of beads or leaves in a band.
FrameDef giltFrame(uint32_t seed, RGB metal, float (*profile)(float), int ornament)
{
    FrameDef d;
    d.shininess = 28;
    d.surface = [seed, metal, profile, ornament](const FramePoint& p, bool heightOnly) {
        const float t = p.across / kB;
        Noise n{seed + uint32_t(p.side)};
        float h = profile(t);
        if (ornament == 1 && t > 0.35f && t < 0.6f) {
            // Beads: a row of half spheres along the moulding.
            const float u = std::fmod(p.along + 1000, 12.0f) - 6;
            const float v = (t - 0.475f) * kB;
            const float r2 = u * u + v * v;
            h += r2 < 25 ? std::sqrt(25 - r2) * 0.9f : 0;
        } else if (ornament == 2 && t > 0.2f && t < 0.75f) {
            // Acanthus-like leaves: a repeating curl pattern.
            const float u = (p.along + 1000) / 30;
            const float v = (t - 0.475f) / 0.275f;
            const float leaf = std::sin(u * kPi * 2 + v * 3) * std::cos(v * kPi / 2);
            h += 5 * std::max(0.0f, leaf) + 1.5f * n.gradient(p.along / 6, t * 20);
        }
        if (heightOnly)
            return Surface{RGB{}, h, 0};
        // Leaf seams and wear: the base colour shows through in places.
        const float wear = smoothstep(0.55f, 0.8f, n.fbm(p.along / 40, t * 6, 4));
        const RGB albedo =
            mix(metal, RGB{0.35f, 0.18f, 0.1f}, wear * 0.6f) * (0.9f + 0.1f * n.gradient(p.along / 3, t * 40));
        return Surface{albedo, h, 0.85f * (1 - wear * 0.5f), metal * 1.3f};
    };
    return d;
}

// A flat painted frame with an inner mat: the outer band and a plain liner.
FrameDef mattedFrame(uint32_t seed, Wood w, RGB mat, float matFrom)
{
    FrameDef d = woodFrame(seed, w);
    const FrameFn inner = d.surface;
    d.surface = [inner, mat, matFrom, seed](const FramePoint& p, bool heightOnly) {
        const float t = p.across / kB;
        if (t < matFrom) {
            FramePoint q = p;
            q.across = p.across / matFrom;
            return inner(q, heightOnly);
        }
        Noise n{seed + 3};
        // The mat's bevelled inner edge catches the light.
        const float bevel = smoothstep(0.93f, 1.0f, t);
        const float weave = 0.03f * n.gradient(p.along / 1.5f, p.across / 1.5f);
        return Surface{mat * (1 + weave), -bevel * 4, 0.05f};
    };
    return d;
}

// ---- art frames: painted, flat-ish, patterned ----

FrameDef patterned(uint32_t seed, std::function<RGB(float u, float t, const FramePoint&)> pattern,
                   float (*profile)(float) = profileFlat)
{
    FrameDef d;
    d.mitreSeam = false;
    d.shininess = 10;
    d.surface = [seed, pattern, profile](const FramePoint& p, bool heightOnly) {
        const float t = p.across / kB;
        if (heightOnly)
            return Surface{RGB{}, profile(t), 0};
        const float u = p.along / kB;  // along, in border widths
        Noise n{seed};
        // Brush texture of the paint.
        const float paint = 0.04f * n.fbm(p.along / 8, p.across / 2, 3);
        return Surface{pattern(u, t, p) * (1 + paint), profile(t), 0.08f};
    };
    return d;
}

RGB pick(float v, const std::vector<RGB>& palette)
{
    const int i = std::clamp(int(v * float(palette.size())), 0, int(palette.size()) - 1);
    return palette[size_t(i)];
}

float smoothEdge(float d) { return smoothstep(-0.02f, 0.02f, d); }

std::vector<FrameDef> artFrames()
{
    std::vector<FrameDef> f;
    const uint32_t s = 7001;
    // 1 polka dots
    f.push_back(patterned(s + 1, [](float u, float t, const FramePoint&) {
        const float du = std::fmod(u * 2.5f + 100, 1.0f) - 0.5f, dt = t * 2.5f - std::floor(t * 2.5f) - 0.5f;
        const float dot = smoothEdge(0.28f - std::hypot(du, dt));
        return mix(RGB{0.15f, 0.45f, 0.7f}, RGB{1.0f, 0.95f, 0.85f}, dot);
    }));
    // 2 waves
    f.push_back(patterned(s + 2, [](float u, float t, const FramePoint&) {
        const float w = std::sin(u * kPi * 3) * 0.12f;
        const int band = int((t + w) * 4);
        return pick(float(band) / 4.0f,
                    {RGB{0.1f, 0.3f, 0.55f}, RGB{0.2f, 0.55f, 0.75f}, RGB{0.55f, 0.8f, 0.9f}, RGB{0.95f, 0.97f, 1.0f}});
    }));
    // 3 candy stripes
    f.push_back(patterned(
        s + 3,
        [](float u, float t, const FramePoint&) {
            const float v = std::fmod(u * 3 + t * 3 + 100, 1.0f);
            return mix(RGB{0.9f, 0.15f, 0.2f}, RGB{0.98f, 0.96f, 0.94f}, smoothEdge(v - 0.5f) * smoothEdge(0.98f - v));
        },
        profileRounded));
    // 4 checker
    f.push_back(patterned(s + 4, [](float u, float t, const FramePoint&) {
        const int a = int(std::floor(u * 3 + 100.5f)), b = int(std::floor(t * 3));
        return (a + b) % 2 ? RGB{0.08f, 0.08f, 0.08f} : RGB{0.95f, 0.95f, 0.92f};
    }));
    // 5 painterly brush strokes
    f.push_back(patterned(
        s + 5,
        [](float, float t, const FramePoint& p) {
            Noise n{55};
            const float v = n.fbm(p.along / 90, p.across / 8, 4) + 0.3f * t;
            return pick(
                clamp01(v * 0.8f + 0.5f),
                {RGB{0.55f, 0.2f, 0.35f}, RGB{0.85f, 0.45f, 0.25f}, RGB{0.95f, 0.8f, 0.4f}, RGB{0.3f, 0.55f, 0.6f}});
        },
        profileRounded));
    // 6 zigzag
    f.push_back(patterned(s + 6, [](float u, float t, const FramePoint&) {
        const float tri = std::fabs(std::fmod(u * 2 + 100, 1.0f) - 0.5f) * 2;
        const float v = std::fmod(t * 3 + tri * 0.6f, 1.0f);
        return v < 0.5f ? RGB{0.95f, 0.75f, 0.1f} : RGB{0.15f, 0.12f, 0.1f};
    }));
    // 7 hearts
    f.push_back(patterned(s + 7, [](float u, float t, const FramePoint&) {
        const float x = (std::fmod(u * 1.5f + 100, 1.0f) - 0.5f) * 2.2f, y = (t - 0.5f) * -2.2f + 0.1f;
        const float q = x * x + y * y - 0.3f;
        const bool in = q * q * q - x * x * y * y * y < 0;
        return in ? RGB{0.9f, 0.15f, 0.3f} : RGB{1.0f, 0.82f, 0.86f};
    }));
    // 8 stars
    f.push_back(patterned(s + 8, [](float u, float t, const FramePoint&) {
        const float x = std::fmod(u * 1.5f + 100, 1.0f) - 0.5f, y = t - 0.5f;
        const float a = std::atan2(y, x), r = std::hypot(x, y);
        const float star = 0.18f + 0.12f * std::cos(5 * a + kPi / 2);
        return r < star ? RGB{1.0f, 0.85f, 0.2f} : RGB{0.1f, 0.12f, 0.35f};
    }));
    // 9 floral ornament
    f.push_back(patterned(s + 9, [](float u, float t, const FramePoint&) {
        const float x = std::fmod(u + 100, 1.0f) - 0.5f, y = t - 0.5f;
        const float a = std::atan2(y, x), r = std::hypot(x, y);
        const float petal = 0.3f * std::fabs(std::cos(3 * a));
        if (r < 0.08f)
            return RGB{0.95f, 0.75f, 0.2f};
        if (r < petal)
            return RGB{0.85f, 0.4f, 0.55f};
        const float vine = std::fabs(y - 0.35f * std::sin(u * kPi * 2 + 1.5f));
        return vine < 0.03f ? RGB{0.3f, 0.55f, 0.3f} : RGB{0.96f, 0.93f, 0.85f};
    }));
    // 10 rainbow
    f.push_back(patterned(
        s + 10, [](float, float t, const FramePoint&) { return hsv(t * 0.8f, 0.65f, 0.95f); }, profileRounded));
    // 11 marble
    f.push_back(patterned(
        s + 11,
        [](float, float t, const FramePoint& p) {
            Noise n{1111};
            const float v = std::sin(p.along / 40 + t * 4 + 4 * n.fbm(p.along / 120, p.across / 40, 5));
            return mix(RGB{0.92f, 0.92f, 0.9f}, RGB{0.35f, 0.38f, 0.4f}, std::pow(1 - std::fabs(v), 6.0f));
        },
        profileBevel));
    // 12 watercolour
    f.push_back(patterned(s + 12, [](float, float t, const FramePoint& p) {
        Noise n{1212};
        const float v = n.warped(p.along / 150, p.across / 60, 4, 1.2f);
        const RGB wash = hsv(0.55f + 0.25f * v, 0.35f, 0.95f);
        const float edge = std::fabs(std::fmod(v * 4 + 10, 1.0f) - 0.5f) < 0.03f ? 0.85f : 1.0f;
        return wash * edge * (0.9f + 0.1f * t);
    }));
    // 13 mosaic tiles
    f.push_back(patterned(s + 13, [](float, float, const FramePoint& p) {
        const Cells c = worley(p.along / 14, p.across / 14, 1313);
        const RGB tile = hsv(0.5f + 0.2f * c.id, 0.6f, 0.6f + 0.35f * c.id);
        return c.f2 - c.f1 < 0.08f ? RGB{0.85f, 0.83f, 0.78f} : tile;
    }));
    // 14 meander
    f.push_back(patterned(s + 14, [](float u, float t, const FramePoint&) {
        const float x = std::fmod(u * 1.25f + 100, 1.0f) * 5, y = t * 5;
        const int ix = int(x), iy = int(y);
        // A key pattern drawn on a 5 x 5 grid of one repeat.
        static const char* kKey[5] = {"#####", "#...#", "#.#.#", "#.#..", "#.###"};
        const bool on = kKey[std::clamp(iy, 0, 4)][std::clamp(ix, 0, 4)] == '#';
        return on ? RGB{0.8f, 0.6f, 0.2f} : RGB{0.12f, 0.1f, 0.08f};
    }));
    // 15 leopard
    f.push_back(patterned(s + 15, [](float, float, const FramePoint& p) {
        const Cells c = worley(p.along / 16, p.across / 16, 1515);
        const float ring = smoothstep(0.18f, 0.22f, c.f1) * (1 - smoothstep(0.34f, 0.4f, c.f1));
        const RGB base{0.85f, 0.62f, 0.3f};
        return c.f1 < 0.2f ? base * 0.85f : mix(base, RGB{0.15f, 0.1f, 0.05f}, ring);
    }));
    // 16 denim with stitching
    f.push_back(patterned(s + 16, [](float, float t, const FramePoint& p) {
        const float twill = std::sin((p.along + p.across) * 1.6f) * 0.5f + 0.5f;
        RGB c = mix(RGB{0.15f, 0.25f, 0.45f}, RGB{0.3f, 0.42f, 0.62f}, twill * 0.6f);
        const bool stitch =
            (std::fabs(t - 0.2f) < 0.02f || std::fabs(t - 0.8f) < 0.02f) && std::fmod(p.along + 1000, 10.0f) < 6;
        return stitch ? RGB{0.95f, 0.7f, 0.3f} : c;
    }));
    return f;
}

// ---- photo borders ----

std::vector<FrameDef> photoBorders()
{
    std::vector<FrameDef> f;
    auto flat = [](std::function<RGB(const FramePoint&)> colour) {
        FrameDef d;
        d.mitreSeam = false;
        d.surface = [colour](const FramePoint& p, bool heightOnly) {
            return Surface{heightOnly ? RGB{} : colour(p), 0, 0};
        };
        return d;
    };
    // 1 white, with a faint shadow along the photo.
    f.push_back(
        flat([](const FramePoint& p) { return RGB::grey(0.97f - 0.15f * smoothstep(0.85f, 1.0f, p.across / kB)); }));
    // 2 black
    f.push_back(flat([](const FramePoint&) { return RGB::grey(0.04f); }));
    // 3 film strip: sprocket holes along a black band.
    f.push_back(flat([](const FramePoint& p) {
        const float t = p.across / kB;
        const float u = std::fmod(p.along + 1000, 28.0f) - 14;
        const float v = (t - 0.4f) * kB;
        const float q = std::max(std::fabs(u) - 6, 0.0f) + std::max(std::fabs(v) - 8, 0.0f);
        return q < 1.5f && std::fabs(u) < 8 && std::fabs(v) < 10 ? RGB::grey(0.92f) : RGB{0.06f, 0.05f, 0.04f};
    }));
    // 4 rounded: a dark card with rounded corners and a fine light line
    // around the photo, on white.
    f.push_back(flat([](const FramePoint& p) {
        const float t = p.across / kB;
        const bool line = std::fabs(t - 0.8f) < 0.025f;
        return line ? RGB{0.9f, 0.88f, 0.82f} : RGB{0.16f, 0.15f, 0.14f};
    }));
    f.back().outerRadius = 0.85f;
    // 5 torn paper on dark: a ragged outer edge of white paper.
    f.push_back(flat([](const FramePoint& p) {
        Noise n{505 + uint32_t(p.side)};
        const float edge = 0.45f + 0.18f * n.fbm(p.along / 25, 0.5f, 5);
        const float t = p.across / kB;
        if (t < edge - 0.03f)
            return RGB::grey(0.1f);
        if (t < edge)
            return RGB::grey(0.75f);  // the torn fibres
        return RGB{0.97f, 0.96f, 0.93f};
    }));
    // 6 double line on white.
    f.push_back(flat([](const FramePoint& p) {
        const float t = p.across / kB;
        const bool line = std::fabs(t - 0.3f) < 0.02f || std::fabs(t - 0.7f) < 0.035f;
        return line ? RGB::grey(0.12f) : RGB::grey(0.98f);
    }));
    // 7 grunge: black paint brushed on with a rough inner edge.
    f.push_back(flat([](const FramePoint& p) {
        Noise n{707 + uint32_t(p.side)};
        const float edge = 0.62f + 0.22f * n.fbm(p.along / 18, p.across / 40, 5);
        const float t = p.across / kB;
        const float streak = n.fbm(p.along / 120, p.across / 3, 3);
        const float ink = 1 - smoothstep(edge - 0.04f, edge + 0.04f, t + 0.1f * streak);
        return mix(RGB::grey(0.96f), RGB::grey(0.05f), ink);
    }));
    return f;
}

std::vector<FrameDef> classicFrames()
{
    std::vector<FrameDef> f;
    const RGB gold{0.85f, 0.65f, 0.25f}, silver{0.78f, 0.79f, 0.82f}, bronze{0.62f, 0.42f, 0.22f};
    f.push_back(woodFrame(101, {RGB{0.78f, 0.58f, 0.35f}, RGB{0.5f, 0.33f, 0.17f}, profileRounded}));  // 1 oak
    f.push_back(woodFrame(102, {RGB{0.45f, 0.3f, 0.2f}, RGB{0.22f, 0.13f, 0.08f}, profileOgee}));      // 2 walnut
    f.push_back(giltFrame(103, gold, profileOgee, 1));                                                 // 3 beaded gilt
    f.push_back(woodFrame(104, {RGB::grey(0.12f), RGB::grey(0.05f), profileBevel, gold}));  // 4 black with gold lip
    f.push_back(giltFrame(105, silver, profileStepped, 0));                                 // 5 silver stepped
    f.push_back(woodFrame(106, {RGB{0.55f, 0.25f, 0.15f}, RGB{0.3f, 0.1f, 0.06f}, profileScoop}));  // 6 mahogany
    f.push_back(woodFrame(107, {RGB{0.92f, 0.9f, 0.85f}, RGB{0.7f, 0.67f, 0.6f}, profileFlat}));    // 7 whitewash
    f.push_back(giltFrame(108, bronze, profileRounded, 2));                                         // 8 antique bronze
    f.push_back(woodFrame(
        109, {RGB{0.68f, 0.35f, 0.22f}, RGB{0.42f, 0.18f, 0.1f}, profileRounded, gold}));  // 9 cherry, gold lip
    f.push_back(woodFrame(
        110, {RGB{0.16f, 0.12f, 0.1f}, RGB{0.06f, 0.04f, 0.03f}, profileOgee, silver}));  // 10 ebony, silver lip
    f.push_back(woodFrame(111, {RGB{0.9f, 0.75f, 0.5f}, RGB{0.68f, 0.5f, 0.28f}, profileBevel}));  // 11 pine
    f.push_back(giltFrame(112, gold, profileScoop, 2));                                            // 12 baroque gold
    f.push_back(mattedFrame(113, {RGB{0.35f, 0.22f, 0.14f}, RGB{0.18f, 0.1f, 0.06f}, profileRounded},
                            RGB{0.9f, 0.87f, 0.8f}, 0.55f));  // 13 with linen mat
    f.push_back(mattedFrame(114, {RGB{0.85f, 0.65f, 0.3f}, RGB{0.6f, 0.42f, 0.18f}, profileOgee},
                            RGB{0.96f, 0.95f, 0.9f}, 0.35f));  // 14 thin gold, wide mat
    // The thin-gold frame is metal, not wood.
    {
        FrameDef gilt = giltFrame(114, gold, profileOgee, 0);
        FrameDef& m = f.back();
        const FrameFn inner = m.surface;
        m.surface = [gilt, inner](const FramePoint& p, bool heightOnly) {
            if (p.across / kB < 0.35f) {
                FramePoint q = p;
                q.across = p.across / 0.35f;
                return gilt.surface(q, heightOnly);
            }
            return inner(p, heightOnly);
        };
        m.shininess = 28;
    }
    return f;
}

// A small made-up photograph for the frame thumbnails: sky, sun, hills, a lake.
Canvas referenceScene(int w, int h)
{
    Canvas c(w, h);
    Noise n{4242};
    c.paint([&](int x, int y) {
        const float u = float(x) / w, v = float(y) / h;
        RGB col = mix(RGB{0.35f, 0.55f, 0.9f}, RGB{0.95f, 0.8f, 0.6f}, v * 1.4f);
        const float sun = std::hypot(u - 0.72f, v - 0.3f);
        col = mix(col, RGB{1.0f, 0.95f, 0.7f}, 1 - smoothstep(0.06f, 0.075f, sun));
        const float hill = 0.55f + 0.08f * n.fbm(u * 3, 0.5f, 4);
        if (v > hill)
            col = mix(RGB{0.25f, 0.5f, 0.2f}, RGB{0.12f, 0.3f, 0.1f}, (v - hill) * 2) *
                (0.9f + 0.2f * n.gradient(u * 40, v * 40));
        if (v > 0.78f)
            col = mix(RGB{0.2f, 0.4f, 0.6f}, RGB{0.1f, 0.25f, 0.45f}, (v - 0.78f) * 4);
        return col;
    });
    return c;
}

// The thumbnail: the pieces drawn around the scene the way the frame effect
// lays them out at its default width, scaled down.
Canvas framePreview(const std::map<std::string, Canvas>& pieces)
{
    const int W = 320, H = 240;
    const int B = int(std::lround(float(W) * float(kB) / float(kLen)));  // width 1: border = W * h_u / w_u
    const int OW = W + 2 * B, OH = H + 2 * B;
    Canvas big(OW, OH);
    auto paste = [&](const std::string& code, int x0, int y0, int w, int h) {
        const Canvas part = pieces.at(code).resized(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x0 + x >= 0 && y0 + y >= 0 && x0 + x < OW && y0 + y < OH)
                    big.set(x0 + x, y0 + y, part.get(x, y));
    };
    paste("u", B, 0, OW - 2 * B, B);
    paste("d", B, OH - B, OW - 2 * B, B);
    paste("l", 0, B, B, OH - 2 * B);
    paste("r", OW - B, B, B, OH - 2 * B);
    paste("ul", 0, 0, B, B);
    paste("ur", OW - B, 0, B, B);
    paste("dl", 0, OH - B, B, B);
    paste("dr", OW - B, OH - B, B, B);
    const Canvas scene = referenceScene(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            big.set(B + x, B + y, scene.get(x, y));
    return big.resized(160, 120);
}

}  // namespace

void addFrames(Registry& r)
{
    for (int g = 1; g <= bundle::kFrameGalleries; ++g)
        for (int f = 1; f <= bundle::framesInGallery(g); ++f) {
            r.add("frame f" + std::to_string(f) + "_g" + std::to_string(g), [f, g] {
                const std::vector<FrameDef> defs = g == 1 ? classicFrames() : (g == 2 ? artFrames() : photoBorders());
                const FrameDef& def = defs.at(size_t(f - 1));
                std::map<std::string, Canvas> pieces;
                Outputs out;
                for (const std::string& code : bundle::framePieceCodes()) {
                    Canvas piece = renderPiece(def, code);
                    out.push_back({bundle::framePieceName(f, g, code) + ".jpg", piece});
                    pieces.emplace(code, std::move(piece));
                }
                out.push_back({bundle::framePreviewName(f, g) + ".jpg", framePreview(pieces)});
                return out;
            });
        }
}

}  // namespace art
