// make_thumbnails: the effect browser's thumbnails, one per catalogue entry
// that is not a frame (the frames bring their own preview pieces): each
// entry is run with its default parameters on a generated reference scene
// and the result is scaled down and written as "<name, blanks as _>.jpg".
//
// Usage: make_thumbnails <bundle-folder> [--stamp <file>] [--scene <file.png>] [--sheet <file.png>]
// (--scene writes the reference scene, --sheet every thumbnail on one
// contact sheet, for looking at them)
//
// The effects read their textures from the bundle folder, so the bundle's
// generated images must be there first. Effects that draw from the C
// library's random generator get a fixed seed before each run, so two runs
// give identical files. Each file is written atomically; the stamp is
// written last, only when every thumbnail was made. Running every entry is
// also an end-to-end run of the whole catalogue at build time: an entry that
// fails makes the program fail.

#include "PostProcess/PostProcessCatalogue.h"
#include "PostProcess/PostProcessGlobals.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "graphics/Image.h"
#include "graphics/ImageCodec.h"
#include "graphics/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The scene is rendered at a working size and the results are reduced to the
// thumbnail size (4:3, twice the browser's 80 x 60 points).
constexpr int kSceneWidth = 480;
constexpr int kSceneHeight = 360;
constexpr int kThumbWidth = 160;
constexpr int kThumbHeight = 120;
constexpr float kJpegQuality = 0.9f;

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
float mix(float a, float b, float t) { return a + (b - a) * t; }
float smooth(float e0, float e1, float x)
{
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// A small deterministic value noise, for the grass and the water.
float hashNoise(int x, int y)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

struct Rgb {
    float r, g, b;
};

// A photo-like landscape: a warm evening sky with a sun, two ranges of
// mountains, a lake that mirrors them, a meadow with a red-roofed house and a
// tree, and a person-sized figure in the foreground, so that colour looks,
// edges, skin-like tones, greens, blues, highlights and shadows all show.
constexpr float kHorizon = 0.58f;

// The sky and the mountains above the horizon (v < kHorizon).
Rgb skyAndMountains(float u, float v, int px, int py)
{
    const float horizon = kHorizon;
    Rgb c;
    {
        // Sky: deep blue at the top to warm orange at the horizon.
        const float t = v / horizon;
        c = {mix(0.20f, 0.98f, t * t), mix(0.35f, 0.70f, t), mix(0.75f, 0.45f, t)};
        // Sun with a glow.
        const float dx = u - 0.68f, dy = (v - 0.30f) * 0.75f;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float glow = std::exp(-d * 9.0f) * 0.6f;
        c = {c.r + glow, c.g + glow * 0.8f, c.b + glow * 0.4f};
        if (d < 0.045f)
            c = {1.0f, 0.97f, 0.85f};
        // Far mountains, blue-grey; near mountains, dark green.
        const float far = horizon - 0.16f - 0.07f * std::sin(u * 9.0f + 1.0f) - 0.04f * std::sin(u * 23.0f);
        const float nearRidge = horizon - 0.08f - 0.09f * std::sin(u * 5.0f + 2.5f) * std::sin(u * 3.0f);
        if (v > far)
            c = {mix(0.42f, 0.30f, (v - far) * 4), mix(0.48f, 0.38f, (v - far) * 4), 0.60f};
        if (v > nearRidge)
            c = {0.16f, 0.30f + 0.1f * hashNoise(px / 3, py / 3), 0.18f};
    }
    return c;
}

Rgb sceneColour(float u, float v, int px, int py)
{
    const float horizon = kHorizon;
    Rgb c;
    if (v < horizon) {
        c = skyAndMountains(u, v, px, py);
    } else {
        // Lake on the left, meadow on the right; the shore runs diagonally.
        const float shore = 0.55f - (v - horizon) * 0.6f;
        if (u < shore) {
            // The mirrored sky and mountains, darker and rippled.
            const float mv = 2 * horizon - v + 0.004f * std::sin(float(py) * 1.7f);
            const Rgb m = skyAndMountains(u, std::min(horizon - 0.001f, std::max(0.0f, mv)), px, py);
            c = {m.r * 0.62f, m.g * 0.68f, m.b * 0.80f};
        } else {
            const float n = hashNoise(px, py) * 0.12f;
            const float depth = (v - horizon) / (1 - horizon);
            c = {0.28f + n + 0.15f * depth, 0.52f + n + 0.1f * depth, 0.16f + n * 0.5f};
            // A path of light sand.
            if (std::fabs(u - (0.8f - depth * 0.25f)) < 0.02f + depth * 0.04f)
                c = {0.80f, 0.72f, 0.55f};
        }
    }
    // A house: white wall, red roof, dark window.
    if (u > 0.74f && u < 0.86f && v > 0.52f && v < 0.62f) {
        c = {0.92f, 0.90f, 0.86f};
        if (u > 0.78f && u < 0.81f && v > 0.55f && v < 0.59f)
            c = {0.12f, 0.14f, 0.20f};
    }
    if (v > 0.45f && v <= 0.52f && std::fabs(u - 0.80f) < (v - 0.45f) * 1.0f)
        c = {0.78f, 0.12f, 0.10f};
    // A tree: brown trunk, round green crown.
    if (std::fabs(u - 0.63f) < 0.008f && v > 0.50f && v < 0.64f)
        c = {0.35f, 0.22f, 0.12f};
    {
        const float dx = u - 0.63f, dy = (v - 0.47f) * 0.75f;
        if (dx * dx + dy * dy < 0.0018f)
            c = {0.10f, 0.42f + 0.15f * hashNoise(px / 2, py / 2), 0.12f};
    }
    // A figure in the foreground: skin-toned head, blue coat.
    {
        const float dx = u - 0.36f, dy = (v - 0.70f) * 0.75f;
        if (dx * dx + dy * dy < 0.0009f)
            c = {0.93f, 0.74f, 0.62f};
        if (v > 0.73f && v < 0.92f && std::fabs(u - 0.36f) < 0.02f + (v - 0.73f) * 0.12f)
            c = {0.15f, 0.25f, 0.62f};
    }
    // A gentle vignette, as lenses give.
    const float dx = u - 0.5f, dy = v - 0.5f;
    const float vig = 1.0f - 0.35f * smooth(0.25f, 0.75f, dx * dx + dy * dy);
    return {clamp01(c.r * vig), clamp01(c.g * vig), clamp01(c.b * vig)};
}

gfx::ImageRef makeScene(int w, int h)
{
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = sceneColour((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h), x, y);
            uint8_t* p = bytes.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            p[0] = 255;
            p[1] = uint8_t(c.r * 255.0f + 0.5f);
            p[2] = uint8_t(c.g * 255.0f + 0.5f);
            p[3] = uint8_t(c.b * 255.0f + 0.5f);
        }
    return gfx::Image::make(gfx::Bitmap::create(w, h, gfx::AlphaInfo::NoneSkipFirst, std::move(bytes)).value());
}

