#include "CatalogueTestUtil.h"

#include "PostProcess/EngineTestUtil.h"
#include "PostProcess/PostProcessCatalogue.h"
#include "PostProcess/PostProcesses/PP_ImageFilter.h"
#include "PostProcess/PostProcesses/PP_OV_Frame.h"
#include "PostProcess/PostProcesses/PP_SuperFilter.h"

#include "foundation/Bundle.h"

#include "support/LogCapture.h"
#include "support/TestHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cxxabi.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

using testing_support::LogCapture;

namespace {

using ::testing::IsEmpty;

// The browser lists the categories in the order of their first entry, and
// their names are stored keys. How many entries each holds is the table's
// business: a new entry changes no line here (golden.txt and parameters.txt
// record every entry by name).
TEST(CatalogueTable, CategoriesInOrderOfFirstEntry)
{
    const std::vector<std::string> expected = {
        "Vintage",
        "Cross Processed",
        "Black & White",
        "SFX",
        "Sketch",
        "Groovy Lo-Fi",
        "Photo Styles",
        "Glow",
        "Grunge",
        "Blur",
        "Art",
        "Color Fantasy",
        "Texturize",
        "Symmetry",
        "Distortion",
        "Hue",
        "Overlay",
        "Color Temperature",
        "Vignettes",
        "Frames",
        "Color Lenses",
        "Hollywood FX",
        "Tintaro",
        "Art Frames",
        "Classic Frames",
    };
    EXPECT_EQ(PostProcessCatalogue::categories(), expected);
}

// The class of every effect the catalogue or the adjust filter makes.
std::set<std::string> catalogueClassNames()
{
    const auto className = [](const PostProcess& effect) {
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(effect).name(), nullptr, nullptr, &status);
        const std::string text = status == 0 && name ? name : typeid(effect).name();
        std::free(name);
        return text;
    };
    std::set<std::string> names{className(*PostProcessCatalogue::makeSuperFilter())};
    const auto rows = PostProcessCatalogue::rows();
    for (size_t k = 0; k < rows.size(); ++k) {
        auto made = PostProcessCatalogue::makeEffect(rows[k], nullptr, int(k));
        if (made.ok())
            names.insert(className(**made));
    }
    return names;
}

// An effect class no catalogue row makes is reached by nothing but its own
// tests, so docs/engine.md says why it is kept: every such class has its row
// in the page's list of classes outside the catalogue, and the list names no
// class a row makes.
TEST(CatalogueTable, EveryEffectClassIsMadeByARowOrListedOutsideTheCatalogue)
{
    const std::string root = testing_support::fixturePath("../..");
    std::set<std::string> classes;
    for (const auto& entry : std::filesystem::directory_iterator(root + "/Sources/PostProcess/PostProcesses"))
        if (entry.path().extension() == ".h" && entry.path().stem().string().starts_with("PP_"))
            classes.insert(entry.path().stem().string());
    ASSERT_FALSE(classes.empty()) << "no effect class under " << root;

    std::ifstream page(root + "/docs/engine.md");
    ASSERT_TRUE(page) << root << "/docs/engine.md";
    std::set<std::string> listed;
    bool inList = false;
    static const std::regex listedClass(R"(`(PP_\w+)`)");
    for (std::string line; std::getline(page, line);) {
        if (line.starts_with("## "))
            inList = line == "## Effect classes outside the catalogue";
        else if (inList && line.starts_with("| `")) {
            const std::string firstColumn = line.substr(0, line.find(" |", 1));
            for (auto it = std::sregex_iterator(firstColumn.begin(), firstColumn.end(), listedClass);
                 it != std::sregex_iterator(); ++it)
                listed.insert((*it)[1]);
        }
    }

    const std::set<std::string> made = catalogueClassNames();
    for (const std::string& name : classes) {
        if (made.contains(name))
            EXPECT_FALSE(listed.contains(name)) << name << " is made by a catalogue row but listed outside it";
        else
            EXPECT_TRUE(listed.contains(name))
                << name << " is made by no catalogue row and not listed in docs/engine.md";
    }
    for (const std::string& name : listed)
        EXPECT_TRUE(classes.contains(name)) << "docs/engine.md lists " << name << ", which is no effect class";
}

