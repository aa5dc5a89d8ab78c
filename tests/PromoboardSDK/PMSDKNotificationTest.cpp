#include "PromoboardSDK/client/PMSDKNotification.h"

#include "PromoTestSupport.h"

#include "PromoboardSDK/service/PMSDKConfig.h"

#include <gtest/gtest.h>

namespace {

class PMSDKNotificationTest : public testing::Test {
protected:
    void SetUp() override { promo_test::freshClientState(); }
};

TEST_F(PMSDKNotificationTest, LaterKeysWinAndUnusableValuesAreSkipped)
{
    struct Case {
        const char* name;
        fnd::Value object;
        int sponsored, smallIcon;
        std::string image, title;
    };
    const std::vector<Case> cases = {
        {"both icons: the big one wins",
         fnd::Value::dictionary({{"id", 1}, {"small_icon_url", "s.png"}, {"icon_url", "b.png"}}), 0, 0, "b.png", ""},
        {"type 6 is sponsored", fnd::Value::dictionary({{"id", 2}, {"type", 6}}), 1, 0, "", ""},
        {"type 6 with sponsored 0", fnd::Value::dictionary({{"id", 3}, {"type", 6}, {"sponsored", 0}}), 0, 0, "", ""},
        {"small icon only", fnd::Value::dictionary({{"id", 4}, {"small_icon_url", "s.png"}}), 0, 1, "s.png", ""},
        {"a number as title is skipped", fnd::Value::dictionary({{"id", 5}, {"title", 7}}), 0, 0, "", ""},
        {"line breaks leave the shown title", fnd::Value::dictionary({{"id", "6"}, {"title", "a<br>b"}}), 0, 0, "",
         "a b"},
    };
    for (const Case& c : cases) {
        const auto record = PMSDKNotification::notificationWithObject(c.object);
        ASSERT_TRUE(record) << c.name;
        EXPECT_EQ(record->isSponsored, c.sponsored) << c.name;
        EXPECT_EQ(record->useSmallIcon, c.smallIcon) << c.name;
        EXPECT_EQ(record->image_url, c.image) << c.name;
        EXPECT_EQ(record->titleFinal, c.title) << c.name;
    }
    for (const fnd::Value& bad : {fnd::Value::dictionary({{"title", "no id"}}),
                                  fnd::Value::dictionary({{"id", fnd::Value::array()}}), fnd::Value("text")})
        EXPECT_FALSE(PMSDKNotification::notificationWithObject(bad)) << bad.description();
}

TEST_F(PMSDKNotificationTest, ATestNotificationStaysUnread)
{
    const auto record = PMSDKNotification::notificationWithObject(fnd::Value::dictionary({{"id", 1}, {"test", 1}}));
    record->setIsReadWithoutSavingFiles(true);
    EXPECT_FALSE(record->isRead());
    const auto plain = PMSDKNotification::notificationWithObject(fnd::Value::dictionary({{"id", 2}}));
    plain->setIsReadWithoutSavingFiles(true);
    EXPECT_TRUE(plain->isRead());
}

TEST_F(PMSDKNotificationTest, AnArchiveRoundTripKeepsTheFieldsAndResolvesTheTitle)
{
    const auto record = PMSDKNotification::notificationWithObject(fnd::Value::dictionary(
        {{"id", 9}, {"type", 2}, {"title", "Hello<br>there"}, {"release_date", 1234}, {"target_appid", "77"}}));
    record->setIsReadWithoutSavingFiles(true);
    const auto data = fnd::KeyedArchiver::archivedDataWithRootObject(*record);
    ASSERT_TRUE(data);
    const auto back = fnd::KeyedUnarchiver::unarchiveObjectOfClassWithData<PMSDKNotification>(*data);
    ASSERT_TRUE(back && *back);
    EXPECT_EQ((*back)->title, "Hello there");
    EXPECT_EQ((*back)->titleFinal, (*back)->title);
    EXPECT_EQ((*back)->notificationID, 9);
    EXPECT_EQ((*back)->timestamp, 1234);
    EXPECT_TRUE((*back)->isRead());
    EXPECT_EQ((*back)->rawValue("target_appid"), fnd::Value("77"));
}

TEST_F(PMSDKNotificationTest, PlaceholdersOfARecordAreReplacedOnlyWithARecord)
{
    PMSDKConfig::sharedInstance().setPromoserveAPIkey("KEY");
    const auto record = PMSDKNotification::notificationWithObject(fnd::Value::dictionary({{"id", 42}, {"type", 3}}));
    EXPECT_EQ(PMSDKNotification::replaceVariables("n=[NID]&t=[TYPE]&k=[SDKTOKEN]", record.get()), "n=42&t=3&k=KEY");
    EXPECT_EQ(PMSDKNotification::replaceVariables("n=[NID]", nullptr), "n=[NID]");
}

}  // namespace
