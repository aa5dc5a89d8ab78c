#include "PromoWebViewTestSupport.h"

#include "PromoboardSDK/client/PMStoreFiles.h"
#include "PromoboardSDK/panel/PMSDKAlertViewPrompt.h"

#include <gtest/gtest.h>

using promo_test::runUntil;

namespace {

class PMSDKPromptsTest : public promo_test::PromoWebViewTest {
protected:
    std::shared_ptr<PMSDKAlertViewPrompt> showPrompt(int action, const std::optional<std::string>& address,
                                                     const std::optional<fnd::Value>& dictionary = {})
    {
        auto note = std::make_shared<PMSDKNotification>();
        note->notificationID = 77;
        auto prompt =
            PMSDKAlertViewPrompt::initWithTitle("Leave?", "Text", action, "No", "Yes", note, address, dictionary);
        prompt->setNotificationID(77);
        prompt->show();
        EXPECT_TRUE(runUntil([&] { return driver.visibleAlert() != nullptr; }));
        return prompt;
    }
    static std::vector<int> recordedCodes()
    {
        std::vector<int> codes;
        for (const auto& record : pm_store::readArray(PMPBEventTracker::kSessionDataFile).value_or(fnd::Value::Array{}))
            codes.push_back(record["e"].intValue());
        return codes;
    }
};

TEST_F(PMSDKPromptsTest, DecliningRecordsTheActionsEvent)
{
    for (const auto& [action, code] : std::vector<std::pair<int, int>>{{1, 11}, {2, 12}}) {
        SCOPED_TRACE(action);
        PMSDKCache::deleteFileFromCacheWithName(PMPBEventTracker::kSessionDataFile);
        auto prompt = showPrompt(action, url("redirect/1"));
        ASSERT_TRUE(driver.pressAlertButton("No"));
        EXPECT_TRUE(runUntil([&] { return !recordedCodes().empty(); }));
        EXPECT_EQ(recordedCodes(), std::vector<int>{code});
        EXPECT_TRUE(opened.empty());
    }
}

TEST_F(PMSDKPromptsTest, AcceptedBrowserPromptPostsItsDictionary)
{
    fnd::Value heard;
    const void* sender = nullptr;
    auto observation = fnd::NotificationCenter::defaultCenter().observe(PMSDKAlertViewPrompt::kOpenURLNotification,
                                                                        nullptr, [&](const fnd::Notification& n) {
                                                                            heard = n.userInfo();
                                                                            sender = n.object();
                                                                        });
    const fnd::Value dictionary = fnd::Value::Dictionary{{"url", fnd::Value("http://example.test/")}};
    auto prompt = showPrompt(2, std::nullopt, dictionary);
    ASSERT_TRUE(driver.pressAlertButton("Yes"));
    EXPECT_EQ(heard, dictionary);
    EXPECT_EQ(sender, prompt.get());
}

TEST_F(PMSDKPromptsTest, AcceptedStorePromptFollowsTheAddressWithItsVariablesReplaced)
{
    auto prompt = showPrompt(1, url("redirect/1?n=[NID]"));
    ASSERT_TRUE(driver.pressAlertButton("Yes"));
    EXPECT_EQ(prompt->url(), url("redirect/1?n=77"));
    ASSERT_TRUE(runUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string>{url("redirect/0")});
}

TEST_F(PMSDKPromptsTest, ReferralOpensTheLastRedirectingAddressAndNothingWhenTheChainFails)
{
    auto opener = PMSDKiTunesOpener::sharedInstance();
    opener->openReferralURL(*fnd::URL::parse(url("redirect/1")));
    ASSERT_TRUE(runUntil([&] { return !opener->isFollowing(); }));
    EXPECT_EQ(opened, std::vector<std::string>{url("redirect/0")});

    opened.clear();
    service->script("/page/200", 200, "", "reset");
    opener->openReferralURL(*fnd::URL::parse(url("redirect/1")));
    ASSERT_TRUE(runUntil([&] { return !opener->isFollowing(); }, 30));
    EXPECT_TRUE(opened.empty());
}

TEST_F(PMSDKPromptsTest, StoreDeepLinksUseTheStoreHost)
{
    auto opener = PMSDKiTunesOpener::sharedInstance();
    opener->openInfoPageForAppId("42");
    opener->openReviewPageForAppId("42");
    EXPECT_EQ(opened,
              (std::vector<std::string>{"itms-apps://store.test/WebObjects/MZStore.woa/wa/viewSoftware?mt=8&id=42",
                                        "itms-apps://store.test/WebObjects/MZStore.woa/wa/"
                                        "viewContentsUserReviews?type=Purple+Software&id=42"}));
    testing_support::writeSettingsFile(service->settings());
    opened.clear();
    opener->openReviewPageForAppId("42");
    EXPECT_TRUE(opened.empty());
}

}  // namespace
