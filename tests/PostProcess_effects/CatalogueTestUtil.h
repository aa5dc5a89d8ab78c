#pragma once

// Shared by the catalogue's smoke and golden tests: a small bundle of
// made-up textures holding every image the catalogue's effects load, and a
// generated photo-like picture to run them on.

#include "PostProcess/PostProcessCatalogue.h"

#include "foundation/FileManager.h"
#include "graphics/Bitmap.h"
#include "graphics/Image.h"
#include "graphics/ImageCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace catalogue_test {

// Entries whose output draws from the C library's random generator, so that
// no two runs agree: left out of the golden and the differential tests.
inline const std::map<std::string, std::string>& randomEntries()
{
    static const std::map<std::string, std::string> entries = {
        {"Noise", "random() displaces each pixel and scales its brightness"},
        {"B&W Grained", "rand() draws the grain of every pixel"},
        {"Abstract Contours", "the edge neighbours are taken at random() distances"},
        {"Night Vision Cam", "random() flickers the brightness of every pixel"},
        {"Brush Strokes", "the painter picks and jitters its brushes with rand()"},
        {"Brush Strokes Vivid", "the painter picks and jitters its brushes with rand()"},
    };
    return entries;
}

// The images the effect classes load by name on their own (overlays of the
// overlay looks, brushes, sketch papers and the sketch tone curve), beyond
// the textures and frame pieces the catalogue's rows name.
inline const std::vector<std::string>& classResourceNames()
{
    static const std::vector<std::string> names = {
        "red_poster_paper.jpg",   "old_paper_groovi.jpg",
        "wall_texture.jpg",       "retro_1_overlayer.jpg",
        "paloroid_overlayer.jpg", "retro_3_overlayer.jpg",
        "retro_2_overlayer.jpg",  "red.jpg",
        "lomo_overlayer.jpg",     "horror.jpg",
        "brushStroke1.png",       "brushStroke2.png",
        "brushStroke3.png",       "brushStroke4.png",
        "Scpaper-crs_2x.jpg",     "Scpaper-obl_2x.jpg",
        "Scpaper-vert2_2x.jpg",   "Scpaper-crs1_2x.jpg",
        "Scpaper-obl1_2x.jpg",    "Scpaper-vert21_2x.jpg",
        "gradient.png",           "Scetch_black.jpg",
        "orv_old_paper.jpg",      "Vignette2.jpg",
    };
    return names;
}

inline const std::vector<std::string>& framePieceCodes()
{
    static const std::vector<std::string> codes = {"ul", "ur", "dl", "dr", "u", "d", "l", "r"};
    return codes;
}

// Every file name of the fixture bundle.
inline std::vector<std::string> fixtureNames()
{
    std::set<std::string> names(classResourceNames().begin(), classResourceNames().end());
    for (const PostProcessCatalogueRow& row : PostProcessCatalogue::rows()) {
        if (row.form == PostProcessCatalogueForm::Texture)
            names.insert(std::string(row.texture));
        if (row.form == PostProcessCatalogueForm::Frame) {
            const std::string base = "f" + std::to_string(row.frame) + "_g" + std::to_string(row.gallery) + "_";
            for (const std::string& code : framePieceCodes())
                names.insert(base + code + ".jpg");
            names.insert(base + "preview.jpg");
        }
    }
    return {names.begin(), names.end()};
}

inline uint32_t nameSeed(const std::string& name)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    return h;
}