TEST(CatalogueTable, TextureAndFrameRowsCarryWhatTheirClassNeeds)
{
    for (const PostProcessCatalogueRow& row : PostProcessCatalogue::rows()) {
        SCOPED_TRACE(std::string(row.name));
        switch (row.form) {
        case PostProcessCatalogueForm::Texture:
            EXPECT_FALSE(row.texture.empty());
            // Without a mode the filter would show the photo as it is.
            EXPECT_NE(row.blendMode, ImageFilterBlendMode::Unchanged);
            break;
        case PostProcessCatalogueForm::Frame:
            EXPECT_GE(row.gallery, 1);
            EXPECT_GE(row.frame, 1);
            break;
        default: EXPECT_TRUE(row.texture.empty());
        }
    }
}

// The README gives users the catalogue's size as a floor ("over 250"), so
// that a new entry leaves it true and nobody counts by hand; this holds it
// true when entries go.
TEST(CatalogueTable, TheReadmesFloorHolds)
{
    const std::string readme = testing_support::fixturePath("../../README.md");
    std::ifstream in(readme);
    ASSERT_TRUE(in) << "cannot read " << readme;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::smatch said;
    ASSERT_TRUE(std::regex_search(text, said, std::regex(R"(catalogue of over (\d+))")))
        << readme << " no longer says \"catalogue of over <n>\"";
    EXPECT_GT(PostProcessCatalogue::rows().size(), std::stoul(said[1].str()))
        << readme << " says the catalogue holds over " << said[1].str() << " effects";
}

TEST(CatalogueTable, FactoryRefusesARowWithoutACreator)
{
    PostProcessCatalogueRow row;
    row.name = "Nothing";
    const auto made = PostProcessCatalogue::makeEffect(row, nullptr, 0);
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().domain, kPostProcessCatalogueErrorDomain);
    EXPECT_NE(made.error().localizedDescription().find("\"Nothing\""), std::string::npos);
}

class CatalogueTest : public engine_test::EngineTest {
protected:
    static const fnd::Result<PostProcessCatalogue>& built()
    {
        static const fnd::Result<PostProcessCatalogue> list = PostProcessCatalogue::build(nullptr);
        return list;
    }
    static ::testing::AssertionResult catalogueBuilt()
    {
        if (built().ok())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << built().error().localizedDescription();
    }
    // Only after catalogueBuilt().
    static const PostProcessCatalogue& catalogue() { return built().value(); }

    // The names of the entries at [first, last].
    static std::vector<std::string> namesAt(size_t first, size_t last)
    {
        std::vector<std::string> out;
        for (size_t k = first; k <= last; ++k)
            out.push_back(catalogue()[k]->get_name());
        return out;
    }
};

TEST_F(CatalogueTest, EntryKIsRowKWithIndexK)
{
    ASSERT_TRUE(catalogueBuilt());
    const PostProcessCatalogue& list = catalogue();
    ASSERT_EQ(list.size(), PostProcessCatalogue::rows().size());
    std::set<std::string> names;
    for (size_t k = 0; k < list.size(); ++k) {
        const PostProcess& effect = *list[k];
        const PostProcessCatalogueRow& row = PostProcessCatalogue::rows()[k];
        EXPECT_EQ(effect.get_index(), int(k));
        // The class derives the name and category from its variant (or was
        // given them); both must be the row's, since they are stored keys.
        EXPECT_EQ(effect.get_name(), row.name) << "entry " << k;
        EXPECT_EQ(effect.get_categorie(), row.category) << "entry " << k;
        EXPECT_TRUE(names.insert(effect.get_name()).second) << "duplicate name " << effect.get_name();
        EXPECT_EQ(list.effectNamed(row.name).get(), &effect);
    }
}

// The browser's thumbnails: one per entry that is not a frame, named as the
// effect looks its thumbnail up.
TEST_F(CatalogueTest, ThumbnailNamesFollowTheEffects)
{
    ASSERT_TRUE(catalogueBuilt());
    std::vector<std::string> expected;
    for (const auto& effect : catalogue().effects())
        if (!effect->has_custom_preview_file())
            expected.push_back(effect->get_preview_image_file_name() + ".jpg");
    EXPECT_EQ(PostProcessCatalogue::effectThumbnailFileNames(), expected);
    EXPECT_EQ(catalogue()[163]->get_preview_image_file_name(), "Vignette_White_1");
}

