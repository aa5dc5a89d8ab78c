#pragma once

#include "PromoServiceTestSupport.h"
#include "PromoTestSupport.h"

#include "PromoboardSDK/client/PMPBEventTracker.h"
#include "PromoboardSDK/client/PMPromoBoardNotificationTableDelegate.h"
#include "PromoboardSDK/client/PMPromoBoardSDK.h"
#include "PromoboardSDK/client/PMStoreFiles.h"
#include "PromoboardSDK/service/PMSDKCache.h"
#include "PromoboardSDK/service/PMSDKConfig.h"
#include "PromoboardSDK/service/PMStringUtils.h"
#include "PromoboardSDK/service/PMTranslator.h"

#include "foundation/DispatchQueue.h"
#include "foundation/Value.h"

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace promo_test {

constexpr const char* kNotificationsPath = "/ws/sdk/generic/v1/notifications.php";
constexpr const char* kEventsPath = "/ws/sdk/generic/v1/setevents.php";
constexpr const char* kPushPath = "/ws/sdk/generic/v1/push_registration.php";
constexpr const char* kBadgePath = "/ws/sdk/generic/v1/badge_management.php";
constexpr const char* kAPIKey = "0123456789ABCDEF0123456789ABCDEF";

// The text the client shows for `key` in its current language.
inline std::string translated(std::string_view key)
{
    return PMTranslator::sharedInstance().localizedStringForKey(key);
}

// The promotion client's store, events and facade fresh for each case, with
// the fake service connected and an empty file cache.
class PromoClientTest : public PromoServiceTest {
protected:
    void SetUp() override
    {
        PromoServiceTest::SetUp();
        testing_support::writeSettingsFile(service->settings());
        PMSDKConfig::sharedInstance().resetForTesting();
        PMSDKConfig::sharedInstance().setPromoserveAPIkey(kAPIKey);
        store()->resetForTesting();
        PMPBEventTracker::sharedInstance()->resetForTesting();
        PMPromoBoardSDK::sharedInstance()->resetForTesting();
    }
    void TearDown() override
    {
        drainGlobalQueue();
        // An initialisation still running would mark the next case's client
        // initialised after its reset, having sent nothing to its service.
        if (service)  // none when the case's set-up could not start it
            service->releaseHeldAnswers();
        EXPECT_TRUE(runUntil([] { return !PMPromoBoardSDK::sharedInstance()->isInitializing(); }));
        // A case's requests end with it: one still running when the process
        // exits would answer into statics already destroyed.
        PMSDKWebService::sharedInstance().endRequests();
        drainGlobalQueue();
        PMPromoBoardSDK::sharedInstance()->resetForTesting();
        store()->resetForTesting();
        PMPBEventTracker::sharedInstance()->resetForTesting();
        PromoServiceTest::TearDown();
    }
    static std::shared_ptr<PMPromoBoardNotificationTableDelegate> store()
    {
        return PMPromoBoardNotificationTableDelegate::sharedInstance();
    }
    // Lets work queued on the global queue finish, turning the main loop
    // meanwhile (it may post to the main thread and wait).
    static void drainGlobalQueue()
    {
        std::atomic<bool> done{false};
        fnd::DispatchQueue::global()->async([&] { done = true; });
        runUntil([&] { return done.load(); });
    }
    // Answers the notification service with this object (compact JSON).
    void answerNotifications(const fnd::Value& answer) const
    {
        service->script(kNotificationsPath, 200, PMStringUtils::getJSONstringFromObject(answer));
    }
    // Loads (on a worker, as the client does) and waits until the load has ended.
    void loadAndWait(bool force = true, bool autoRefresh = false) const
    {
        std::atomic<bool> done{false};
        fnd::DispatchQueue::global()->async([&] {
            PMPromoBoardNotificationTableDelegate::loadNotificationsWithForceRefresh(force, autoRefresh);
            done = true;
        });
        ASSERT_TRUE(runUntil([&] { return done.load(); }));
        // Every way out of a load, the answer's included, ends refreshing.
        ASSERT_TRUE(runUntil([] { return !store()->isRefreshing(); }));
    }
    static std::vector<int> liveIDs()
    {
        std::vector<int> ids;
        for (const auto& entry : store()->notifications())
            ids.push_back(entry->notificationID);
        return ids;
    }
    static fnd::Value notification(int id, int type = 1, int64_t release = 1000)
    {
        return fnd::Value::dictionary({{"id", id}, {"type", type}, {"release_date", release}, {"title", "T"}});
    }
};

}  // namespace promo_test
