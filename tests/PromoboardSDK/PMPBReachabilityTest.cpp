#include "PromoboardSDK/service/PMPBReachability.h"
#include "PromoboardSDK/service/PMSDKWebService.h"

#include "PromoServiceTestSupport.h"

#include "support/LogCapture.h"

#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>

using promo_test::runUntil;

namespace {

TEST(PMPBReachabilityFlagsTest, StatusesFollowTheFlags)
{
    struct Case {
        net::ReachabilityFlags flags;
        PMPBReachability::NetworkStatus status;
    };
    const Case cases[] = {
        {0, PMPBReachability::NotReachable},
        {net::kReachabilityFlagsConnectionRequired, PMPBReachability::NotReachable},
        {net::kReachabilityFlagsReachable, PMPBReachability::ReachableViaWiFi},
        {net::kReachabilityFlagsReachable | net::kReachabilityFlagsConnectionRequired, PMPBReachability::NotReachable},
        {net::kReachabilityFlagsReachable | net::kReachabilityFlagsConnectionRequired |
             net::kReachabilityFlagsConnectionOnDemand,
         PMPBReachability::ReachableViaWiFi},
        {net::kReachabilityFlagsReachable | net::kReachabilityFlagsConnectionRequired |
             net::kReachabilityFlagsConnectionOnTraffic,
         PMPBReachability::ReachableViaWiFi},
        {net::kReachabilityFlagsReachable | net::kReachabilityFlagsConnectionRequired |
             net::kReachabilityFlagsConnectionOnTraffic | net::kReachabilityFlagsInterventionRequired,
         PMPBReachability::NotReachable},
        {net::kReachabilityFlagsReachable | net::kReachabilityFlagsIsWWAN, PMPBReachability::ReachableViaWWAN},
        {net::kReachabilityFlagsIsWWAN, PMPBReachability::NotReachable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PMPBReachability::networkStatusForFlags(c.flags), c.status) << c.flags;
    EXPECT_EQ(PMPBReachability::localWiFiStatusForFlags(net::kReachabilityFlagsReachable),
              PMPBReachability::NotReachable);
    EXPECT_EQ(
        PMPBReachability::localWiFiStatusForFlags(net::kReachabilityFlagsReachable | net::kReachabilityFlagsIsDirect),
        PMPBReachability::ReachableViaWiFi);
}

class PMPBReachabilityTest : public promo_test::PromoServiceTest {
protected:
    void SetUp() override
    {
        promo_test::PromoServiceTest::SetUp();
        relayed = fnd::NotificationCenter::defaultCenter().observe(
            PMSDKWebService::kReachabilityChangedNotification, nullptr, [this](const fnd::Notification&) { ++relays; });
    }
    std::atomic<int> relays = 0;
    fnd::ObservationToken relayed;
};

TEST_F(PMPBReachabilityTest, TheFirstReadingSetsConnectedWithoutAChange)
{
    // The fixture waited for it: the table was online from the start and
    // never changed.
    EXPECT_TRUE(PMSDKWebService::isConnected());
    EXPECT_EQ(layer().hostReach()->currentReachabilityStatus(), PMPBReachability::ReachableViaWiFi);
    EXPECT_FALSE(layer().hostReach()->connectionRequired());
}

TEST_F(PMPBReachabilityTest, ATableChangeSetsConnectedAndIsRelayed)
{
    table->setTable(promo_test::offlineTable());
    ASSERT_TRUE(runUntil([&] { return !PMSDKWebService::isConnected() && relays >= 1; }));
    table->setTable(promo_test::onlineTable());
    ASSERT_TRUE(runUntil([&] { return PMSDKWebService::isConnected() && relays >= 2; }));
}

TEST_F(PMPBReachabilityTest, AnotherWrappersChangeIsRelayedButLeavesConnected)
{
    // The link-local probe never reads as reachable here (no direct link).
    auto other = PMPBReachability::reachabilityForLocalWiFi();
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->localWiFiRef());
    EXPECT_EQ(other->currentReachabilityStatus(), PMPBReachability::NotReachable);
    fnd::NotificationCenter::defaultCenter().post(
        std::string(PMPBReachability::kNetworkReachabilityChangedNotification), other.get());
    ASSERT_TRUE(runUntil([&] { return relays >= 1; }));
    EXPECT_TRUE(PMSDKWebService::isConnected());
}

// The readings are the client's own business: none of them, the first or a
// change, is news for the log.
TEST_F(PMPBReachabilityTest, AStartedWrapperReportsItsFirstReadingAndLaterChangesToNoLog)
{
    testing_support::LogCapture log;
    auto probe = PMPBReachability::reachabilityWithHostName("promotion.test");
    ASSERT_TRUE(probe);
    std::atomic<int> posts = 0;
    auto token =
        fnd::NotificationCenter::defaultCenter().observe(PMPBReachability::kNetworkReachabilityChangedNotification,
                                                         probe.get(), [&](const fnd::Notification&) { ++posts; });
    ASSERT_TRUE(probe->startNotifier());
    ASSERT_TRUE(runUntil([&] { return posts == 1; }));
    EXPECT_EQ(probe->currentReachabilityStatus(), PMPBReachability::ReachableViaWiFi);
    table->setTable(promo_test::offlineTable());
    ASSERT_TRUE(runUntil([&] { return posts == 2; }));
    EXPECT_EQ(probe->currentReachabilityStatus(), PMPBReachability::NotReachable);
    probe->stopNotifier();
    table->setTable(promo_test::onlineTable());
    runUntil([] { return false; }, 0.3);
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(PMPBReachability::reachabilityWithHostName(""), nullptr);
    EXPECT_FALSE(log.contains("Reachability")) << log.text();
}

}  // namespace
