#include "bundle/ResourceInventory.h"

#include "PostProcess/PostProcessCatalogue.h"
#include "PostProcess_effects/CatalogueTestUtil.h"

#include "foundation/Bundle.h"
#include "graphics/ImageCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <utility>

#include <sys/wait.h>

namespace {

const std::string kCheckedBundle = KESTROVA_BUNDLE_DIR;

// A bundle image, decoded the first time a test asks for it. Each test runs
// in its own process, so decoding only what a test reads keeps the suite fast.
const gfx::DecodedImage& image(const std::string& name)
{
    static std::map<std::string, gfx::DecodedImage> decoded;
    if (const auto it = decoded.find(name); it != decoded.end())
        return it->second;
    auto d = gfx::decodeImageFile(kCheckedBundle + "/" + name);
    if (!d)
        throw std::runtime_error(name + " is missing from the bundle or does not decode");
    return decoded.emplace(name, std::move(*d)).first->second;
}

// Colour of a pixel in 0..1 (the bitmaps are A, R, G, B premultiplied).
struct Px {
    float a, r, g, b;
    float luma() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};
Px pixel(const gfx::Bitmap& bm, int x, int y)
{
    const uint8_t* p = bm.row(y) + size_t(x) * 4;
    if (gfx::alphaFirst(bm.alphaInfo()))
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    return {p[3] / 255.0f, p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

float meanLuma(const gfx::Bitmap& bm)
{
    double sum = 0;
    for (int y = 0; y < bm.height(); ++y)
        for (int x = 0; x < bm.width(); ++x)
            sum += pixel(bm, x, y).luma();
    return float(sum / (double(bm.width()) * bm.height()));
}

// The luma below which the given fraction of pixels lie.
float lumaQuantile(const gfx::Bitmap& bm, float q)
{
    std::vector<float> v;
    for (int y = 0; y < bm.height(); y += 2)
        for (int x = 0; x < bm.width(); x += 2)
            v.push_back(pixel(bm, x, y).luma());
    const size_t k = std::min(v.size() - 1, size_t(q * float(v.size())));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

std::vector<const bundle::Resource*> ofFamily(bundle::Family f)
{
    std::vector<const bundle::Resource*> out;
    for (const bundle::Resource& r : bundle::resourceInventory())
        if (r.family == f)
            out.push_back(&r);
    return out;
}

TEST(ResourceInventory, ListsEveryRequiredResourceOnce)
{
    std::set<std::string> names;
    std::map<bundle::Family, int> perFamily;
    for (const bundle::Resource& r : bundle::resourceInventory()) {
        EXPECT_TRUE(names.insert(r.name).second) << r.name << " is listed twice";
        EXPECT_TRUE(r.name.ends_with(".jpg") || r.name.ends_with(".png")) << r.name;
        ++perFamily[r.family];
    }
    // The mask painter's four stamps and the presets' photograph. What the
    // effects load has no count: it follows from the catalogue (below), and
    // an entry that asks for an image the inventory lacks fails
    // CatalogueOnTheGeneratedBundle.
    EXPECT_EQ(perFamily[bundle::Family::MaskBrush], 4);
    EXPECT_EQ(perFamily[bundle::Family::SampleScene], 1);
    for (const char* name :
         {"Vignette2.jpg", "orv_vintage_2.jpg", "brushStroke1.png", "gradient.png", "f14_g1_ul.jpg", "f16_g2_r.jpg",
          "f7_g3_preview.jpg", "Scpaper-vert21_2x.jpg", "orv_burnt_paper.png", "ms_slider.png"})
        EXPECT_NE(bundle::findResource(name), nullptr) << name;
    EXPECT_EQ(bundle::findResource("vtslider_thumb_default.png")->family, bundle::Family::InterfaceImage);
    EXPECT_FALSE(bundle::madeByBundleGenerator(bundle::Family::InterfaceImage));
    EXPECT_EQ(bundle::findResource("f15_g1_u.jpg"), nullptr);
    EXPECT_EQ(bundle::findResource("f8_g3_u.jpg"), nullptr);
}

// The inventory cannot link the engine, so it keeps the galleries' sizes
// itself: they must be the catalogue's frame rows, eight pieces and a
// preview each, no frame missing and none drawn for nothing.
TEST(ResourceInventory, FramesAreTheCatalogueFrames)
{
    std::map<int, std::set<int>> catalogued;  // gallery: its frames
    size_t frames = 0;
    for (const PostProcessCatalogueRow& row : PostProcessCatalogue::rows())
        if (row.form == PostProcessCatalogueForm::Frame) {
            EXPECT_TRUE(catalogued[row.gallery].insert(row.frame).second) << row.name << " repeats a frame";
            ++frames;
        }
    for (int g = 1; g <= bundle::kFrameGalleries; ++g)
        catalogued[g];  // a listed gallery without rows shows too
    for (const auto& [gallery, rows] : catalogued) {
        std::set<int> listed;
        for (int f = 1; f <= bundle::framesInGallery(gallery); ++f)
            listed.insert(f);
        EXPECT_EQ(rows, listed) << "the frames of gallery " << gallery
                                << ": the catalogue's rows, then the inventory's (kFramesPerGallery)";
    }

    std::map<bundle::Family, size_t> perFamily;
    for (const bundle::Resource& r : bundle::resourceInventory())
        ++perFamily[r.family];
    EXPECT_EQ(perFamily[bundle::Family::FramePiece], bundle::framePieceCodes().size() * frames);
    EXPECT_EQ(perFamily[bundle::Family::FramePreview], frames);
}

// The look overlays, the brushes and the sketch's papers exist for the
// effect classes that load them by name (the catalogue tests' list of those
// names): each such name is listed, and none of these families holds an
// image that no class loads.
TEST(ResourceInventory, ImagesTheEffectsLoadByNameAreTheirFamilies)
{
    const std::vector<std::string>& loaded = catalogue_test::classResourceNames();
    for (const std::string& name : loaded)
        EXPECT_NE(bundle::findResource(name), nullptr) << name << " is loaded by an effect class but not listed";
    for (const bundle::Family family : {bundle::Family::BundleOverlay, bundle::Family::Brush, bundle::Family::Sketch})
        for (const bundle::Resource* r : ofFamily(family))
            EXPECT_NE(std::find(loaded.begin(), loaded.end(), r->name), loaded.end())
                << r->name << " (" << bundle::familyName(family) << ") is listed, but no effect class loads it";
}

TEST(GeneratedBundle, HoldsEveryResourceDecodableOfItsTypeAndSanelySized)
{
    for (const bundle::Resource& r : bundle::resourceInventory()) {
        SCOPED_TRACE(r.name);
        const std::string path = kCheckedBundle + "/" + r.name;
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path << " is missing";
        auto decoded = gfx::decodeImageFile(path);
        ASSERT_TRUE(decoded) << decoded.error().localizedDescription();
        EXPECT_EQ(decoded->type, r.name.ends_with(".png") ? gfx::ImageType::PNG : gfx::ImageType::JPEG);
        EXPECT_GE(decoded->bitmap->width(), 2);
        EXPECT_GE(decoded->bitmap->height(), 2);
    }
    // The brush painter steps by the first brush's width; the sketch tone
    // curve is read by pixel index up to 255.
    EXPECT_GE(image("brushStroke1.png").bitmap->width(), 9);
    const gfx::Bitmap& gradient = *image("gradient.png").bitmap;
    EXPECT_GE(gradient.width() * gradient.height(), 256);
}

TEST(GeneratedBundle, IsFoundByTheApplicationBundleFromTheBuildFolder)
{
    // fnd::Bundle looks for the build's "bundle" folder near the program; the
    // test program lives two folders below the build folder.
    setenv("KESTROVA_RESOURCES", "", 1);
    const auto found = fnd::Bundle::main().pathForImageResource("Vignette2", "jpg");
    ASSERT_TRUE(found.has_value());
    // The build folder is found from this program's place, not from where it
    // was built, so that a copy of the build folder finds its own bundle.
    const std::filesystem::path buildFolder =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path();
    EXPECT_EQ(std::filesystem::canonical(found->path),
              std::filesystem::canonical(buildFolder / "bundle/Vignette2.jpg"));
}

TEST(GeneratedBundle, TexturesAndOverlaysAreLandscapeOrSquare)
{
    // Landscape art reads upright on landscape photos and transposed on
    // portrait ones; a portrait texture would be squeezed on every landscape photo.
    for (const bundle::Resource& r : bundle::resourceInventory()) {
        if (r.blend == bundle::Blend::None)
            continue;
        const gfx::Bitmap& bm = *image(r.name).bitmap;
        EXPECT_GE(bm.width(), bm.height()) << r.name;
    }
}

TEST(GeneratedBundle, TexturesSitAtTheirBlendsNeutralLevel)
{
    using bundle::Blend;
    for (const bundle::Resource& r : bundle::resourceInventory()) {
        SCOPED_TRACE(r.name);
        if (r.family == bundle::Family::Vignette || r.family == bundle::Family::AlphaOver)
            continue;  // checked by their own tests
        const gfx::Bitmap& bm = *image(r.name).bitmap;
        switch (r.blend) {
        case Blend::Multiply11:
            // Mostly at or near 232 so the photo keeps its brightness.
            EXPECT_NEAR(meanLuma(bm), 0.88f, 0.09f);
            break;
        case Blend::Multiply09:
        case Blend::Multiply:
            EXPECT_GT(meanLuma(bm), 0.72f);  // near white: a look, not a darkening
            break;
        case Blend::Overlay:
        case Blend::SoftLight:
        case Blend::HardLight:
        case Blend::HardMix: EXPECT_NEAR(meanLuma(bm), 0.5f, 0.15f); break;
        case Blend::Screen:
            // Black where the photo should show as it is. A steamy window is
            // fog all over with clear trails; the others are mostly black.
            if (r.name.find("steamy") != std::string::npos)
                EXPECT_LT(lumaQuantile(bm, 0.01f), 0.12f);
            else
                EXPECT_LT(lumaQuantile(bm, 0.4f), 0.3f);
            break;
        case Blend::GreyMultiply:
        case Blend::Brighten13:
        case Blend::MarineTint: EXPECT_GT(meanLuma(bm), 0.6f); break;
        case Blend::None:
        case Blend::AlphaOver: break;
        }
    }
}

TEST(GeneratedBundle, VignettesAreNeutralInTheMiddleAndDarkOrLightAtTheCorners)
{
    for (int i = 1; i <= 5; ++i) {
        const std::string dark = "Vignette" + std::to_string(i) + ".jpg";
        const std::string light = "VignetteWhite" + std::to_string(i) + ".jpg";
        SCOPED_TRACE(dark);
        const gfx::Bitmap& d = *image(dark).bitmap;
        const gfx::Bitmap& l = *image(light).bitmap;
        const float centre = pixel(d, d.width() / 2, d.height() / 2).luma() * 255;
        // Vignette2 serves Old Photo (neutral 170) and a multiply look (232): about 210 suits both.
        EXPECT_NEAR(centre, i == 2 ? 210 : 232, 8);
        EXPECT_LT(pixel(d, 0, 0).luma(), pixel(d, d.width() / 2, d.height() / 2).luma() * 0.6f);
        EXPECT_LT(pixel(l, l.width() / 2, l.height() / 2).luma(), 0.03f);
        EXPECT_GT(pixel(l, 0, l.height() - 1).luma(), 0.5f);
    }
}

TEST(GeneratedBundle, BrushesAreOpaqueDarkStrokesOnWhite)
{
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "brushStroke" + std::to_string(i) + ".png";
        SCOPED_TRACE(name);
        const gfx::Bitmap& bm = *image(name).bitmap;
        // Premultiplication would turn a transparent background into paint.
        EXPECT_TRUE(bm.isOpaque());
        int paint = 0, keep = 0;
        for (int y = 0; y < bm.height(); ++y)
            for (int x = 0; x < bm.width(); ++x) {
                const int g = bm.row(y)[size_t(x) * 4 + 2];
                paint += g <= 10;
                keep += g >= 245;
            }
        const int n = bm.width() * bm.height();
        EXPECT_GT(paint, n / 10) << "too little solid paint";
        EXPECT_GT(keep, n / 5) << "too little untouched background";
        // The border is background, so stamps never show a rectangle's edge.
        for (int x = 0; x < bm.width(); ++x) {
            EXPECT_GE(bm.row(0)[size_t(x) * 4 + 2], 240);
            EXPECT_GE(bm.row(bm.height() - 1)[size_t(x) * 4 + 2], 240);
        }
    }
}

TEST(GeneratedBundle, AlphaOverlaysAreClearInTheMiddleWithHardEdges)
{
    for (const bundle::Resource* r : ofFamily(bundle::Family::AlphaOver)) {
        SCOPED_TRACE(r->name);
        const gfx::Bitmap& bm = *image(r->name).bitmap;
        ASSERT_FALSE(bm.isOpaque());
        int covered = 0, soft = 0, centreCovered = 0, centre = 0;
        for (int y = 0; y < bm.height(); ++y)
            for (int x = 0; x < bm.width(); ++x) {
                const float a = pixel(bm, x, y).a;
                covered += a > 0;
                soft += a > 0.1f && a < 0.9f;
                const bool inCentre =
                    std::abs(x - bm.width() / 2) < bm.width() / 5 && std::abs(y - bm.height() / 2) < bm.height() / 5;
                centre += inCentre;
                centreCovered += inCentre && a > 0;
            }
        EXPECT_GT(covered, bm.width() * bm.height() / 20) << "hardly any shapes";
        // The blend multiplies alpha twice: soft fringes would darken.
        EXPECT_LT(soft, covered / 5);
        EXPECT_LT(centreCovered, centre / 50) << "the middle of the photo should stay clear";
    }
}

// Mean absolute difference between two columns or rows of pixels.
float lineDifference(const gfx::Bitmap& a, bool aColumn, int ai, const gfx::Bitmap& b, bool bColumn, int bi, int n)
{
    double sum = 0;
    for (int k = 0; k < n; ++k) {
        const Px p = aColumn ? pixel(a, ai, k) : pixel(a, k, ai);
        const Px q = bColumn ? pixel(b, bi, k) : pixel(b, k, bi);
        sum += std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b);
    }
    return float(sum / (3.0 * n));
}

TEST(GeneratedBundle, SketchHatchingTilesAreSeamless)
{
    for (const char* name : {"Scpaper-crs_2x.jpg", "Scpaper-obl_2x.jpg", "Scpaper-vert2_2x.jpg", "Scpaper-crs1_2x.jpg",
                             "Scpaper-obl1_2x.jpg", "Scpaper-vert21_2x.jpg"}) {
        SCOPED_TRACE(name);
        const gfx::Bitmap& bm = *image(name).bitmap;
        const int w = bm.width(), h = bm.height();
        // The step across the wrap is no larger than the largest step
        // between neighbouring lines inside the tile, and the lines along
        // the edges carry as much ink as the rest: no seam, no band.
        float maxX = 0, maxY = 0;
        for (int x = 0; x + 1 < w; ++x)
            maxX = std::max(maxX, lineDifference(bm, true, x, bm, true, x + 1, h));
        for (int y = 0; y + 1 < h; ++y)
            maxY = std::max(maxY, lineDifference(bm, false, y, bm, false, y + 1, w));
        EXPECT_LE(lineDifference(bm, true, w - 1, bm, true, 0, h), maxX);
        EXPECT_LE(lineDifference(bm, false, h - 1, bm, false, 0, w), maxY);
        const float mean = meanLuma(bm);
        const int band = 16;
        double edgeSum = 0;
        for (int y = 0; y < h; ++y)
            for (int k = 0; k < band; ++k)
                edgeSum += pixel(bm, k, y).luma() + pixel(bm, w - 1 - k, y).luma();
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < band; ++k)
                edgeSum += pixel(bm, x, k).luma() + pixel(bm, x, h - 1 - k).luma();
        EXPECT_NEAR(edgeSum / (2.0 * band * (w + h)), mean, 0.03);
        // White paper between the strokes: the pencil effect reads 255 as no stroke.
        EXPECT_GT(lumaQuantile(bm, 0.9f), 0.93f);
    }
    // Darks get the densest hatching, highlights the lightest.
    EXPECT_LT(meanLuma(*image("Scpaper-crs_2x.jpg").bitmap), meanLuma(*image("Scpaper-obl_2x.jpg").bitmap));
    EXPECT_LT(meanLuma(*image("Scpaper-obl_2x.jpg").bitmap), meanLuma(*image("Scpaper-vert2_2x.jpg").bitmap));
    EXPECT_LT(meanLuma(*image("Scetch_black.jpg").bitmap), 0.2f);
}

TEST(GeneratedBundle, ToneCurveLiftsGentlyAndKeepsTheEnds)
{
    const gfx::Bitmap& bm = *image("gradient.png").bitmap;
    std::vector<int> red;
    for (int y = 0; y < bm.height(); ++y)
        for (int x = 0; x < bm.width(); ++x)
            red.push_back(bm.row(y)[size_t(x) * 4 + 1]);
    ASSERT_GE(red.size(), 256u);
    EXPECT_EQ(red[0], 0);
    EXPECT_EQ(red[255], 255);
    for (int i = 1; i < 256; ++i) {
        EXPECT_GE(red[size_t(i)], red[size_t(i - 1)]);
        EXPECT_GE(red[size_t(i)], i) << "the curve lifts, it never darkens";
        EXPECT_EQ(red[size_t(i)], int(std::lround(255 * std::pow(i / 255.0, 0.8)))) << i;
    }
}

TEST(GeneratedBundle, FramePiecesHaveTheirShapesAndMeetAtTheJoins)
{
    for (int g = 1; g <= bundle::kFrameGalleries; ++g)
        for (int f = 1; f <= bundle::framesInGallery(g); ++f) {
            auto piece = [&](const char* code) -> const gfx::Bitmap& {
                return *image(bundle::framePieceName(f, g, code) + ".jpg").bitmap;
            };
            SCOPED_TRACE(bundle::framePieceName(f, g, ""));
            const gfx::Bitmap &u = piece("u"), &d = piece("d"), &l = piece("l"), &r = piece("r");
            const gfx::Bitmap &ul = piece("ul"), &ur = piece("ur"), &dl = piece("dl"), &dr = piece("dr");
            // The border follows the top piece's proportions: thin and long.
            EXPECT_GT(u.width(), 4 * u.height());
            EXPECT_EQ(d.width(), u.width());
            EXPECT_EQ(d.height(), u.height());
            EXPECT_EQ(l.width(), u.height());
            EXPECT_GT(l.height(), 4 * l.width());
            EXPECT_EQ(r.width(), l.width());
            for (const gfx::Bitmap* c : {&ul, &ur, &dl, &dr}) {
                EXPECT_EQ(c->width(), u.height());
                EXPECT_EQ(c->height(), u.height());
            }
            // Where an edge piece meets a corner, the profile across the border
            // continues: the corner's last line matches the edge's first.
            const int b = u.height();
            const float tol = 0.12f;
            EXPECT_LT(lineDifference(ul, true, b - 1, u, true, 0, b), tol);
            EXPECT_LT(lineDifference(u, true, u.width() - 1, ur, true, 0, b), tol);
            EXPECT_LT(lineDifference(dl, true, b - 1, d, true, 0, b), tol);
            EXPECT_LT(lineDifference(d, true, d.width() - 1, dr, true, 0, b), tol);
            EXPECT_LT(lineDifference(ul, false, b - 1, l, false, 0, b), tol);
            EXPECT_LT(lineDifference(l, false, l.height() - 1, dl, false, 0, b), tol);
            EXPECT_LT(lineDifference(ur, false, b - 1, r, false, 0, b), tol);
            EXPECT_LT(lineDifference(r, false, r.height() - 1, dr, false, 0, b), tol);
        }
}

// Reads a whole file.
std::vector<char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BundleGenerator, GivesByteIdenticalFilesOnEveryRun)
{
    // A second run of a few jobs (on whatever threads it gets) must give the
    // very bytes of the build's run.
    const char* home = std::getenv("KESTROVA_HOME");
    ASSERT_NE(home, nullptr) << "the test main gives every test program a private home";
    const std::filesystem::path out = std::filesystem::path(home) / "bundle-again";
    for (const char* only : {"orv_fire1", "orv_sparkles2", "brushStroke", "Scpaper-crs", "f3_g1", "f5_g2", "f5_g3"}) {
        const std::string cmd =
            std::string("'") + KESTROVA_MAKE_BUNDLE + "' '" + out.string() + "' --only " + only + " > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    int compared = 0;
    // Some images lie in a folder of the bundle ("Postcard.framework/Resources/").
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out)) {
        if (!entry.is_regular_file())
            continue;
        const std::string name = std::filesystem::relative(entry.path(), out).string();
        SCOPED_TRACE(name);
        ASSERT_NE(bundle::findResource(name), nullptr);
        EXPECT_EQ(fileBytes(entry.path().string()), fileBytes(kCheckedBundle + "/" + name));
        ++compared;
    }
    EXPECT_EQ(compared, 1 + 1 + 4 + 2 + 9 + 9 + 9);
}