inline bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The fixture image of `name`: tiny, deterministic, a different look per
// name. Straight-alpha R, G, B, A bytes; size in w, h.
inline std::vector<uint8_t> fixturePixels(const std::string& name, int& w, int& h)
{
    const uint32_t seed = nameSeed(name);
    const bool brush = name.rfind("brushStroke", 0) == 0;
    const bool png = endsWith(name, ".png");
    w = 12;
    h = 9;
    if (brush)
        w = h = 16;  // brushes must be at least 9 px on a side
    else if (name == "gradient.png") {
        w = 256;  // the tone curve is read at every byte value
        h = 1;
    } else if (name.size() > 4 && name[0] == 'f' && name.find("_g") != std::string::npos) {
        // Frame pieces: corners square, edges long in their direction.
        const bool horizontal = endsWith(name, "_u.jpg") || endsWith(name, "_d.jpg");
        const bool vertical = endsWith(name, "_l.jpg") || endsWith(name, "_r.jpg");
        w = horizontal ? 30 : 6;
        h = vertical ? 30 : 6;
        if (endsWith(name, "_preview.jpg"))
            w = h = 8;
    }
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = px.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            if (name == "gradient.png") {
                p[0] = uint8_t(x);
                p[1] = uint8_t(255 - x);
                p[2] = uint8_t(x / 2);
                p[3] = 255;
                continue;
            }
            const uint32_t v = seed + uint32_t(x) * 40503u + uint32_t(y) * 9973u;
            p[0] = uint8_t(40 + (v >> 3) % 180);
            p[1] = uint8_t(40 + (v >> 7) % 180);
            p[2] = uint8_t(40 + (v >> 11) % 180);
            p[3] = 255;
            if (brush) {
                // A round stamp: opaque inside, clear outside.
                const int dx = 2 * x - 15, dy = 2 * y - 15;
                const int d2 = dx * dx + dy * dy;
                p[0] = p[1] = p[2] = uint8_t(255 - std::min(255, d2));
                p[3] = d2 < 200 ? 255 : (d2 < 260 ? 128 : 0);
            } else if (png) {
                // Transparent middle, a half-clear ring, an opaque border.
                const bool border = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
                const bool ring = x < 4 || y < 3 || x >= w - 4 || y >= h - 3;
                p[3] = border ? 255 : (ring ? 128 : 0);
            }
        }
    return px;
}

// Writes the fixture bundle into `folder`. Every file is PNG data, also
// those named ".jpg" (the readers go by content): lossless, so that what
// the effects read depends on no JPEG encoder.
inline void writeFixtureBundle(const std::string& folder)
{
    for (const std::string& name : fixtureNames()) {
        int w = 0, h = 0;
        std::vector<uint8_t> rgba = fixturePixels(name, w, h);
        // Premultiplied-last, as the bitmap layout wants them.
        for (size_t i = 0; i < rgba.size(); i += 4)
            for (size_t c = 0; c < 3; ++c)
                rgba[i + c] = uint8_t(rgba[i + c] * rgba[i + 3] / 255);
        auto bitmap = gfx::Bitmap::create(w, h, gfx::AlphaInfo::PremultipliedLast, std::move(rgba));
        ASSERT_TRUE(bitmap.ok()) << name;
        auto data = gfx::encodePNG(*bitmap.value());
        ASSERT_TRUE(data.ok()) << name;
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(folder + "/" + name, data.value()).ok()) << name;
    }
}

// A photo-like scene of w x h, opaque: a sky gradient, a sun, hills, a
// striped field and a dark tree, so that the effects meet smooth areas,
// edges, saturated and near-black and near-white colours.
inline gfx::ImageRef makeScene(int w, int h)
{
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = float(x) / float(w), v = float(y) / float(h);
            float r, g, b;
            const float hill = 0.55f + 0.08f * ((u * 7.0f - float(int(u * 7.0f))) - 0.5f) * (u < 0.5f ? 1 : -1);
            if (v < hill) {
                r = 0.35f + 0.5f * v;
                g = 0.55f + 0.35f * v;
                b = 0.95f - 0.2f * v;
                const float dx = u - 0.72f, dy = v - 0.2f;
                if (dx * dx + dy * dy < 0.008f) {
                    r = 1.0f;
                    g = 0.98f;
                    b = 0.85f;
                }
            } else {
                const bool stripe = (int(v * 40.0f) % 3) == 0;
                r = stripe ? 0.55f : 0.25f + 0.2f * u;
                g = stripe ? 0.45f : 0.5f + 0.2f * (1 - v);
                b = stripe ? 0.2f : 0.1f;
            }
            if (u > 0.15f && u < 0.2f && v > 0.3f)
                r = g = b = 0.04f;
            uint8_t* p = bytes.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            p[0] = 255;
            p[1] = uint8_t(std::min(1.0f, r) * 255.0f);
            p[2] = uint8_t(std::min(1.0f, g) * 255.0f);
            p[3] = uint8_t(std::min(1.0f, b) * 255.0f);
        }
    return gfx::Image::make(gfx::Bitmap::create(w, h, gfx::AlphaInfo::PremultipliedFirst, std::move(bytes)).value());
}

}  // namespace catalogue_test