TEST_F(CatalogueTest, NamedEntriesAtTheirPlaces)
{
    ASSERT_TRUE(catalogueBuilt());
    const auto* atlantic = dynamic_cast<const PP_ImageFilter*>(catalogue()[1].get());
    ASSERT_NE(atlantic, nullptr);
    EXPECT_EQ(atlantic->get_name(), "Atlantic Beach");
    EXPECT_EQ(atlantic->blend_mode(), ImageFilterBlendMode::CrossRedLift);
    EXPECT_EQ(atlantic->image_name(), "Crosspro-5.jpg");

    const auto* classic14 = dynamic_cast<const PP_OV_Frame*>(catalogue()[252].get());
    ASSERT_NE(classic14, nullptr);
    EXPECT_EQ(classic14->get_name(), "Classic Frame 14");
    EXPECT_EQ(classic14->gallery_index(), 1);
    EXPECT_EQ(classic14->frame_index(), 14);
}

TEST_F(CatalogueTest, IdentifiersAreNotNames)
{
    ASSERT_TRUE(catalogueBuilt());
    EXPECT_EQ(namesAt(185, 189),
              (std::vector<std::string>{"Lauderdale", "Glendale", "Midway", "Pacific", "Crystal River"}));
    for (int k = 185; k <= 189; ++k) {
        EXPECT_EQ(catalogue()[size_t(k)]->identifier(), "Crosspro " + std::to_string(k - 184));
        EXPECT_EQ(catalogue().effectNamed("Crosspro " + std::to_string(k - 184)), nullptr);
    }
    // Without an identifier the name answers.
    EXPECT_EQ(catalogue()[0]->identifier(), "Aged");
}

TEST_F(CatalogueTest, AdjustFilterStandsOutsideTheList)
{
    ASSERT_TRUE(catalogueBuilt());
    const auto& adjust = catalogue().superFilter();
    ASSERT_NE(adjust, nullptr);
    EXPECT_EQ(adjust->get_name(), "Super Filter");
    EXPECT_EQ(adjust->get_categorie(), "Super");
    EXPECT_EQ(adjust->get_index(), 0);
    EXPECT_EQ(catalogue().effectNamed("Super Filter"), nullptr);
    EXPECT_EQ(PostProcessCatalogue::rowNamed("Super Filter"), nullptr);
    for (const auto& effect : catalogue().effects()) {
        EXPECT_NE(effect.get(), adjust.get());
        EXPECT_NE(effect->get_categorie(), "Super");
    }
}

// Building reads nothing: with an empty bundle not one effect reports a
// missing texture, overlay or thumbnail.
TEST_F(CatalogueTest, BuildingLoadsNothing)
{
    ASSERT_TRUE(catalogueBuilt());
    setenv("KESTROVA_RESOURCES", "", 1);
    fnd::Bundle::main().setResourceRoots({testing_support::makeTempFolder("empty-bundle")});
    LogCapture log;
    const auto built = PostProcessCatalogue::build(nullptr);
    const std::vector<std::string> lines = log.stop();
    fnd::Bundle::main().setResourceRoots({});
    ASSERT_TRUE(built.ok());
    EXPECT_EQ(built.value().size(), PostProcessCatalogue::rows().size());
    EXPECT_THAT(lines, IsEmpty());
}

// ---- smoke run of every entry ----------------------------------------------

// Each instance runs the entries of one category, full size and preview, on a
// 64 x 48 and a 188 x 141 picture, with a fixture bundle holding every image
// the effects load. The preview area is 64 x 48 so that the wider picture
// gets a preview grid of every second pixel.
class CatalogueSmokeTest : public CatalogueTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        gPreviewWidth = 64;
        gPreviewHeight = 48;
        setenv("KESTROVA_RESOURCES", "", 1);
        folder_ = testing_support::makeTempFolder("catalogue-bundle");
        catalogue_test::writeFixtureBundle(folder_);
        fnd::Bundle::main().setResourceRoots({folder_});
    }
    void TearDown() override
    {
        fnd::Bundle::main().setResourceRoots({});
        CatalogueTest::TearDown();
    }

    std::string folder_;
};