TEST(InterfaceImageGenerator, GivesByteIdenticalFilesOnEveryRun)
{
    const char* home = std::getenv("KESTROVA_HOME");
    ASSERT_NE(home, nullptr) << "the test main gives every test program a private home";
    const std::filesystem::path out = std::filesystem::path(home) / "interface-again";
    const std::string cmd = std::string("'") + KESTROVA_MAKE_INTERFACE_IMAGES + "' '" + out.string() + "' > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    int compared = 0;
    // Names may hold sub-folders ("Postcard.framework/Resources/", the Facebook client's own bundle).
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out)) {
        if (!entry.is_regular_file())
            continue;
        const std::string name = std::filesystem::relative(entry.path(), out).string();
        SCOPED_TRACE(name);
        const bundle::Resource* listed = bundle::findResource(name);
        ASSERT_NE(listed, nullptr);
        EXPECT_EQ(listed->family, bundle::Family::InterfaceImage);
        EXPECT_EQ(fileBytes(entry.path().string()), fileBytes(kCheckedBundle + "/" + name));
        ++compared;
    }
    EXPECT_EQ(compared, int(ofFamily(bundle::Family::InterfaceImage).size()));
}

TEST(GeneratedBundle, SliderPartsHaveTheSizesTheSliderLaysOutBy)
{
    // The slider centres a 38 x 38 thumb on a 38-high track; the filled half
    // is drawn over the empty one, so it must be at least as wide as the
    // widest track.
    const gfx::Bitmap& thumb = *image("vtslider_thumb_default.png").bitmap;
    EXPECT_EQ(thumb.width(), 38);
    EXPECT_EQ(thumb.height(), 38);
    const int filledWidth = image("vtslider_filled_track_yellow.png").bitmap->width();
    for (const char* track :
         {"vtslider_track.png", "vtslider_track_active.png", "ms_slider.png", "slider_bar_1.png", "slider_bar_on_1.png",
          "slider_bar_hue.png", "slider_bar_hue_on.png", "vtslider_filled_track_yellow.png"}) {
        SCOPED_TRACE(track);
        const gfx::Bitmap& bm = *image(track).bitmap;
        EXPECT_EQ(bm.height(), 38);
        EXPECT_LE(bm.width(), filledWidth);
        // Transparent above and below the groove, so the title and thumb show on the panel.
        EXPECT_LT(pixel(bm, bm.width() / 2, 2).a, 0.01f);
        EXPECT_GT(pixel(bm, bm.width() / 2, 19).a, 0.99f);
    }
}

TEST(BundleGenerator, RefusesAMissingOutputFolderArgument)
{
    const std::string cmd = std::string("'") + KESTROVA_MAKE_BUNDLE + "' > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_NE(status, -1);
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
