// Running an effect's columns on several threads must not change a byte:
// every deterministic catalogue entry runs once column by column on one
// thread (the reference order) and once in bands on four workers, full size
// and preview, on sizes that leave partial bands, single columns and single
// rows, and the two runs must agree on the result, on the progress they
// post and on how they end.

#include "CatalogueTestUtil.h"

#include "PostProcess/EngineTestUtil.h"
#include "PostProcess/PostProcessCatalogue.h"
#include "PostProcess/PostProcessWorkers.h"

#include "foundation/Bundle.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

struct RunRecord {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    std::string failure;
    std::vector<std::string> progress;
    bool operator==(const RunRecord&) const = default;
};

class CatalogueParallelTest : public engine_test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A small preview area, so that the wider pictures get preview grids
        // of every second to tenth pixel.
        gPreviewWidth = 32;
        gPreviewHeight = 24;
        setenv("KESTROVA_RESOURCES", "", 1);
        folder_ = testing_support::makeTempFolder("parallel-bundle");
        catalogue_test::writeFixtureBundle(folder_);
        fnd::Bundle::main().setResourceRoots({folder_});
    }
    void TearDown() override
    {
        PostProcess::setSerialReferenceRuns(false);
        PostProcessWorkers::shared().setThreadCount(0);
        fnd::Bundle::main().setResourceRoots({});
        EngineTest::TearDown();
    }

    // One run of a fresh instance of entry k, not silent, so that its progress shows.
    static RunRecord runEntry(size_t k, const gfx::ImageRef& source, bool preview, bool serial)
    {
        PostProcess::setSerialReferenceRuns(serial);
        PostProcessWorkers::shared().setThreadCount(serial ? 1 : 4);
        auto made = PostProcessCatalogue::makeEffect(PostProcessCatalogue::rows()[k], nullptr, int(k));
        RunRecord record;
        if (!made.ok()) {
            record.failure = made.error().localizedDescription();
            return record;
        }
        engine_test::Recorder recorder;
        const PostProcessRunOutcome out = PostProcessCatalogue::run(made.value(), source, preview, false);
        record.failure = out.failure;
        record.progress = recorder.progressTexts();
        if (out.image) {
            record.width = out.image->pixelWidth();
            record.height = out.image->pixelHeight();
            record.pixels = out.image->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
        }
        return record;
    }

    std::string folder_;
};

TEST_F(CatalogueParallelTest, BandsOnFourThreadsMatchTheColumnLoopByteForByte)
{
    // 1100 wide gives bands of 34 columns on four threads: spans past the
    // 32 pixels some effects take at a time.
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {1, 23}, {23, 1}, {67, 45}, {301, 13}, {1100, 4}};
    std::vector<std::pair<int, gfx::ImageRef>> scenes;
    for (const auto& [w, h] : sizes)
        scenes.emplace_back(w, catalogue_test::makeScene(w, h));
    int parallelEntries = 0;
    for (size_t k = 0; k < PostProcessCatalogue::rows().size(); ++k) {
        const PostProcessCatalogueRow& row = PostProcessCatalogue::rows()[k];
        if (catalogue_test::randomEntries().count(std::string(row.name)))
            continue;
        if (PostProcessCatalogue::makeEffect(row, nullptr, int(k)).value()->pixels_are_independent())
            ++parallelEntries;
        for (const auto& [w, scene] : scenes)
            for (const bool preview : {false, true}) {
                SCOPED_TRACE(std::string(row.name) + (preview ? " preview " : " full ") + std::to_string(w) + "x" +
                             std::to_string(scene->pixelHeight()));
                const RunRecord serial = runEntry(k, scene, preview, true);
                const RunRecord parallel = runEntry(k, scene, preview, false);
                EXPECT_EQ(serial.failure, parallel.failure);
                EXPECT_EQ(serial.width, parallel.width);
                EXPECT_EQ(serial.height, parallel.height);
                EXPECT_TRUE(serial.pixels == parallel.pixels) << "the pixels differ";
                EXPECT_EQ(serial.progress, parallel.progress);
            }
    }
    // The comparison means something only when entries do run in bands.
    EXPECT_GT(parallelEntries, 0);
}

