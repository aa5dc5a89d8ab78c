#include "foundation/UserDefaults.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

using fnd::FileManager;
using fnd::PropertyList;
using fnd::UserDefaults;
using fnd::Value;

namespace {

std::string standardFile()
{
    return fnd::Paths::appendingPathComponent(fnd::Paths::preferencesDirectory(), UserDefaults::kFileName);
}

// Every test starts from a process with no defaults in memory or on disk.
class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        UserDefaults::resetStandardForTesting();
        FileManager::removeItem(standardFile());
        FileManager::removeItem(standardFile() + ".corrupt");
    }
    static UserDefaults& restart()
    {
        UserDefaults::resetStandardForTesting();
        return UserDefaults::standard();
    }
    static Value fileContents()
    {
        auto value = PropertyList::propertyListWithContentsOfFile(standardFile());
        return value ? *value : Value();
    }
};

}  // namespace

TEST_F(UserDefaultsTest, AbsentKeysGiveThePlatformAnswersAndDifferFromStoredNoOrZero)
{
    UserDefaults& defaults = UserDefaults::standard();
    EXPECT_TRUE(defaults.objectForKey("k_Mask_Enabled_Key").isNull());
    EXPECT_FALSE(defaults.boolForKey("k_Mask_Enabled_Key"));
    EXPECT_EQ(defaults.integerForKey("num_undo_imgs"), 0);
    EXPECT_EQ(defaults.floatForKey("x"), 0.0f);
    EXPECT_EQ(defaults.doubleForKey("x"), 0.0);
    EXPECT_FALSE(defaults.stringForKey("x"));
    EXPECT_FALSE(defaults.arrayForKey("x"));
    EXPECT_FALSE(defaults.stringArrayForKey("x"));
    EXPECT_FALSE(defaults.dictionaryForKey("x"));
    EXPECT_FALSE(defaults.dataForKey("x"));

    defaults.setBool(false, "k_Mask_Enabled_Key");
    defaults.setInteger(0, "num_undo_imgs");
    defaults.setFloat(0.0f, "Atlantic_BeachPostProcessParam_1");
    for (const char* key : {"k_Mask_Enabled_Key", "num_undo_imgs", "Atlantic_BeachPostProcessParam_1"})
        EXPECT_FALSE(defaults.objectForKey(key).isNull()) << key;
    EXPECT_TRUE(defaults.objectForKey("k_Mask_Enabled_Key").isBool());
    EXPECT_TRUE(defaults.objectForKey("num_undo_imgs").isInteger());
    EXPECT_TRUE(defaults.objectForKey("Atlantic_BeachPostProcessParam_1").isReal());

    // Readings across types, as the platform gives them.
    defaults.setObject("42", "text");
    defaults.setDouble(0.5, "half");
    defaults.setObject(Value::array({"a", "b"}), "names");
    defaults.setObject(Value::array({"a", 1}), "mixed");
    EXPECT_EQ(defaults.integerForKey("text"), 42);
    EXPECT_TRUE(defaults.boolForKey("text"));
    EXPECT_EQ(defaults.stringForKey("half"), "0.5");
    EXPECT_EQ(defaults.stringForKey("num_undo_imgs"), "0");
    EXPECT_EQ(defaults.stringForKey("k_Mask_Enabled_Key"), "0");
    EXPECT_FALSE(defaults.stringForKey("names")) << "an array is not a string";
    EXPECT_EQ(defaults.integerForKey("names"), 0);
    EXPECT_FALSE(defaults.dictionaryForKey("names"));
    EXPECT_EQ(defaults.stringArrayForKey("names"), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(defaults.stringArrayForKey("mixed"));
    EXPECT_EQ(defaults.arrayForKey("mixed")->size(), 2u);

    defaults.removeObjectForKey("num_undo_imgs");
    EXPECT_TRUE(defaults.objectForKey("num_undo_imgs").isNull());
    defaults.setObject(Value(), "half");
    EXPECT_TRUE(defaults.objectForKey("half").isNull()) << "storing nothing removes the key";
}

TEST_F(UserDefaultsTest, EverythingSurvivesARestartWithItsType)
{
    fnd::Data bytes{0, 1, 2, 250};
    Value tokens =
        Value::dictionary({{"oauth_token", "abc"}, {"expires", fnd::Date::fromTimeIntervalSince1970(1797062400)}});
    {
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setBool(true, "OptionsViewControllerShowBrushOutlineKey");
        defaults.setBool(false, "k_Reversed_Mask_Key");
        defaults.setInteger(7, "cur_undo_img");
        defaults.setInteger(0, "k_Current_Undo_Index");
        defaults.setFloat(0.25f, "Vignette_White_1PostProcessParam_1");
        defaults.setDouble(1.0 / 3.0, "ratio");
        defaults.setObject("Grüße", "screen_name");
        defaults.setObject(bytes, "blob");
        defaults.setObject(Value::array({"Blur", "Color"}), "sortedCategoriesCustom");
        defaults.setObject(tokens, "FCAccessTokenInformationKey");
        ASSERT_TRUE(defaults.synchronize());
    }
    UserDefaults& defaults = restart();
    EXPECT_TRUE(defaults.boolForKey("OptionsViewControllerShowBrushOutlineKey"));
    EXPECT_FALSE(defaults.objectForKey("k_Reversed_Mask_Key").isNull());
    EXPECT_TRUE(defaults.objectForKey("k_Reversed_Mask_Key").isBool());
    EXPECT_EQ(defaults.integerForKey("cur_undo_img"), 7);
    EXPECT_TRUE(defaults.objectForKey("k_Current_Undo_Index").isInteger());
    EXPECT_EQ(defaults.floatForKey("Vignette_White_1PostProcessParam_1"), 0.25f);
    EXPECT_TRUE(defaults.objectForKey("Vignette_White_1PostProcessParam_1").isReal());
    EXPECT_EQ(defaults.doubleForKey("ratio"), 1.0 / 3.0);
    EXPECT_EQ(defaults.stringForKey("screen_name"), "Grüße");
    EXPECT_EQ(defaults.dataForKey("blob"), bytes);
    EXPECT_EQ(defaults.stringArrayForKey("sortedCategoriesCustom"), (std::vector<std::string>{"Blur", "Color"}));
    EXPECT_EQ(Value(*defaults.dictionaryForKey("FCAccessTokenInformationKey")), tokens);

    // The file is the platform's XML property list in the preferences folder,
    // readable by the user alone since it holds the services' tokens.
    EXPECT_EQ(standardFile(), testing_support::testHome() + "/Preferences/com.kestrova.Kestrova.plist");
    EXPECT_EQ(fileContents()["cur_undo_img"], Value(7));
    struct stat info {};
    ASSERT_EQ(stat(standardFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A file an earlier version left readable by all is made private by the next save.
    ASSERT_EQ(chmod(standardFile().c_str(), 0644), 0);
    defaults.setInteger(8, "cur_undo_img");
    ASSERT_TRUE(defaults.synchronize());
    ASSERT_EQ(stat(standardFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UserDefaultsTest, ChangesWithoutSynchronizeAreSavedSoonAfterAndAtExit)
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setAutosaveDelay(std::chrono::milliseconds(1));
    defaults.setInteger(3, "num_undo_imgs");
    defaults.setInteger(2, "cur_undo_img");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (fileContents()["cur_undo_img"] != Value(2) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(fileContents()["num_undo_imgs"], Value(3));
    EXPECT_EQ(restart().integerForKey("cur_undo_img"), 2);

    // A defaults object of its own saves what is pending when it goes away.
    std::string path = testing_support::makeTempFolder("own") + "/settings.plist";
    {
        UserDefaults own(path);
        own.setAutosaveDelay(std::chrono::hours(1));
        own.setBool(true, "kShowVorteskaAlert");
    }
    EXPECT_TRUE(UserDefaults(path).boolForKey("kShowVorteskaAlert"));
}

TEST_F(UserDefaultsTest, AKilledProcessKeepsOnlyWhatWasSynchronized)
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setAutosaveDelay(std::chrono::hours(1));
    defaults.setInteger(1, "saved");
    ASSERT_TRUE(defaults.synchronize());
    defaults.setInteger(2, "pending");
    UserDefaults& after = restart();
    EXPECT_EQ(after.integerForKey("saved"), 1);
    EXPECT_TRUE(after.objectForKey("pending").isNull());
}

TEST_F(UserDefaultsTest, RegisteredDefaultsFillOnlyAbsentKeysAndAreNeverWritten)
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool(false, "OptionsViewControllerSquareImageKey");
    defaults.registerDefaults({
        {"OptionsViewControllerSquareImageKey", true},
        {"OptionsViewControllerPreviewQualityKey", 2},
        {"greeting", "hello"},
    });
    EXPECT_FALSE(defaults.boolForKey("OptionsViewControllerSquareImageKey")) << "a stored NO beats a registered YES";
    EXPECT_EQ(defaults.integerForKey("OptionsViewControllerPreviewQualityKey"), 2);
    EXPECT_EQ(defaults.objectForKey("greeting"), Value("hello"));
    EXPECT_EQ(defaults.dictionaryRepresentation().size(), 3u);

    defaults.setInteger(0, "OptionsViewControllerPreviewQualityKey");
    EXPECT_EQ(defaults.integerForKey("OptionsViewControllerPreviewQualityKey"), 0);
    defaults.removeObjectForKey("OptionsViewControllerPreviewQualityKey");
    EXPECT_EQ(defaults.integerForKey("OptionsViewControllerPreviewQualityKey"), 2) << "back to the registered value";
    defaults.registerDefaults({{"greeting", "hi"}});
    EXPECT_EQ(defaults.stringForKey("greeting"), "hi");

    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(fileContents(), Value::dictionary({{"OptionsViewControllerSquareImageKey", false}}));
    EXPECT_TRUE(restart().objectForKey("greeting").isNull());
}

TEST_F(UserDefaultsTest, ConcurrentSettersFromManyThreadsLoseNothing)
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setAutosaveDelay(std::chrono::milliseconds(1));
    constexpr int kThreads = 8, kKeys = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&defaults, t] {
            for (int k = 0; k < kKeys; ++k) {
                std::string key = "t" + std::to_string(t) + "k" + std::to_string(k);
                defaults.setInteger(t * 1000 + k, key);
                if (k % 3 == 0)
                    defaults.setBool(k % 2 == 0, key + "b");
                if (k % 50 == 0)
                    defaults.synchronize();
                if (defaults.integerForKey(key) != t * 1000 + k)
                    ADD_FAILURE() << key;
            }
        });
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE(defaults.synchronize());

    UserDefaults& after = restart();
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeys; ++k) {
            std::string key = "t" + std::to_string(t) + "k" + std::to_string(k);
            ASSERT_EQ(after.integerForKey(key), t * 1000 + k) << key;
            if (k % 3 == 0) {
                ASSERT_EQ(after.objectForKey(key + "b"), Value(k % 2 == 0)) << key;
            }
        }
    EXPECT_EQ(after.dictionaryRepresentation().size(), size_t{kThreads * (kKeys + kKeys / 3)});
}

