#include "PromoboardSDK/service/PMSDKCache.h"

#include "support/LogCapture.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using Type = PMSDKCache::Type;

class PMSDKCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        PMSDKCache::resetEntireCache();
        PMSDKCache::sharedInstance().setAllItems({});
    }
    void TearDown() override { fnd::Date::setNowForTesting({}); }

    static std::string path(std::string_view name) { return PMSDKCache::pathForHash(PMSDKCache::hashForName(name)); }

    // Moves the entry's modification date into the past.
    static void age(std::string_view name, double seconds)
    {
        const double when = fnd::Date::now().timeIntervalSince1970() - seconds;
        timespec times[2];
        for (timespec& t : times) {
            t.tv_sec = static_cast<time_t>(when);
            t.tv_nsec = 0;
        }
        ASSERT_EQ(utimensat(AT_FDCWD, path(name).c_str(), times, 0), 0);
    }
};

TEST_F(PMSDKCacheTest, FreshnessByModificationDate)
{
    // Whole seconds, so that the file's date and now differ by exactly the age.
    const fnd::Date now = fnd::Date::fromTimeIntervalSince1970(std::floor(fnd::Date::now().timeIntervalSince1970()));
    fnd::Date::setNowForTesting([now] { return now; });
    PMSDKCache::saveToCacheUsingFilename(fnd::Value("x"), "entry");
    EXPECT_TRUE(PMSDKCache::itemIsInCache("entry"));
    age("entry", 7199);
    EXPECT_TRUE(PMSDKCache::itemIsInCache("entry"));
    age("entry", 7200);
    EXPECT_FALSE(PMSDKCache::itemIsInCache("entry"));
    EXPECT_TRUE(PMSDKCache::itemIsInCache("entry", 0.0));
    EXPECT_TRUE(PMSDKCache::itemIsInCache("entry", -1.0));
    EXPECT_TRUE(PMSDKCache::itemIsInCache("entry", 7201.0));
    EXPECT_TRUE(PMSDKCache::itemIsInCache("ignored", PMSDKCache::hashForName("entry"), 7201.0));
    age("entry", 1e8);
    EXPECT_TRUE(PMSDKCache::itemIsInCache("entry", 0.0));
    EXPECT_TRUE(PMSDKCache::fileExistsInCacheWithName("entry"));
    EXPECT_FALSE(PMSDKCache::itemIsInCache("other", 0.0));
    EXPECT_FALSE(PMSDKCache::fileExistsInCacheWithName("other"));
    EXPECT_FALSE(PMSDKCache::fileExistsInCacheWithHash(""));
}

TEST_F(PMSDKCacheTest, EachTypeComesBackAsItWasSaved)
{
    const fnd::Value values[] = {
        fnd::Value::dictionary({{"a", 1}, {"b", fnd::Value::array({"x", 2.5, true})}}),
        // No property list carries a null: a keyed archive does.
        fnd::Value::dictionary({{"a", nullptr}, {"b", fnd::Value::dictionary({{"c", nullptr}})}}),
        fnd::Value::array({1, "two", fnd::Value::dictionary({{"k", "v"}})}),
        fnd::Value::array({nullptr, 1}),
        fnd::Value("text with ünïcode"),
        fnd::Value(fnd::Data{0, 1, 2, 0xFF}),
    };
    const Type types[] = {Type::Dictionary, Type::Dictionary, Type::Array, Type::Array, Type::String, Type::Data};
    for (size_t i = 0; i < std::size(values); ++i) {
        const std::string name = "entry" + std::to_string(i);
        PMSDKCache::saveToCacheUsingFilename(values[i], name);
        EXPECT_EQ(PMSDKCache::getObjectFromCacheWithFilename(name, types[i]), values[i]) << values[i].description();
        EXPECT_EQ(PMSDKCache::getObjectFromCacheWithHash(PMSDKCache::hashForName(name), types[i]), values[i]);
    }
    // Data read is kept in memory for the request layer.
    EXPECT_EQ(PMSDKCache::sharedInstance().allItems().at(PMSDKCache::hashForName("entry5")), values[5].data());
}