int usage()
{
    std::fprintf(stderr,
                 "usage: make_thumbnails <bundle-folder> [--stamp <file>] [--scene <file.png>] [--sheet <file.png>]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string outDir, stamp, scenePath, sheetPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--stamp" && i + 1 < argc)
            stamp = argv[++i];
        else if (arg == "--scene" && i + 1 < argc)
            scenePath = argv[++i];
        else if (arg == "--sheet" && i + 1 < argc)
            sheetPath = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && outDir.empty())
            outDir = arg;
        else
            return usage();
    }
    if (outDir.empty())
        return usage();

    // A private home: no settings or saved parameter values of a user take
    // part, and nothing is left behind.
    std::string pattern = (std::filesystem::temp_directory_path() / "make_thumbnails-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "make_thumbnails: cannot make a temporary folder\n");
        return 1;
    }
    const std::string home = pattern;
    setenv("KESTROVA_HOME", home.c_str(), 1);
    unsetenv("KESTROVA_RESOURCES");
    fnd::Bundle::main().setResourceRoots({outDir});
    gPreviewWidth = 640;
    gPreviewHeight = 480;

    const gfx::ImageRef scene = makeScene(kSceneWidth, kSceneHeight);
    if (!scenePath.empty()) {
        const auto written = gfx::writeImageFile(scenePath, *scene->bitmap(), gfx::ImageType::PNG);
        if (!written.ok())
            std::fprintf(stderr, "make_thumbnails: %s: %s\n", scenePath.c_str(),
                         written.error().localizedDescription().c_str());
    }

    // The contact sheet: the thumbnails in catalogue order, 12 to a row.
    constexpr int kColumns = 12;
    constexpr int kRows = (216 + kColumns - 1) / kColumns;
    std::vector<uint8_t> sheet;
    if (!sheetPath.empty())
        sheet.assign(size_t(kColumns * kThumbWidth) * size_t(kRows * kThumbHeight) * 4, 255);

    int failures = 0, made = 0;
    for (size_t k = 0; k < PostProcessCatalogue::kCount; ++k) {
        const PostProcessCatalogueRow& row = PostProcessCatalogue::rows()[k];
        if (row.form() == PostProcessCatalogueForm::Frame)
            continue;
        auto effect = PostProcessCatalogue::makeEffect(row, nullptr, int(k));
        if (!effect.ok()) {
            std::fprintf(stderr, "make_thumbnails: %s\n", effect.error().localizedDescription().c_str());
            ++failures;
            continue;
        }
        const std::string file = outDir + "/" + effect.value()->get_preview_image_file_name() + ".jpg";
        // Noise, grain, flicker and brush strokes draw from the C library's
        // generator: the same seed for every entry keeps the files identical
        // from one build to the next.
        srand(1);
        srandom(1);
        const PostProcessRunOutcome outcome = PostProcessCatalogue::run(effect.value(), scene, false);
        if (!outcome.image) {
            std::fprintf(stderr, "make_thumbnails: \"%.*s\" made no result: %s\n", int(row.name.size()),
                         row.name.data(), outcome.failure.c_str());
            ++failures;
            continue;
        }
        const gfx::BitmapRef thumb = gfx::resampleArea(*outcome.image->bitmap(), kThumbWidth, kThumbHeight);
        const auto written =
            thumb ? gfx::writeImageFile(file, *thumb, gfx::ImageType::JPEG, kJpegQuality)
                  : fnd::Result<void>(fnd::Error::make("make_thumbnails", 1, "the result could not be scaled"));
        if (!written.ok()) {
            std::fprintf(stderr, "make_thumbnails: %s: %s\n", file.c_str(),
                         written.error().localizedDescription().c_str());
            ++failures;
            continue;
        }
        if (!sheet.empty()) {
            const std::vector<uint8_t> px = thumb->pixels(gfx::AlphaInfo::PremultipliedFirst);
            const int cx = (made % kColumns) * kThumbWidth, cy = (made / kColumns) * kThumbHeight;
            for (int y = 0; y < kThumbHeight && cy / kThumbHeight < kRows; ++y)
                std::copy_n(px.data() + size_t(y) * kThumbWidth * 4, size_t(kThumbWidth) * 4,
                            sheet.data() + (size_t(cy + y) * kColumns * kThumbWidth + size_t(cx)) * 4);
        }
        ++made;
    }
    if (!sheet.empty()) {
        auto bitmap = gfx::Bitmap::create(kColumns * kThumbWidth, kRows * kThumbHeight,
                                          gfx::AlphaInfo::PremultipliedFirst, std::move(sheet));
        if (!bitmap.ok() || !gfx::writeImageFile(sheetPath, *bitmap.value(), gfx::ImageType::PNG).ok())
            std::fprintf(stderr, "make_thumbnails: cannot write the sheet %s\n", sheetPath.c_str());
    }
    PostProcess::global_clean();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);

    if (failures) {
        std::fprintf(stderr, "make_thumbnails: %d of %d thumbnails failed\n", failures, failures + made);
        return 1;
    }
    if (!stamp.empty() && !fnd::FileManager::writeFileAtomically(stamp, std::to_string(made) + " thumbnails\n").ok()) {
        std::fprintf(stderr, "make_thumbnails: cannot write %s\n", stamp.c_str());
        return 1;
    }
    return 0;
}
