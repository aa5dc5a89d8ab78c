#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "support/ScopedEnvironment.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using fnd::Bundle;
using fnd::FileManager;
using fnd::Value;

namespace {

// Each test gets the main bundle with no program roots and no
// KESTROVA_RESOURCES, and gives both back as it found them.
class BundleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Bundle::main().setResourceRoots({});
        savedRoots_ = Bundle::main().resourceRoots();
    }
    void TearDown() override { Bundle::main().setResourceRoots({}); }
    static std::string makeRoot(const std::string& prefix, std::initializer_list<const char*> files)
    {
        std::string root = testing_support::makeTempFolder(prefix);
        for (const char* file : files) {
            std::string path = root + "/" + file;
            EXPECT_TRUE(FileManager::createDirectory(path.substr(0, path.rfind('/'))));
            EXPECT_TRUE(FileManager::writeFileAtomically(path, std::string(prefix) + ":" + file));
        }
        return root;
    }
    static std::string contents(const std::optional<std::string>& path)
    {
        return path ? *FileManager::readTextFile(*path) : std::string("<none>");
    }

    testing_support::ScopedEnvironment noResources_{"KESTROVA_RESOURCES", ""};
    std::vector<std::string> savedRoots_;
};

}  // namespace

TEST_F(BundleTest, ResourcesAreFoundByNameAndTypeInRootOrder)
{
    std::string first = makeRoot("first", {"facts_db.txt", "orv_cpf1.jpg", "Frames/corner.png"});
    std::string second = makeRoot("second", {"facts_db.txt", "brushStroke1.png", "Frames/edge.png", "only.png"});
    ASSERT_TRUE(FileManager::createDirectory(first + "/only.png")) << "a folder is not a resource";
    Bundle& bundle = Bundle::main();
    bundle.setResourceRoots({first});
    bundle.addResourceRoot(second);
    EXPECT_EQ(bundle.resourceRoots(), (std::vector<std::string>{first, second}));
    EXPECT_EQ(bundle.resourcePath(), first);

    EXPECT_EQ(contents(bundle.pathForResource("facts_db", "txt")), "first:facts_db.txt");
    EXPECT_EQ(contents(bundle.pathForResource("brushStroke1", "png")), "second:brushStroke1.png");
    EXPECT_EQ(contents(bundle.pathForResource("orv_cpf1.jpg", "")), "first:orv_cpf1.jpg");
    EXPECT_EQ(contents(bundle.pathForResource("orv_cpf1", ".jpg")), "first:orv_cpf1.jpg");
    EXPECT_EQ(contents(bundle.pathForResource("edge", "png", "Frames")), "second:Frames/edge.png");
    EXPECT_EQ(contents(bundle.pathForResource("only", "png")), "second:only.png");
    for (auto missing :
         {bundle.pathForResource("orv_cpf1", "png"), bundle.pathForResource("", ""),
          bundle.pathForResource("edge", "png"), bundle.pathForResource("../first/facts_db", "txt"),
          bundle.pathForResource("facts_db", "txt", "../x"), bundle.pathForResource(first + "/facts_db", "txt")})
        EXPECT_FALSE(missing) << *missing;

    auto pngs = bundle.pathsForResourcesOfType("png");
    ASSERT_EQ(pngs.size(), 2u);
    EXPECT_EQ(contents(pngs[0]), "second:brushStroke1.png");
    EXPECT_EQ(contents(pngs[1]), "second:only.png");
    EXPECT_EQ(bundle.pathsForResourcesOfType("txt").size(), 1u) << "the first root's file hides the second's";
    EXPECT_EQ(bundle.pathsForResourcesOfType("png", "Frames").size(), 2u);
}

TEST_F(BundleTest, TheEnvironmentOverridesTheProgramsRoots)
{
    std::string program = makeRoot("program", {"a.txt"});
    std::string one = makeRoot("one", {"b.txt"});
    std::string two = makeRoot("two", {"a.txt"});
    Bundle::main().setResourceRoots({program});
    EXPECT_EQ(contents(Bundle::main().pathForResource("a", "txt")), "program:a.txt");

    setenv("KESTROVA_RESOURCES", (one + "::" + two + ":").c_str(), 1);
    EXPECT_EQ(Bundle::main().resourceRoots(), (std::vector<std::string>{one, two}));
    EXPECT_EQ(contents(Bundle::main().pathForResource("a", "txt")), "two:a.txt");
    EXPECT_EQ(contents(Bundle::main().pathForResource("b", "txt")), "one:b.txt");

    setenv("KESTROVA_RESOURCES", "", 1);
    EXPECT_EQ(Bundle::main().resourceRoots(), std::vector<std::string>{program}) << "an empty variable counts as unset";
}

