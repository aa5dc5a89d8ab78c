#include "facebook/session/FCSessionTokenCachingStrategy.h"

#include "foundation/Date.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

class FCTokenCacheTest : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        FCSessionTokenCachingStrategy().clearToken();
        FCSessionTokenCachingStrategy(kOtherKey).clearToken();
        FCSessionTokenCachingStrategy::resetDefaultInstanceForTesting();
    }
    // What a killed and restarted process reads.
    static void restart() { fnd::UserDefaults::resetStandardForTesting(); }

    static fnd::Value::Dictionary fullToken()
    {
        return {
            {std::string(FCTokenInformationTokenKey), "EAAB123"},
            {std::string(FCTokenInformationExpirationDateKey), fnd::Date::distantFuture()},
            {std::string(FCTokenInformationRefreshDateKey), fnd::Date::fromTimeIntervalSince1970(1.7e9)},
            {std::string(FCTokenInformationIsFacebookLoginKey), true},
            {std::string(FCTokenInformationLoginTypeLoginKey), 4},
            {std::string(FCTokenInformationPermissionsKey), fnd::Value::array({"email", "user_photos"})},
        };
    }

    static constexpr const char* kOtherKey = "OtherTokenKey";
};

TEST_F(FCTokenCacheTest, KeysKeepTheirStoredStrings)
{
    EXPECT_EQ(FCTokenInformationTokenKey, "com.vorteska.fcclient:TokenInformationTokenKey");
    EXPECT_EQ(FCTokenInformationExpirationDateKey, "com.vorteska.fcclient:TokenInformationExpirationDateKey");
    EXPECT_EQ(FCTokenInformationRefreshDateKey, "com.vorteska.fcclient:TokenInformationRefreshDateKey");
    EXPECT_EQ(FCTokenInformationIsFacebookLoginKey, "com.vorteska.fcclient:TokenInformationIsFacebookLoginKey");
    EXPECT_EQ(FCTokenInformationLoginTypeLoginKey, "com.vorteska.fcclient:TokenInformationLoginTypeLoginKey");
    EXPECT_EQ(FCTokenInformationPermissionsKey, "com.vorteska.fcclient:TokenInformationPermissionsKey");
    EXPECT_EQ(FCSessionTokenCachingStrategy().accessTokenInformationKeyName(), "FCAccessTokenInformationKey");
    EXPECT_EQ(FCSessionTokenCachingStrategy(kOtherKey).accessTokenInformationKeyName(), kOtherKey);
}

TEST_F(FCTokenCacheTest, TheTokenSurvivesARestartInAPrivateFile)
{
    for (const char* key : {"", kOtherKey}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(FCSessionTokenCachingStrategy(key).cacheTokenInformation(fullToken()));
        restart();
        const fnd::Value stored = FCSessionTokenCachingStrategy(key).fetchTokenInformation();
        EXPECT_EQ(stored, fnd::Value(fullToken()));
        EXPECT_EQ(stored[FCTokenInformationExpirationDateKey].date(), fnd::Date::distantFuture());
        EXPECT_TRUE(FCSessionTokenCachingStrategy::isValidTokenInformation(stored));
    }
    EXPECT_TRUE(fnd::UserDefaults::standard().objectForKey("FCAccessTokenInformationKey").isDictionary());

    struct stat info {};
    ASSERT_EQ(stat(fnd::UserDefaults::standard().filePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FCTokenCacheTest, ClearingIsOnDiskAtOnce)
{
    FCSessionTokenCachingStrategy cache;
    ASSERT_TRUE(cache.cacheTokenInformation(fullToken()));
    ASSERT_TRUE(FCSessionTokenCachingStrategy(kOtherKey).cacheTokenInformation(fullToken()));
    ASSERT_TRUE(cache.clearToken());
    EXPECT_TRUE(cache.fetchTokenInformation().isNull());
    restart();
    EXPECT_TRUE(cache.fetchTokenInformation().isNull());
    EXPECT_FALSE(FCSessionTokenCachingStrategy(kOtherKey).fetchTokenInformation().isNull());
}

TEST_F(FCTokenCacheTest, OnlyANonEmptyTokenWithADateExpiryIsValid)
{
    auto with = [](std::string_view key, fnd::Value value) {
        fnd::Value::Dictionary token = fullToken();
        if (value.isNull())
            token.erase(std::string(key));
        else
            token[std::string(key)] = std::move(value);
        return fnd::Value(std::move(token));
    };
    const std::vector<std::pair<const char*, fnd::Value>> invalid = {
        {"empty token", with(FCTokenInformationTokenKey, "")},
        {"numeric token", with(FCTokenInformationTokenKey, 123)},
        {"no token", with(FCTokenInformationTokenKey, nullptr)},
        {"no expiry", with(FCTokenInformationExpirationDateKey, nullptr)},
        {"string expiry", with(FCTokenInformationExpirationDateKey, "2030-01-01")},
        {"number expiry", with(FCTokenInformationExpirationDateKey, 1.9e9)},
        {"an array", fnd::Value::array({"EAAB123"})},
        {"a string", fnd::Value("EAAB123")},
        {"nothing", fnd::Value()},
    };
    for (const auto& [name, value] : invalid)
        EXPECT_FALSE(FCSessionTokenCachingStrategy::isValidTokenInformation(value)) << name;
    EXPECT_TRUE(FCSessionTokenCachingStrategy::isValidTokenInformation(fnd::Value(fullToken())));

    // A stored array reads back as it is and is not valid.
    fnd::UserDefaults::standard().setObject(fnd::Value::array({1}), "FCAccessTokenInformationKey");
    EXPECT_FALSE(FCSessionTokenCachingStrategy::isValidTokenInformation(
        FCSessionTokenCachingStrategy().fetchTokenInformation()));
}

TEST_F(FCTokenCacheTest, TheDefaultInstanceIsMadeOnce)
{
    auto first = FCSessionTokenCachingStrategy::defaultInstance();
    EXPECT_EQ(first, FCSessionTokenCachingStrategy::defaultInstance());
    EXPECT_EQ(first->accessTokenInformationKeyName(), "FCAccessTokenInformationKey");
    FCSessionTokenCachingStrategy::resetDefaultInstanceForTesting();
    EXPECT_NE(first, FCSessionTokenCachingStrategy::defaultInstance());
}

}  // namespace