TEST_F(UserDefaultsTest, ValuesWithoutAPropertyListFormAreRefused)
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setInteger(1, "kept");
    EXPECT_FALSE(defaults.setObject(Value::array({1, Value()}), "bad"));
    EXPECT_FALSE(defaults.setObject(std::string("\xFF"), "bad"));
    EXPECT_FALSE(defaults.setObject(1, std::string("\xC3")));
    EXPECT_TRUE(defaults.objectForKey("bad").isNull());
    ASSERT_TRUE(defaults.synchronize()) << "a refused value must not make the file unwritable";
    EXPECT_EQ(restart().integerForKey("kept"), 1);
}

TEST_F(UserDefaultsTest, ADamagedFileIsSetAsideAndAFailedWriteStaysPending)
{
    fnd::Paths::preferencesDirectory();
    ASSERT_TRUE(FileManager::writeFileAtomically(standardFile(), "<plist><dict><key>half"));
    UserDefaults& defaults = restart();
    EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
    EXPECT_EQ(*FileManager::readTextFile(standardFile() + ".corrupt"), "<plist><dict><key>half");
    EXPECT_FALSE(FileManager::fileExists(standardFile()));

    // A folder in the file's place makes every write fail; the change is
    // kept in memory and lands once writing works again.
    defaults.setAutosaveDelay(std::chrono::hours(1));
    ASSERT_TRUE(FileManager::createDirectory(standardFile()));
    defaults.setInteger(5, "launchCount");
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(defaults.integerForKey("launchCount"), 5);
    ASSERT_TRUE(FileManager::removeItem(standardFile()));
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(restart().integerForKey("launchCount"), 5);

    // A property list whose root is not a dictionary is no defaults file either.
    ASSERT_TRUE(PropertyList::writePropertyList(Value::array({1}), standardFile()));
    EXPECT_TRUE(restart().dictionaryRepresentation().empty());
    EXPECT_TRUE(FileManager::fileExists(standardFile() + ".corrupt"));
}