TEST_F(BundleTest, WithoutRootsTheBuildAndSourceFoldersAreUsed)
{
    for (const std::string& root : savedRoots_)
        EXPECT_TRUE(FileManager::isDirectory(root)) << root;
    // The fixtures are <source>/tests/fixtures, named absolutely by ctest;
    // __FILE__ is no guide, as ccache hands the compiler a relative path.
    const char* fixtures = std::getenv("KESTROVA_FIXTURES");
    ASSERT_TRUE(fixtures) << "ctest sets KESTROVA_FIXTURES";
    const std::string source =
        fnd::Paths::deletingLastPathComponent(fnd::Paths::deletingLastPathComponent(fixtures)) + "/resources";
    ASSERT_TRUE(FileManager::isDirectory(source)) << source;
    EXPECT_EQ(savedRoots_.back(), source);
}

TEST_F(BundleTest, ImageVariantsFollowTheScreenScale)
{
    std::string root =
        makeRoot("img", {"a.png", "a@2x.png", "b.png", "b_ipad.png", "c@2x.png", "d.png", "d_ipad@2x.png", "e.jpg"});
    Bundle::main().setResourceRoots({root});
    struct Case {
        const char* name;
        const char* type;
        double screenScale;
        const char* file;  // nullptr: not found
        double scale;
    };
    const Case cases[] = {
        {"a", "png", 1, "a.png", 1},         {"a", "png", 2, "a@2x.png", 2},
        {"a.png", "", 2, "a@2x.png", 2},     {"b", "png", 1, "b_ipad.png", 1},
        {"b", "png", 2, "b_ipad.png", 1},    {"c", "png", 1, "c@2x.png", 2},
        {"d", "png", 2, "d_ipad@2x.png", 2}, {"d", "png", 1, "d.png", 1},
        {"a@2x", "png", 1, "a@2x.png", 2},   {"b_ipad.png", "", 2, "b_ipad.png", 1},
        {"e", "png", 2, nullptr, 0},         {"e", "jpg", 2, "e.jpg", 1},
        {"../img/a", "png", 1, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.type + " x" + std::to_string(c.screenScale));
        auto found = Bundle::main().pathForImageResource(c.name, c.type, c.screenScale);
        if (!c.file) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->path, root + "/" + c.file);
        EXPECT_EQ(found->scale, c.scale);
    }
}

TEST_F(BundleTest, InformationValuesAndLocalisedStrings)
{
    std::string root = testing_support::makeTempFolder("info");
    Bundle::main().setResourceRoots({root});
    Bundle& bundle = Bundle::main();
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), Value("1.0"));
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleDisplayName"), Value("Kestrova"));
    EXPECT_TRUE(bundle.objectForInfoDictionaryKey("CFBundleVersion").isString());
    EXPECT_TRUE(bundle.objectForInfoDictionaryKey("CFBundleURLTypes").isNull());

    // An information list among the resources adds and overrides values.
    Value urlTypes = Value::array({Value::dictionary(
        {{"CFBundleURLName", "com.kestrova.tumblr"}, {"CFBundleURLSchemes", Value::array({"kestrova-tumblr"})}})});
    ASSERT_TRUE(fnd::PropertyList::writePropertyList(
        Value::dictionary({{"CFBundleVersion", "42"}, {"CFBundleURLTypes", urlTypes}}), root + "/Info.plist"));
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleVersion"), Value("42"));
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleURLTypes"), urlTypes);
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), Value("1.0"));

    // A broken one is ignored, not fatal.
    ASSERT_TRUE(FileManager::writeFileAtomically(root + "/Info.plist", "<dict><key>CFBundleVersion"));
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleVersion"), Value("1"));

    EXPECT_EQ(bundle.localizedStringForKey("Share on Facebook"), "Share on Facebook");
    EXPECT_EQ(bundle.localizedStringForKey("k_missing", "Fallback"), "Fallback");
    EXPECT_EQ(fnd::localizedString("Cancel"), "Cancel");
}
