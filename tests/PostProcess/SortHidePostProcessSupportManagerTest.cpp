#include "Select-PP-Categories-Presets/SortHidePostProcessSupportManager.h"

#include "foundation/Paths.h"
#include "foundation/UserDefaults.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const std::string kVisible(kSortHidePPSupportManagerVisibleDictionaryKey);
const std::string kCategories(kSortHidePPSupportManagerCategoriesWeightDictionaryKey);
const std::string kWeights(kSortHidePPSupportManagerWeightDictionaryKey);

// A store over defaults in a file of the test's own, and a way to read that
// file as a new process would.
class SortHideStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = fnd::Paths::appendingPathComponent(testing_support::makeTempFolder("sorthide"), "defaults.plist");
        defaults_ = std::make_unique<fnd::UserDefaults>(path_);
        store_ = std::make_unique<SortHidePostProcessSupportManager>(defaults_.get());
    }
    fnd::Value onDisk(const std::string& key) const { return fnd::UserDefaults(path_).objectForKey(key); }

    std::string path_;
    std::unique_ptr<fnd::UserDefaults> defaults_;
    std::unique_ptr<SortHidePostProcessSupportManager> store_;
};

}  // namespace

TEST_F(SortHideStoreTest, UnknownNamesAreVisibleAndUnordered)
{
    EXPECT_FALSE(store_->isHiddenForPPName("Sepia"));
    EXPECT_EQ(store_->weightInCategoryForPPName("Sepia"), 0u);
    EXPECT_EQ(store_->weightForPPName("Sepia"), 0u);
    EXPECT_TRUE(store_->ppVisibleDictionary().empty());
}

TEST_F(SortHideStoreTest, DictionariesLoadLazilyFromTheDefaults)
{
    defaults_->setObject(fnd::Value::dictionary({{"Sepia", true}, {"Noir", false}}), kVisible);
    defaults_->setObject(fnd::Value::dictionary({{"Sepia", 3}}), kCategories);
    EXPECT_TRUE(store_->isHiddenForPPName("Sepia"));
    EXPECT_FALSE(store_->isHiddenForPPName("Noir"));
    EXPECT_EQ(store_->weightInCategoryForPPName("Sepia"), 3u);
    // Loaded once: later changes underneath are not read again.
    defaults_->setObject(fnd::Value::dictionary({{"Sepia", false}}), kVisible);
    EXPECT_TRUE(store_->isHiddenForPPName("Sepia"));
}

TEST_F(SortHideStoreTest, EverySetterWritesAllLoadedDictionariesAndSynchronizes)
{
    store_->setHidden(true, "Sepia");
    EXPECT_EQ(onDisk(kVisible), fnd::Value::dictionary({{"Sepia", true}}));
    EXPECT_TRUE(onDisk(kCategories).isNull());  // never loaded, never written

    store_->setHidden(false, "Sepia");  // an explicit NO stays as an entry
    EXPECT_EQ(onDisk(kVisible), fnd::Value::dictionary({{"Sepia", false}}));
    EXPECT_EQ(store_->ppVisibleDictionary().count("Sepia"), 1u);

    store_->setWeightInCategory(2, "Sepia");
    store_->setWeight(5, "Noir");
    EXPECT_EQ(onDisk(kCategories), fnd::Value::dictionary({{"Sepia", 2}}));
    EXPECT_EQ(onDisk(kWeights), fnd::Value::dictionary({{"Noir", 5}}));
    EXPECT_EQ(store_->weightForPPName("Noir"), 5u);
    EXPECT_EQ(onDisk(kVisible), fnd::Value::dictionary({{"Sepia", false}}));
}

TEST_F(SortHideStoreTest, SaveWithNothingLoadedOnlySynchronizes)
{
    defaults_->setInteger(7, "Unrelated");
    defaults_->setObject(fnd::Value::dictionary({{"Keep", 1}}), kWeights);
    store_->save();
    EXPECT_EQ(onDisk("Unrelated").integerValue(), 7);
    EXPECT_EQ(onDisk(kWeights), fnd::Value::dictionary({{"Keep", 1}}));
    EXPECT_TRUE(onDisk(kVisible).isNull());
}

TEST_F(SortHideStoreTest, ResetRemovesTheThreeKeysAndReloadsEmpty)
{
    store_->setHidden(true, "Sepia");
    store_->setWeightInCategory(1, "Sepia");
    store_->setWeight(1, "Sepia");
    store_->resetToDefaults();
    for (const std::string& key : {kVisible, kCategories, kWeights}) {
        EXPECT_TRUE(defaults_->objectForKey(key).isNull()) << key;
        EXPECT_TRUE(onDisk(key).isNull()) << key;
    }
    EXPECT_FALSE(store_->isHiddenForPPName("Sepia"));
    EXPECT_EQ(store_->weightForPPName("Sepia"), 0u);
}

TEST_F(SortHideStoreTest, MalformedStoredValuesReadAsDefaults)
{
    defaults_->setObject(fnd::Value("not a dictionary"), kVisible);
    defaults_->setObject(fnd::Value::dictionary({{"Neg", -4}, {"Text", "12"}, {"Huge", int64_t(1) << 40}}), kWeights);
    EXPECT_FALSE(store_->isHiddenForPPName("Sepia"));
    EXPECT_TRUE(store_->ppVisibleDictionary().empty());
    EXPECT_EQ(store_->weightForPPName("Neg"), 0u);
    EXPECT_EQ(store_->weightForPPName("Text"), 0u);
    EXPECT_EQ(store_->weightForPPName("Huge"), 0xFFFFFFFFu);
    // Writing replaces the malformed value with a proper dictionary.
    store_->setHidden(true, "Sepia");
    EXPECT_EQ(onDisk(kVisible), fnd::Value::dictionary({{"Sepia", true}}));
}

TEST(SortHideSharedStore, IsOneInstanceOverTheStandardDefaults)
{
    auto& a = SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager();
    auto& b = SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager();
    EXPECT_EQ(&a, &b);
    a.setWeight(3, "Shared Effect");
    EXPECT_EQ(fnd::UserDefaults::standard().dictionaryForKey(kWeights)->at("Shared Effect").integerValue(), 3);
    a.resetToDefaults();
    EXPECT_FALSE(fnd::UserDefaults::standard().dictionaryForKey(kWeights).has_value());
}