// The entries that draw random numbers give, from the same seed, the same
// bytes, progress and end when their draws are made ahead on one thread
// and their pixels computed on four.
TEST_F(CatalogueParallelTest, DrawnColumnsOnFourThreadsMatchTheColumnLoopFromTheSameSeed)
{
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {23, 1}, {67, 45}, {150, 13}};
    int drawnEntries = 0;
    for (size_t k = 0; k < PostProcessCatalogue::rows().size(); ++k) {
        const PostProcessCatalogueRow& row = PostProcessCatalogue::rows()[k];
        if (!catalogue_test::randomEntries().count(std::string(row.name)))
            continue;
        if (PostProcessCatalogue::makeEffect(row, nullptr, int(k)).value()->random_values_per_pixel() > 0)
            ++drawnEntries;
        for (const auto& [w, h] : sizes) {
            const gfx::ImageRef scene = catalogue_test::makeScene(w, h);
            for (const bool preview : {false, true}) {
                SCOPED_TRACE(std::string(row.name) + (preview ? " preview " : " full ") + std::to_string(w) + "x" +
                             std::to_string(h));
                srandom(31);
                const RunRecord serial = runEntry(k, scene, preview, true);
                const long nextAfterSerial = random();
                srandom(31);
                const RunRecord parallel = runEntry(k, scene, preview, false);
                EXPECT_EQ(serial.failure, parallel.failure);
                EXPECT_TRUE(serial.pixels == parallel.pixels) << "the pixels differ";
                EXPECT_EQ(serial.progress, parallel.progress);
                // The generator goes on from the same place.
                EXPECT_EQ(random(), nextAfterSerial);
            }
        }
    }
    EXPECT_EQ(drawnEntries, 4);
}

// The entries whose preview blurs or paints only the rows (the linocuts:
// the pixels) its grid reads:
// every preview cell is the full run's pixel at its grid point, on grids of
// every second, third and seventh pixel and on one coarser than the picture
// is tall (the painting from the same rand() seed).
TEST_F(CatalogueParallelTest, PreviewsThatSkipRowsAreTheFullRunOnTheGrid)
{
    const int w = 70, h = 45;
    const gfx::ImageRef scene = catalogue_test::makeScene(w, h);
    const std::vector<std::string> names = {"Blur",          "Horizontal Blur", "Vertical Blur", "Glow Vivid Color",
                                            "Sepia Glow",    "Glowing Edges",   "Radial Blur",   "Tilt-Shift",
                                            "Brush Strokes", "Linocut 1",       "Linocut 2"};
    for (const std::string& name : names) {
        size_t k = 0;
        while (k < PostProcessCatalogue::rows().size() && PostProcessCatalogue::rows()[k].name != name)
            ++k;
        ASSERT_LT(k, PostProcessCatalogue::rows().size()) << name;
        std::srand(3);
        const RunRecord full = runEntry(k, scene, false, false);
        ASSERT_EQ(full.width, w) << name << ": " << full.failure;
        for (const int areaWidth : {35, 23, 10, 1}) {
            gPreviewWidth = areaWidth;
            gPreviewHeight = areaWidth;
            std::srand(3);
            const RunRecord preview = runEntry(k, scene, true, false);
            const int step = g_preview_step_x;
            SCOPED_TRACE(name + ", preview step " + std::to_string(step));
            ASSERT_EQ(preview.width, (w + step - 1) / step) << preview.failure;
            ASSERT_EQ(preview.height, (h + step - 1) / step);
            for (int cy = 0; cy < preview.height; ++cy)
                for (int cx = 0; cx < preview.width; ++cx) {
                    const size_t cell = (size_t(cy) * size_t(preview.width) + size_t(cx)) * 4u;
                    const size_t pixel = (size_t(cy * step) * size_t(w) + size_t(cx * step)) * 4u;
                    ASSERT_TRUE(std::equal(preview.pixels.begin() + ptrdiff_t(cell),
                                           preview.pixels.begin() + ptrdiff_t(cell + 4),
                                           full.pixels.begin() + ptrdiff_t(pixel)))
                        << "cell " << cx << "," << cy;
                }
        }
    }
}

}  // namespace
