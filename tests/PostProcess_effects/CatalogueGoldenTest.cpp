// The net under every later speed-up: each deterministic catalogue entry,
// full size and preview, on a fixed generated scene and a fixed fixture
// bundle, hashed and compared with the committed hashes in
// tests/fixtures/catalogue/golden.txt.
//
// A changed hash fails until it is updated on purpose. To regenerate after a
// deliberate change of an effect's output, run
//   KESTROVA_UPDATE_GOLDEN=1 test_effects --gtest_filter='CatalogueGolden*'
// with KESTROVA_FIXTURES pointing at the source tree's tests/fixtures (ctest
// sets it), and commit the rewritten file with the change that caused it.

#include "CatalogueTestUtil.h"

#include "PostProcess/EngineTestUtil.h"
#include "PostProcess/PostProcessCatalogue.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

std::string goldenPath() { return testing_support::fixturePath("catalogue/golden.txt"); }

// FNV-1a over the size and the bytes A, R, G, B of every pixel.
std::string hashImage(const gfx::ImageRef& image)
{
    if (!image)
        return "none";
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](uint8_t byte) { h = (h ^ byte) * 1099511628211ull; };
    for (int v : {image->pixelWidth(), image->pixelHeight()})
        for (int shift = 0; shift < 32; shift += 8)
            mix(uint8_t(unsigned(v) >> shift));
    for (uint8_t byte : image->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst))
        mix(byte);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

struct Hashes {
    std::string full;
    std::string preview;
    bool operator==(const Hashes&) const = default;
};

// Lines "name<TAB>full<TAB>preview"; '#' starts a comment.
std::map<std::string, Hashes> readGolden(const std::string& path)
{
    std::map<std::string, Hashes> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name, full, preview;
        if (std::getline(fields, name, '\t') && std::getline(fields, full, '\t') && std::getline(fields, preview))
            out[name] = {full, preview};
    }
    return out;
}

class CatalogueGoldenTest : public engine_test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The preview area is small so that the scene gets a grid of every
        // second pixel.
        gPreviewWidth = 80;
        gPreviewHeight = 60;
        setenv("KESTROVA_RESOURCES", "", 1);
        folder_ = testing_support::makeTempFolder("golden-bundle");
        catalogue_test::writeFixtureBundle(folder_);
        fnd::Bundle::main().setResourceRoots({folder_});
    }
    void TearDown() override
    {
        fnd::Bundle::main().setResourceRoots({});
        EngineTest::TearDown();
    }

    std::string folder_;
};

TEST_F(CatalogueGoldenTest, EveryDeterministicEntryMatchesItsCommittedHashes)
{
    const gfx::ImageRef scene = catalogue_test::makeScene(kWidth, kHeight);
    std::vector<std::pair<std::string, Hashes>> actual;
    std::vector<std::string> unstable;
    for (size_t k = 0; k < PostProcessCatalogue::rows().size(); ++k) {
        const PostProcessCatalogueRow& row = PostProcessCatalogue::rows()[k];
        const std::string name(row.name);
        if (catalogue_test::randomEntries().count(name))
            continue;
        auto made = PostProcessCatalogue::makeEffect(row, nullptr, int(k));
        if (!made.ok()) {
            ADD_FAILURE() << made.error().localizedDescription();
            continue;
        }
        const std::shared_ptr<PostProcess> effect = made.value();
        Hashes h{hashImage(PostProcessCatalogue::run(effect, scene, false).image),
                 hashImage(PostProcessCatalogue::run(effect, scene, true).image)};
        // A second full run of a fresh instance must agree: an entry that is
        // not deterministic does not belong here (it belongs in randomEntries).
        auto again = PostProcessCatalogue::makeEffect(row, nullptr, int(k));
        if (hashImage(PostProcessCatalogue::run(again.value(), scene, false).image) != h.full)
            unstable.push_back(name);
        actual.emplace_back(name, h);
    }
    EXPECT_TRUE(unstable.empty()) << "entries whose output differs between runs: "
                                  << ::testing::PrintToString(unstable);

    if (const char* update = std::getenv("KESTROVA_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::ostringstream text;
        text << "# Hashes of every deterministic catalogue entry on the golden scene (" << kWidth << "x" << kHeight
             << "), full size and preview.\n"
             << "# Written by CatalogueGoldenTest with KESTROVA_UPDATE_GOLDEN=1; see that test.\n"
             << "# name\tfull\tpreview\n";
        for (const auto& [name, h] : actual)
            text << name << '\t' << h.full << '\t' << h.preview << '\n';
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(goldenPath(), text.str()).ok()) << goldenPath();
        GTEST_SKIP() << "rewrote " << goldenPath() << " with " << actual.size() << " entries";
    }

    const std::map<std::string, Hashes> golden = readGolden(goldenPath());
    ASSERT_FALSE(golden.empty()) << "no golden hashes in " << goldenPath()
                                 << "; write them with KESTROVA_UPDATE_GOLDEN=1";
    std::vector<std::string> changed;
    std::set<std::string> seen;
    for (const auto& [name, h] : actual) {
        seen.insert(name);
        const auto it = golden.find(name);
        if (it == golden.end())
            changed.push_back(name + " (not in the golden file)");
        else if (!(it->second == h))
            changed.push_back(name + (it->second.full != h.full ? " full" : "") +
                              (it->second.preview != h.preview ? " preview" : ""));
    }
    for (const auto& [name, h] : golden)
        if (!seen.count(name))
            changed.push_back(name + " (no longer run)");
    EXPECT_TRUE(changed.empty()) << changed.size()
                                 << " entries changed their output: " << ::testing::PrintToString(changed)
                                 << "\nIf the change is deliberate, rewrite the hashes with KESTROVA_UPDATE_GOLDEN=1.";
}

// The excluded entries are exactly catalogue entries (a renamed entry must
// not silently leave the exclusion list stale).
TEST(CatalogueGoldenList, ExcludedEntriesExist)
{
    for (const auto& [name, reason] : catalogue_test::randomEntries())
        EXPECT_NE(PostProcessCatalogue::rowNamed(name), nullptr) << name;
}

}  // namespace
