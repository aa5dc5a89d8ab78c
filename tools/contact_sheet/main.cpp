// contact_sheet: one PNG per resource family from a generated bundle, each
// texture beside its look on a photograph (combined by the blend its effect
// uses), so that the art can be judged where it matters.
//
// Usage: contact_sheet <bundle-folder> <output-folder> [photo.jpg|png]
//        contact_sheet --png <image> <out.png>   (one file as PNG, to look closer)
// Without a photo one of the system's wallpapers is used when present, else a
// made-up scene.

#include "bundle/ResourceInventory.h"

#include "graphics/BitmapContext.h"
#include "graphics/Font.h"
#include "graphics/ImageCodec.h"
#include "graphics/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

struct RGBA {
    float r = 0, g = 0, b = 0, a = 1;
};

// A decoded picture as straight (unpremultiplied) floats, sampled bilinearly.
class Picture {
public:
    Picture() = default;
    explicit Picture(const gfx::Bitmap& bm) : w_(bm.width()), h_(bm.height()), px_(size_t(w_) * size_t(h_))
    {
        const bool first = gfx::alphaFirst(bm.alphaInfo());
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const uint8_t* p = bm.row(y) + size_t(x) * 4;
                RGBA c;
                c.a = (first ? p[0] : p[3]) / 255.0f;
                const float k = c.a > 0 ? 1 / (255.0f * c.a) : 0;
                c.r = (first ? p[1] : p[0]) * k, c.g = (first ? p[2] : p[1]) * k, c.b = (first ? p[3] : p[2]) * k;
                px_[size_t(y) * size_t(w_) + size_t(x)] = c;
            }
    }
    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return px_.empty(); }
    // u, v in 0..1 across the picture; wrap repeats it (for tiles).
    RGBA sample(float u, float v, bool wrap = false) const
    {
        if (wrap)
            u -= std::floor(u), v -= std::floor(v);
        const float x = std::clamp(u * float(w_) - 0.5f, 0.0f, float(w_ - 1));
        const float y = std::clamp(v * float(h_) - 0.5f, 0.0f, float(h_ - 1));
        const int x0 = int(x), y0 = int(y), x1 = std::min(x0 + 1, w_ - 1), y1 = std::min(y0 + 1, h_ - 1);
        const float fx = x - float(x0), fy = y - float(y0);
        auto at = [&](int xx, int yy) { return px_[size_t(yy) * size_t(w_) + size_t(xx)]; };
        auto lerp = [](RGBA a, RGBA b, float t) {
            return RGBA{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
        };
        return lerp(lerp(at(x0, y0), at(x1, y0), fx), lerp(at(x0, y1), at(x1, y1), fx), fy);
    }

private:
    int w_ = 0, h_ = 0;
    std::vector<RGBA> px_;
};

Picture load(const std::string& path)
{
    auto d = gfx::decodeImageFile(path);
    if (!d) {
        std::fprintf(stderr, "contact_sheet: %s: %s\n", path.c_str(), d.error().localizedDescription().c_str());
        return {};
    }
    return Picture(*d->bitmap);
}

float c01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The texture T combined with the photo S as the effects do, at full strength.
RGBA combine(const RGBA& s, const RGBA& t, bundle::Blend blend)
{
    using bundle::Blend;
    auto each = [&](auto f) { return RGBA{c01(f(s.r, t.r)), c01(f(s.g, t.g)), c01(f(s.b, t.b)), 1}; };
    const float grey = (s.r + s.g + s.b) / 3;
    switch (blend) {
    case Blend::Multiply11: return each([](float a, float b) { return 1.1f * a * b; });
    case Blend::Multiply09: return each([](float a, float b) { return 0.9f * a * b; });
    case Blend::GreyMultiply: return each([grey](float, float b) { return grey * b; });
    case Blend::Brighten13: return each([](float a, float b) { return 1.3f * a * b; });
    case Blend::MarineTint: return RGBA{c01(s.r * t.r), c01(0.8f * s.g * t.g), c01(0.8f * s.b * t.b), 1};
    case Blend::Overlay:
    case Blend::HardMix: return each([](float a, float b) { return a < 0.5f ? 2 * a * b : 1 - 2 * (1 - a) * (1 - b); });
    case Blend::SoftLight: return each([](float a, float b) { return (1 - 2 * b) * a * a + 2 * b * a; });
    case Blend::HardLight:
        return each([](float a, float b) { return b < 0.5f ? 2 * a * b : 1 - 2 * (1 - a) * (1 - b); });
    case Blend::Screen: return each([](float a, float b) { return 1 - (1 - a) * (1 - b); });
    case Blend::Multiply: return each([](float a, float b) { return a * b; });
    case Blend::AlphaOver: return each([&t](float a, float b) { return b * t.a + a * (1 - t.a); });
    case Blend::None: break;
    }
    return s;
}

