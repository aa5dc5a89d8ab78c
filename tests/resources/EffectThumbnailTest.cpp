// The effect browser's thumbnails: named after the catalogue's entries, made
// by make_thumbnails into the build's bundle beside the inventory's images,
// found by the effects as the browser asks for them, and made the same on
// every run.

#include "bundle/ResourceInventory.h"

#include "PostProcess/PostProcessCatalogue.h"

#include "graphics/ImageCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

const std::string kBundle = KESTROVA_BUNDLE_DIR;
const std::string kMakeThumbnails = KESTROVA_MAKE_THUMBNAILS;

std::filesystem::path privateFolder(const std::string& name)
{
    const char* home = std::getenv("KESTROVA_HOME");
    if (!home)
        throw std::runtime_error("the test main gives every test program a private home");
    const std::filesystem::path folder = std::filesystem::path(home) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ProgramRun {
    int status = -1;  // the exit status, -1 when it did not exit normally
    std::string errors;
};

// Runs make_thumbnails with the arguments (already quoted for the shell).
ProgramRun makeThumbnails(const std::string& arguments)
{
    const std::filesystem::path errors = privateFolder("make_thumbnails-run") / "stderr";
    const std::string cmd = "'" + kMakeThumbnails + "' " + arguments + " > /dev/null 2> '" + errors.string() + "'";
    const int status = std::system(cmd.c_str());
    ProgramRun run;
    if (status != -1 && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.errors = fileText(errors);
    return run;
}

TEST(EffectThumbnailInventory, NoThumbnailTakesTheNameOfABundleImage)
{
    // make_thumbnails writes into the folder make_bundle filled: a thumbnail
    // named like one of its images would overwrite a texture (an entry
    // "Vignette2" would turn the vignette into a picture of the scene).
    const std::vector<std::string> thumbnails = PostProcessCatalogue::effectThumbnailFileNames();
    for (const std::string& name : thumbnails)
        EXPECT_EQ(bundle::findResource(name), nullptr) << name << " is a thumbnail and an image of the inventory";
    // The names the browser looks up, blanks as "_" and punctuation kept.
    for (const char* name : {"Aged.jpg", "B&W_Comics.jpg", "Vignette_White_1.jpg"})
        EXPECT_NE(std::find(thumbnails.begin(), thumbnails.end(), name), thumbnails.end()) << name;
    EXPECT_TRUE(bundle::madeByBundleGenerator(bundle::Family::FramePreview));
}

TEST(EffectThumbnails, AreThumbnailSizedPicturesWithSomethingToSee)
{
    for (const std::string& name : PostProcessCatalogue::effectThumbnailFileNames()) {
        SCOPED_TRACE(name);
        const auto decoded = gfx::decodeImageFile(kBundle + "/" + name);
        ASSERT_TRUE(decoded) << decoded.error().localizedDescription();
        const gfx::Bitmap& bm = *decoded->bitmap;
        EXPECT_EQ(bm.width(), 160);
        EXPECT_EQ(bm.height(), 120);
        // Neither black nor blank nor one flat colour: the scene shows through.
        // (The faintest look, thin contours on white, spreads its luma by
        // about 0.04; a flat picture by next to nothing.)
        double sum = 0, sumSquares = 0;
        const std::vector<uint8_t> px = bm.pixels(gfx::AlphaInfo::PremultipliedFirst);
        for (size_t i = 0; i < px.size(); i += 4) {
            const double luma = (0.299 * px[i + 1] + 0.587 * px[i + 2] + 0.114 * px[i + 3]) / 255.0;
            sum += luma;
            sumSquares += luma * luma;
        }
        const double n = double(px.size() / 4), mean = sum / n;
        EXPECT_GT(std::sqrt(std::max(0.0, sumSquares / n - mean * mean)), 0.02) << "mean luma " << mean;
    }
}

TEST(EffectThumbnails, AreWhatEveryEntryShowsInTheBrowser)
{
    // Through the application's own lookup, from the build folder, for the
    // frames' previews as well.
    setenv("KESTROVA_RESOURCES", "", 1);
    const auto list = PostProcessCatalogue::build(nullptr);
    ASSERT_TRUE(list) << list.error().localizedDescription();
    for (const auto& effect : list->effects()) {
        SCOPED_TRACE(effect->get_name());
        const gfx::ImageRef thumbnail = effect->get_preview_image();
        ASSERT_NE(thumbnail, nullptr);
        if (!effect->has_custom_preview_file()) {
            EXPECT_EQ(thumbnail->bitmap()->width(), 160);
            EXPECT_EQ(thumbnail->bitmap()->height(), 120);
        }
    }
}

TEST(ThumbnailGenerator, GivesTheBuildsBytesAgainForTheEntriesThatDrawRandomNumbers)
{
    // Grain, flicker, strokes and jitter come from the C library's
    // generators; two worker processes share the entries out.
    const std::filesystem::path out = privateFolder("thumbnails-again");
    for (const char* only :
         {"B&W Grained", "Night Vision Cam", "Brush Strokes", "Mosaic", "Noise", "Abstract Contours"}) {
        const ProgramRun run =
            makeThumbnails("'" + kBundle + "' --into '" + out.string() + "' --jobs 2 --only '" + only + "'");
        ASSERT_EQ(run.status, 0) << only << ": " << run.errors;
    }
    std::set<std::string> compared;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        EXPECT_EQ(fileText(entry.path()), fileText(kBundle + "/" + name));
        compared.insert(name);
    }
    EXPECT_EQ(compared,
              (std::set<std::string>{"Abstract_Contours.jpg", "B&W_Grained.jpg", "Brush_Strokes.jpg",
                                     "Brush_Strokes_Vivid.jpg", "Mosaic.jpg", "Night_Vision_Cam.jpg", "Noise.jpg"}));
}

TEST(ThumbnailGenerator, FailsWhenAnEntryFailsAndStillMakesTheOthers)
{
    // A folder where one thumbnail's file should go: that write fails.
    const std::filesystem::path out = privateFolder("thumbnails-blocked");
    std::filesystem::create_directories(out / "Noir_Sepia.jpg");
    const ProgramRun run = makeThumbnails("'" + kBundle + "' --into '" + out.string() + "' --only Sepia");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("\"Noir Sepia\" failed"), std::string::npos) << run.errors;
    for (const char* made : {"Sepia.jpg", "Sepia_Glow.jpg", "Grunge_Rays_Sepia.jpg"})
        EXPECT_TRUE(std::filesystem::is_regular_file(out / made)) << made;
}

TEST(ThumbnailGenerator, RefusesWhatItCannotWorkWith)
{
    const std::string empty = privateFolder("empty-bundle").string();
    struct Case {
        std::string arguments;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"", 2, "usage: make_thumbnails"},
        {"'" + kBundle + "' --jobs", 2, "usage: make_thumbnails"},
        // Without the textures the texture looks would leave the scene as it is.
        {"'" + empty + "'", 1, "make_bundle makes them"},
        {"'" + kBundle + "' --into '" + empty + "' --only 'No Such Entry'", 1, "no entry's name contains"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProgramRun run = makeThumbnails(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    }
    EXPECT_TRUE(std::filesystem::is_empty(empty));
}

}  // namespace
