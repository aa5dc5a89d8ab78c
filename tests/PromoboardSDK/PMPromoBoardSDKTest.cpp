#include "PromoboardSDK/PMPromoBoardSDK.h"

#include "support/ScreenTest.h"

#include "uikit/AlertView.h"

#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

class PMPromoBoardSDKTest : public testing_support::ScreenTest {
protected:
    void SetUp() override { PMPromoBoardSDK::resetForTesting(); }
    void TearDown() override { ui::AlertView::dismissAllWithoutCallbacks(); }
};

fnd::Value bytes(size_t count)
{
    fnd::Data data(count);
    for (size_t i = 0; i < count; ++i)
        data[i] = uint8_t(0xA0 + i);
    return fnd::Value(data);
}

TEST_F(PMPromoBoardSDKTest, AnEmptyKeyIsRefusedAndANewKeyClearsWhatWasKept)
{
    EXPECT_FALSE(PMPromoBoardSDK::connectWithAPIKey(""));
    EXPECT_FALSE(fnd::UserDefaults::standard().objectForKey(PMPromoBoardSDK::kLastSDKTokenKey).isString());

    ASSERT_TRUE(PMPromoBoardSDK::connectWithAPIKey("0123456789ABCDEF0123456789ABCDEF"));
    PMPromoBoardSDK::registerPushToken(bytes(32));
    PMPromoBoardSDK::setNumberOfPendingNotificationsForTesting(3);
    ASSERT_TRUE(PMPromoBoardSDK::connectWithAPIKey("0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_FALSE(PMPromoBoardSDK::pushToken().empty());
    EXPECT_EQ(PMPromoBoardSDK::numberOfPendingNotifications(), 3);

    ASSERT_TRUE(PMPromoBoardSDK::connectWithAPIKey("FEDCBA9876543210FEDCBA9876543210"));
    EXPECT_TRUE(PMPromoBoardSDK::pushToken().empty());
    EXPECT_EQ(PMPromoBoardSDK::numberOfPendingNotifications(), 0);
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey(PMPromoBoardSDK::kLastSDKTokenKey),
              "FEDCBA9876543210FEDCBA9876543210");
}

TEST_F(PMPromoBoardSDKTest, TheBadgeFlags)
{
    PMPromoBoardSDK::handleBadgeCountLocallyAndRemotely(true);
    EXPECT_TRUE(PMPromoBoardSDK::handlesBadgeCountLocally());
    EXPECT_TRUE(PMPromoBoardSDK::handlesBadgeCountRemotely());
    PMPromoBoardSDK::handleBadgeCountLocally(true);
    EXPECT_TRUE(PMPromoBoardSDK::handlesBadgeCountLocally());
    EXPECT_FALSE(PMPromoBoardSDK::handlesBadgeCountRemotely());
}

TEST_F(PMPromoBoardSDKTest, OnlyDataOfAtLeast32BytesIsATokenAndOnlyItsFirst32Count)
{
    struct Case {
        fnd::Value token;
        std::string kept;
    } cases[] = {
        {bytes(40), "a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf"},
        {bytes(32), "a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf"},
        {bytes(20), ""},
        {fnd::Value("a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf"), ""},
        {fnd::Value(), ""},
    };
    for (const Case& c : cases) {
        PMPromoBoardSDK::resetForTesting();
        PMPromoBoardSDK::registerPushToken(c.token);
        EXPECT_EQ(PMPromoBoardSDK::pushToken(), c.kept);
    }
}

TEST_F(PMPromoBoardSDKTest, NothingIsPendingAndThePanelAsksToConnect)
{
    show(std::make_shared<ui::ViewController>());
    EXPECT_EQ(PMPromoBoardSDK::numberOfPendingNotifications(), 0);
    PMPromoBoardSDK::presentNotifications();
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->title(), "Error");
    EXPECT_EQ(driver.visibleAlert()->message(), "Please connect to the internet.");
    EXPECT_EQ(driver.visibleAlert()->buttonTitleAtIndex(0), "Close");
}

}  // namespace