// The sheet: an opaque canvas of cells with captions.
class Sheet {
public:
    Sheet(int columns, int cellW, int cellH, int count)
        : cols_(columns), cw_(cellW), ch_(cellH + kCaption), w_(columns * (cellW + kGap) + kGap),
          h_(((count + columns - 1) / columns) * (ch_ + kGap) + kGap), px_(size_t(w_) * size_t(h_) * 4, 255)
    {
        for (size_t i = 0; i < px_.size(); i += 4)
            px_[i + 1] = px_[i + 2] = px_[i + 3] = 40;
    }
    static constexpr int kGap = 8, kCaption = 18;

    template <class F>  // f(u, v) -> RGBA for u, v in 0..1
    void cell(int index, const std::string& caption, F&& f)
    {
        const int x0 = kGap + (index % cols_) * (cw_ + kGap), y0 = kGap + (index / cols_) * (ch_ + kGap);
        const int h = ch_ - kCaption;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < cw_; ++x) {
                const RGBA c = f((float(x) + 0.5f) / float(cw_), (float(y) + 0.5f) / float(h));
                uint8_t* p = &px_[(size_t(y0 + y) * size_t(w_) + size_t(x0 + x)) * 4];
                p[1] = uint8_t(std::lround(c01(c.r) * 255)), p[2] = uint8_t(std::lround(c01(c.g) * 255)),
                p[3] = uint8_t(std::lround(c01(c.b) * 255));
            }
        captions_.push_back({caption, float(x0), float(y0 + h + 2)});
    }

    bool write(const std::string& path)
    {
        auto ctx = gfx::BitmapContext::create(px_.data(), w_, h_, size_t(w_) * 4, gfx::AlphaInfo::NoneSkipFirst);
        if (ctx) {
            // Text is laid out in a y-down space.
            (*ctx)->translateCTM(0, float(h_));
            (*ctx)->scaleCTM(1, -1);
            (*ctx)->setFillColor(gfx::Color::gray(0.9f));
            for (const Caption& c : captions_)
                gfx::drawText(**ctx, c.text, gfx::Point{c.x, c.y}, float(cw_), gfx::Font::systemFont(11),
                              gfx::LineBreakMode::TailTruncation);
        }
        auto bm = gfx::Bitmap::copy(w_, h_, gfx::AlphaInfo::NoneSkipFirst, px_.data(), size_t(w_) * 4);
        if (!bm)
            return false;
        auto r = gfx::writeImageFile(path, **bm, gfx::ImageType::PNG);
        if (!r)
            std::fprintf(stderr, "contact_sheet: %s: %s\n", path.c_str(), r.error().localizedDescription().c_str());
        return bool(r);
    }

private:
    struct Caption {
        std::string text;
        float x, y;
    };
    int cols_, cw_, ch_, w_, h_;
    std::vector<uint8_t> px_;
    std::vector<Caption> captions_;
};

