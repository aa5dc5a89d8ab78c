#include "postcard/service/PCDataUtilities.h"
#include "postcard/session/PCConfigManager.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

TEST(PostcardUtilities, Base64BreaksLinesAfterSixtyFourCharactersOnlyWhenMoreFollow)
{
    fnd::Data bytes(49);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    const fnd::Data first48(bytes.begin(), bytes.begin() + 48);
    const std::string line = PCDataUtilities::base64EncodedStringFromData(first48);
    EXPECT_EQ(line.size(), 64u);
    EXPECT_EQ(line.find('\r'), std::string::npos);
    EXPECT_EQ(PCDataUtilities::base64EncodedStringFromData(bytes), line + "\r\nMA==");
    EXPECT_EQ(PCNewBase64Encode(bytes.data(), bytes.size(), false), line + "MA==");
    EXPECT_EQ(PCDataUtilities::base64EncodedStringFromData({}), "");
}

TEST(PostcardUtilities, CardNumbersPassTheLuhnCheckWithoutDashes)
{
    const std::pair<const char*, bool> cases[] = {
        {"4111-1111-1111-1111", true},   {"371449635398431", true},
        {"4222222222222", true},         {"4111-1111-1111-1112", false},
        {"371449635398432", false},      {"4222222222223", false},
        {"411111111111", false},          // 12 digits
        {"41111111111111111113", false},  // 20 digits
        {"4111 1111 1111 1111", false},  {"", false},
        {"4111-1111-1111-111a", false},
    };
    for (const auto& [number, valid] : cases)
        EXPECT_EQ(PCOrderUtilities::isValidCreditCard(number), valid) << number;
    // Any one changed digit fails.
    const std::string good = "4111111111111111";
    for (size_t i = 0; i < good.size(); ++i) {
        std::string changed = good;
        changed[i] = changed[i] == '9' ? '0' : static_cast<char>(changed[i] + 1);
        EXPECT_FALSE(PCOrderUtilities::isValidCreditCard(changed)) << changed;
    }
}

}  // namespace

namespace {

TEST(PostcardSharedManager, TheNewestLiveInstanceIsSharedAndAnOlderOneFreedLeavesIt)
{
    EXPECT_EQ(PCConfigManager::sharedManager(), nullptr);
    auto first = PCConfigManager::initWithApplicationKey("FIRST");
    EXPECT_EQ(PCConfigManager::sharedManager(), first);
    auto second = PCConfigManager::initWithApplicationKey("SECOND");
    EXPECT_EQ(PCConfigManager::sharedManager(), second);
    first.reset();
    ASSERT_NE(PCConfigManager::sharedManager(), nullptr);
    EXPECT_EQ(PCConfigManager::sharedManager()->applicationKey(), "SECOND");
    // The newest freed: none is shared, not even an older one still alive.
    auto third = PCConfigManager::initWithApplicationKey("THIRD");
    third.reset();
    EXPECT_EQ(PCConfigManager::sharedManager(), nullptr);
}

}  // namespace