// What the design leaves open: an entry read as another type gives nothing.
TEST_F(PMSDKCacheTest, AnEntryReadAsAnotherTypeGivesNothing)
{
    PMSDKCache::saveToCacheUsingFilename(fnd::Value::dictionary({{"a", 1}}), "dict");
    PMSDKCache::saveToCacheUsingFilename(fnd::Value::dictionary({{"a", nullptr}}), "archived");
    PMSDKCache::saveToCacheUsingFilename(fnd::Value::array({1}), "array");
    PMSDKCache::saveToCacheUsingFilename(fnd::Value("text"), "text");
    EXPECT_EQ(PMSDKCache::getObjectFromCacheWithFilename("dict", Type::Array), fnd::Value::array());
    EXPECT_EQ(PMSDKCache::getObjectFromCacheWithFilename("archived", Type::Array), fnd::Value::array());
    EXPECT_EQ(PMSDKCache::getObjectFromCacheWithFilename("text", Type::Array), fnd::Value::array());
    EXPECT_TRUE(PMSDKCache::getObjectFromCacheWithFilename("array", Type::Dictionary).isNull());
    EXPECT_TRUE(PMSDKCache::getObjectFromCacheWithFilename("text", Type::Dictionary).isNull());
    EXPECT_TRUE(PMSDKCache::getObjectFromCacheWithFilename("dict", Type::String).isNull());
    EXPECT_TRUE(PMSDKCache::getObjectFromCacheWithFilename("archived", Type::String).isNull());
    // Missing: nothing, an array empty.
    EXPECT_EQ(PMSDKCache::getObjectFromCacheWithFilename("never saved", Type::Array), fnd::Value::array());
    EXPECT_TRUE(PMSDKCache::getObjectFromCacheWithFilename("never saved", Type::Dictionary).isNull());
    EXPECT_TRUE(PMSDKCache::getObjectFromCacheWithHash("", Type::String).isNull());
}

TEST_F(PMSDKCacheTest, SavingNothingOrUnderNoNameChangesNothing)
{
    PMSDKCache::saveToCacheUsingFilename(fnd::Value("kept"), "entry");
    const auto before = fnd::FileManager::contentsOfDirectory(fnd::Paths::cachesDirectory());
    PMSDKCache::saveToCacheUsingFilename(fnd::Value(), "entry");
    PMSDKCache::saveToCacheUsingFilename(fnd::Value("lost"), "");
    PMSDKCache::saveToCacheUsingHash(fnd::Value("lost"), "");
    PMSDKCache::saveToCacheUsingFilename(fnd::Value(42), "number");
    EXPECT_EQ(fnd::FileManager::contentsOfDirectory(fnd::Paths::cachesDirectory()).value(), before.value());
    EXPECT_EQ(PMSDKCache::getObjectFromCacheWithFilename("entry", Type::String), fnd::Value("kept"));
    EXPECT_FALSE(PMSDKCache::sharedInstance().cacheNSString("x", ""));
    EXPECT_FALSE(PMSDKCache::sharedInstance().cacheDictionary({}, ""));
}

TEST_F(PMSDKCacheTest, AFailedWriteIsReportedAndKeepsTheOldEntry)
{
    PMSDKCache& cache = PMSDKCache::sharedInstance();
    const std::string hash = PMSDKCache::hashForName("image");
    ASSERT_TRUE(cache.cacheNSData({1, 2, 3}, hash));
    testing_support::LogCapture log;
    const auto previous = fnd::FileManager::setAtomicWriteHookForTesting(
        [](fnd::FileManager::AtomicWriteStage stage, const std::string&) {
            return stage == fnd::FileManager::AtomicWriteStage::Write ? ENOSPC : 0;
        });
    EXPECT_FALSE(cache.cacheNSData({4, 5}, hash));
    EXPECT_FALSE(cache.cacheNSString("x", hash));
    EXPECT_FALSE(cache.cacheNSArray({1}, hash));
    fnd::FileManager::setAtomicWriteHookForTesting(previous);
    EXPECT_TRUE(log.contains("not written")) << log.text();
    EXPECT_EQ(PMSDKCache::getObjectFromCacheWithHash(hash, Type::Data), fnd::Value(fnd::Data{1, 2, 3}));
}