// The number of pixels of `image` whose alpha is not 255.
size_t nonOpaquePixels(const gfx::ImageRef& image)
{
    const std::vector<uint8_t> px = image->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    size_t n = 0;
    for (size_t i = 0; i < px.size(); i += 4)
        n += px[i] != 255;
    return n;
}

TEST_P(CatalogueSmokeTest, EveryEntryRunsFullAndPreview)
{
    // Fresh effects per category, so that one category's state cannot help
    // another's.
    int ran = 0;
    for (size_t k = 0; k < PostProcessCatalogue::rows().size(); ++k) {
        const PostProcessCatalogueRow& row = PostProcessCatalogue::rows()[k];
        if (row.category != GetParam())
            continue;
        auto made = PostProcessCatalogue::makeEffect(row, nullptr, int(k));
        if (!made.ok()) {
            ADD_FAILURE() << made.error().localizedDescription();
            continue;
        }
        const std::shared_ptr<PostProcess> effect = made.value();
        ++ran;
        for (const auto& [w, h] : {std::pair{64, 48}, std::pair{188, 141}}) {
            const gfx::ImageRef photo = catalogue_test::makeScene(w, h);
            for (const bool preview : {false, true}) {
                SCOPED_TRACE(effect->get_name() + (preview ? " preview " : " full ") + std::to_string(w) + "x" +
                             std::to_string(h));
                const PostProcessRunOutcome out = PostProcessCatalogue::run(effect, photo, preview);
                if (out.customPath) {
                    // The frame class answers with an image or says it has none.
                    if (!out.image) {
                        EXPECT_FALSE(out.failure.empty());
                        continue;
                    }
                } else {
                    ASSERT_TRUE(out.image) << out.failure;
                    const int step = preview ? g_preview_step_x : 1;
                    EXPECT_EQ(out.image->pixelWidth(), (w + step - 1) / step);
                    EXPECT_EQ(out.image->pixelHeight(), (h + step - 1) / step);
                }
                ASSERT_TRUE(out.image);
                EXPECT_EQ(nonOpaquePixels(out.image), 0u);
            }
        }
    }
    EXPECT_GT(ran, 0);
}

// A tool that loads the photo into the engine itself gets from the current
// image what run gets from the same photo; a full result leaves the engine.
TEST_F(CatalogueSmokeTest, RunningOnTheCurrentImageMatchesRunningOnTheSource)
{
    const gfx::ImageRef photo = catalogue_test::makeScene(188, 141);
    for (const std::string_view name : {"Sepia", "Water Drops 1", "Art Frame 8"}) {
        const PostProcessCatalogueRow* row = PostProcessCatalogue::rowNamed(name);
        ASSERT_TRUE(row);
        const int index = int(row - PostProcessCatalogue::rows().data());
        for (const bool preview : {false, true}) {
            SCOPED_TRACE(std::string(name) + (preview ? " preview" : " full"));
            const PostProcessRunOutcome expected = PostProcessCatalogue::run(
                PostProcessCatalogue::makeEffect(*row, nullptr, index).value(), photo, preview);
            ASSERT_TRUE(expected.image) << expected.failure;
            PostProcess::global_clean();
            ASSERT_TRUE(PostProcess::global_pre_init(photo));
            const PostProcessRunOutcome out = PostProcessCatalogue::runOnCurrentImage(
                PostProcessCatalogue::makeEffect(*row, nullptr, index).value(), preview);
            ASSERT_TRUE(out.image) << out.failure;
            EXPECT_TRUE(out.image->bitmap()->samePixels(*expected.image->bitmap()));
            EXPECT_EQ(g_global_pre_inited, preview || out.customPath);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Categories, CatalogueSmokeTest, ::testing::ValuesIn(PostProcessCatalogue::categories()),
                         [](const ::testing::TestParamInfo<std::string>& category) {
                             std::string name;
                             for (char c : category.param)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

}  // namespace