// A stand-in photograph when no wallpaper is installed.
Picture madeUpPhoto()
{
    const int w = 640, h = 480;
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + size_t(x)) * 4];
            const float v = float(y) / h, u = float(x) / w;
            p[0] = 255;
            p[1] = uint8_t(v < 0.6f ? 90 + 120 * v : 60 + 40 * u);
            p[2] = uint8_t(v < 0.6f ? 140 + 80 * v : 120 - 30 * u);
            p[3] = uint8_t(v < 0.6f ? 220 : 50 + 30 * u);
        }
    auto bm = gfx::Bitmap::create(w, h, gfx::AlphaInfo::NoneSkipFirst, std::move(px));
    return Picture(**bm);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--png") {
        // A single resource as a PNG, for a closer look at one file.
        auto d = gfx::decodeImageFile(argv[2]);
        if (!d) {
            std::fprintf(stderr, "contact_sheet: %s: %s\n", argv[2], d.error().localizedDescription().c_str());
            return 1;
        }
        return gfx::writeImageFile(argv[3], *d->bitmap, gfx::ImageType::PNG) ? 0 : 1;
    }
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: contact_sheet <bundle-folder> <output-folder> [photo]\n"
                     "       contact_sheet --png <image> <out.png>\n");
        return 2;
    }
    const std::string bundleDir = argv[1], outDir = argv[2];
    std::string photoPath = argc > 3 ? argv[3] : "";
    if (photoPath.empty())
        for (const char* p :
             {"/usr/share/backgrounds/mate/nature/YellowFlower.jpg", "/usr/share/backgrounds/mate/nature/Garden.jpg"})
            if (std::filesystem::exists(p)) {
                photoPath = p;
                break;
            }
    const Picture photo = photoPath.empty() ? madeUpPhoto() : load(photoPath);
    if (photo.empty())
        return 1;
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);

    std::map<bundle::Family, std::vector<const bundle::Resource*>> families;
    for (const bundle::Resource& r : bundle::resourceInventory())
        families[r.family].push_back(&r);

    int failures = 0;
    for (const auto& [family, members] : families) {
        const std::string out = outDir + "/" + std::string(bundle::familyName(family)) + ".png";
        if (family == bundle::Family::FramePiece) {
            // One framed photo per frame, laid out as the frame effect does at
            // its default width (border = photo width x piece height / length).
            std::vector<std::string> frames;
            for (int g = 1; g <= bundle::kFrameGalleries; ++g)
                for (int f = 1; f <= bundle::framesInGallery(g); ++f)
                    frames.push_back(bundle::framePieceName(f, g, ""));
            Sheet sheet(5, 320, 240, int(frames.size()));
            for (size_t i = 0; i < frames.size(); ++i) {
                std::map<std::string, Picture> piece;
                for (const std::string& code : bundle::framePieceCodes())
                    piece[code] = load(bundleDir + "/" + frames[i] + code + ".jpg");
                if (piece["u"].empty()) {
                    ++failures;
                    continue;
                }
                const float a = float(piece["u"].height()) / float(piece["u"].width());
                const float W = 320, H = 240, B0 = W * a, OW = W + 2 * B0, OH = H + 2 * B0;
                sheet.cell(int(i), frames[i].substr(0, frames[i].size() - 1), [&](float u, float v) {
                    const float x = u * OW, y = v * OH;
                    const bool left = x<B0, right = x> OW - B0, top = y<B0, bottom = y> OH - B0;
                    if (top && left)
                        return piece["ul"].sample(x / B0, y / B0);
                    if (top && right)
                        return piece["ur"].sample((x - (OW - B0)) / B0, y / B0);
                    if (bottom && left)
                        return piece["dl"].sample(x / B0, (y - (OH - B0)) / B0);
                    if (bottom && right)
                        return piece["dr"].sample((x - (OW - B0)) / B0, (y - (OH - B0)) / B0);
                    if (top)
                        return piece["u"].sample((x - B0) / (OW - 2 * B0), y / B0);
                    if (bottom)
                        return piece["d"].sample((x - B0) / (OW - 2 * B0), (y - (OH - B0)) / B0);
                    if (left)
                        return piece["l"].sample(x / B0, (y - B0) / (OH - 2 * B0));
                    if (right)
                        return piece["r"].sample((x - (OW - B0)) / B0, (y - B0) / (OH - 2 * B0));
                    return photo.sample((x - B0) / W, (y - B0) / H);
                });
            }
            failures += !sheet.write(out);
            continue;
        }
        const bool thumbnails = family == bundle::Family::FramePreview;
        const bool pairs = !thumbnails;
        const int perRow = thumbnails ? 8 : 3;
        Sheet sheet(pairs ? perRow * 2 : perRow, 256, 192, int(members.size()) * (pairs ? 2 : 1));
        int cell = 0;
        std::map<std::string, Picture> sketchTiles;
        for (const bundle::Resource* r : members) {
            const Picture tex = load(bundleDir + "/" + r->name);
            if (tex.empty()) {
                ++failures;
                cell += pairs ? 2 : 1;
                continue;
            }
            const bool tile = r->name.starts_with("Scpaper");
            const float repeat = tile ? 2.5f : 1.0f;
            // Transparent textures are shown over a checkerboard.
            sheet.cell(cell++, r->name, [&](float u, float v) {
                RGBA t = tex.sample(u * repeat, v * repeat, tile);
                if (t.a < 1) {
                    const float check = (int(u * 16) + int(v * 12)) % 2 ? 0.8f : 0.6f;
                    t = RGBA{t.r * t.a + check * (1 - t.a), t.g * t.a + check * (1 - t.a),
                             t.b * t.a + check * (1 - t.a), 1};
                }
                return t;
            });
            if (!pairs)
                continue;
            if (r->blend != bundle::Blend::None) {
                sheet.cell(cell++, "on a photo",
                           [&](float u, float v) { return combine(photo.sample(u, v), tex.sample(u, v), r->blend); });
            } else if (family == bundle::Family::Brush) {
                // Stamps of the brush in the photo's colours, the way the
                // brush painter lays them over a blurred base.
                sheet.cell(cell++, "stamped", [&](float u, float v) {
                    RGBA base = photo.sample(std::floor(u * 24) / 24, std::floor(v * 18) / 18);
                    const float cu = u * 6 - std::floor(u * 6), cv = v * 5 - std::floor(v * 5);
                    const RGBA b = tex.sample(cu * 0.9f + 0.05f, cv * 0.9f + 0.05f);
                    const RGBA paint = photo.sample((std::floor(u * 6) + 0.5f) / 6, (std::floor(v * 5) + 0.5f) / 5);
                    const float cover = 1 - b.g;
                    return RGBA{base.r + (paint.r - base.r) * cover, base.g + (paint.g - base.g) * cover,
                                base.b + (paint.b - base.b) * cover, 1};
                });
            } else if (family == bundle::Family::Sketch) {
                sheet.cell(cell++, "sketch of the photo", [&](float u, float v) {
                    const RGBA s = photo.sample(u, v);
                    const float L = (s.r + s.g + s.b) / 3;
                    if (tile) {
                        // The pencil: T = clamp((t - 250/255) * 2 + 250/255), grey = T (1 + L) / 2.
                        const RGBA t = tex.sample(u * 2.5f, v * 2.5f, true);
                        const float T = c01((t.r - 250 / 255.0f) * 2 + 250 / 255.0f);
                        const float g = c01(T * (1 + L) / 2);
                        return RGBA{g, g, g, 1};
                    }
                    if (r->name == "gradient.png") {
                        const int i = int(L * 255);
                        const float ratio = i > 0 ? tex.sample((float(i) + 0.5f) / 256, 0.25f).r * 255 / float(i) : 1;
                        return RGBA{c01(s.r * ratio), c01(s.g * ratio), c01(s.b * ratio), 1};
                    }
                    const RGBA p = tex.sample(u, v);
                    if (r->name == "Scetch_black.jpg") {
                        const float q = float(int(L * 255) & ~31) / 255;
                        const float lc = c01((q - 0.5f) * 4.5f / 4 + 0.5f);
                        return RGBA{c01(lc + p.r), c01(lc + p.g), c01(lc + p.b), 1};
                    }
                    return RGBA{L * p.r, L * p.g, L * p.b, 1};
                });
            } else {
                sheet.cell(cell++, "", [](float, float) { return RGBA{0.16f, 0.16f, 0.16f, 1}; });
            }
        }
        failures += !sheet.write(out);
    }
    std::printf("contact_sheet: wrote %zu sheets to %s\n", families.size(), outDir.c_str());
    return failures ? 1 : 0;
}