TEST_F(PMSDKCacheTest, FilesArePrivate)
{
    PMSDKCache::saveToCacheUsingFilename(fnd::Value::dictionary({{"apiKey", "secret"}}), "session");
    PMSDKCache::saveToCacheUsingFilename(fnd::Value("ann@example.com"), "email");
    PMSDKCache::saveToCacheUsingFilename(fnd::Value(fnd::Data{1}), "data");
    for (const char* name : {"session", "email", "data"}) {
        struct stat info {};
        ASSERT_EQ(stat(path(name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
}

TEST_F(PMSDKCacheTest, DeletingAndResetting)
{
    PMSDKCache::saveToCacheUsingFilename(fnd::Value("a"), "a");
    PMSDKCache::saveToCacheUsingFilename(fnd::Value("b"), "b");
    const std::string folder = fnd::Paths::cachesDirectory();
    const std::string foreign = fnd::Paths::appendingPathComponent(folder, "cache.dat");
    const std::string inTheMiddle = fnd::Paths::appendingPathComponent(folder, "x.afcache.old");
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(foreign, std::string_view("other")).ok());
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(inTheMiddle, std::string_view("old")).ok());

    PMSDKCache::deleteFileFromCacheWithName("a");
    EXPECT_FALSE(PMSDKCache::fileExistsInCacheWithName("a"));
    PMSDKCache::deleteFileFromCacheWithHash("");
    PMSDKCache::deleteFileFromCacheWithName("never saved");
    EXPECT_TRUE(PMSDKCache::fileExistsInCacheWithName("b"));

    PMSDKCache::resetEntireCache();
    EXPECT_FALSE(PMSDKCache::fileExistsInCacheWithName("b"));
    EXPECT_FALSE(fnd::FileManager::fileExists(inTheMiddle));
    EXPECT_TRUE(fnd::FileManager::fileExists(foreign));
}

// A record of the client's own, kept as a keyed archive.
struct CachedRecord : fnd::Archivable {
    static constexpr const char* kArchiveClassName = "CachedRecord";
    std::string title;
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override { coder.encodeString(title, "title"); }
    static std::shared_ptr<CachedRecord> initWithCoder(fnd::KeyedUnarchiver& coder)
    {
        auto record = std::make_shared<CachedRecord>();
        record->title = coder.decodeStringForKey("title").value_or("");
        return record;
    }
};

struct OtherRecord : CachedRecord {
    static constexpr const char* kArchiveClassName = "OtherRecord";
};

TEST_F(PMSDKCacheTest, ObjectsAreReadOnlyAsTheClassesAskedFor)
{
    CachedRecord record;
    record.title = "Hello";
    const std::string hash = PMSDKCache::hashForName("record");
    ASSERT_TRUE(PMSDKCache::sharedInstance().cacheObject(record, hash));
    const auto read = std::dynamic_pointer_cast<CachedRecord>(
        PMSDKCache::getArchivedObjectFromCacheWithHash(hash, {fnd::archiveClass<CachedRecord>()}));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->title, "Hello");
    EXPECT_FALSE(PMSDKCache::getArchivedObjectFromCacheWithHash(hash, {fnd::archiveClass<OtherRecord>()}));
    EXPECT_FALSE(PMSDKCache::getArchivedObjectFromCacheWithHash(PMSDKCache::hashForName("none"),
                                                                {fnd::archiveClass<CachedRecord>()}));
}

}  // namespace
