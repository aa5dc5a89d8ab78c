#include "network/Reachability.h"

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <thread>

namespace {

using namespace net;

IPAddress ipAddress(const std::string& text) { return *IPAddress::parse(text); }

// A machine with a wired interface and a default route through it, or with
// its loopback alone.
RoutingTable wiredMachine()
{
    return {{{"lo", true, true, {{ipAddress("127.0.0.1"), 8}}}, {"eth0", true, false, {{ipAddress("192.0.2.10"), 24}}}},
            {{ipAddress("0.0.0.0"), 0, "eth0"}}};
}
RoutingTable loopbackOnlyMachine() { return {{{"lo", true, true, {{ipAddress("127.0.0.1"), 8}}}}, {}}; }

// Every object of a test reads the table the test sets.
class ReachabilityTest : public testing::Test {
protected:
    void SetUp() override { RoutingTableProvider::setCurrent(table_); }
    void TearDown() override { RoutingTableProvider::setCurrent(nullptr); }

    std::shared_ptr<FixedRoutingTable> table_ = std::make_shared<FixedRoutingTable>(wiredMachine());
};

sockaddr_in address(const char* text)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, text, &a.sin_addr);
    return a;
}

TEST_F(ReachabilityTest, StatusFromFlags)
{
    constexpr ReachabilityFlags reachable = kReachabilityFlagsReachable;
    constexpr ReachabilityFlags required = kReachabilityFlagsConnectionRequired;
    constexpr ReachabilityFlags transient = kReachabilityFlagsTransientConnection;
    constexpr ReachabilityFlags wwan = kReachabilityFlagsIsWWAN;
    constexpr ReachabilityFlags direct = kReachabilityFlagsIsDirect;
    constexpr ReachabilityFlags local = kReachabilityFlagsIsLocalAddress;
    auto internet = Reachability::reachabilityForInternetConnection();
    auto wifi = Reachability::reachabilityForLocalWiFi();
    ASSERT_TRUE(internet && wifi);
    struct Case {
        std::shared_ptr<Reachability> target;
        ReachabilityFlags flags;
        NetworkStatus status;
    };
    const Case cases[] = {
        {internet, reachable | required | transient, NotReachable},
        {internet, reachable | transient, ReachableViaWiFi},
        {internet, reachable | wwan, ReachableViaWWAN},
        {internet, reachable, ReachableViaWiFi},
        {internet, reachable | local | direct, ReachableViaWiFi},
        {internet, reachable | required, ReachableViaWiFi},
        {internet, reachable | kReachabilityFlagsInterventionRequired, NotReachable},
        {internet, 0, NotReachable},
        {internet, wwan | transient, NotReachable},
        {wifi, reachable | direct, ReachableViaWiFi},
        {wifi, reachable, NotReachable},
        {wifi, reachable | wwan, NotReachable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.target->networkStatusForFlags(c.flags), c.status) << c.target->key() << " flags " << c.flags;
}

TEST_F(ReachabilityTest, KeysNameTheTargets)
{
    EXPECT_EQ(Reachability::makeAddressKey(address("192.168.1.10").sin_addr.s_addr), "192.168.1.10");
    auto byAddress = Reachability::reachabilityWithAddress(address("192.168.1.10"));
    ASSERT_TRUE(byAddress);
    EXPECT_EQ(byAddress->key(), "192.168.1.10");
    EXPECT_EQ(Reachability::reachabilityForInternetConnection()->key(), "InternetConnection");
    EXPECT_EQ(Reachability::reachabilityForLocalWiFi()->key(), "LocalWiFiConnection");
    auto host = Reachability::reachabilityWithHostName("example.test");
    ASSERT_TRUE(host);
    EXPECT_EQ(host->key(), "example.test");
    EXPECT_TRUE(host->isEqual(*Reachability::reachabilityWithHostName("example.test")));
    EXPECT_FALSE(host->isEqual(*byAddress));
    EXPECT_FALSE(Reachability::reachabilityWithHostName(""));
    EXPECT_FALSE(Reachability::accessInstanceVariablesDirectly());
}

TEST_F(ReachabilityTest, QueriesReadTheCurrentFlagsAndAnswerNoWhenTheyCannotBeRead)
{
    auto internet = Reachability::reachabilityForInternetConnection();
    EXPECT_EQ(internet->reachabilityFlags(), kReachabilityFlagsReachable);
    EXPECT_EQ(internet->currentReachabilityStatus(), ReachableViaWiFi);
    EXPECT_TRUE(internet->isReachable());
    EXPECT_TRUE(internet->isReachableViaWiFi());
    EXPECT_FALSE(internet->isReachableViaWWAN());
    EXPECT_FALSE(internet->isConnectionRequired());
    EXPECT_FALSE(internet->connectionRequired());
    EXPECT_FALSE(internet->isConnectionOnDemand());
    EXPECT_FALSE(internet->isInterventionRequired());
    // Nothing ever sets is-direct here.
    EXPECT_EQ(Reachability::reachabilityForLocalWiFi()->currentReachabilityStatus(), NotReachable);

    table_->setTable(std::nullopt);
    EXPECT_EQ(internet->reachabilityFlags(), 0u);
    EXPECT_EQ(internet->currentReachabilityStatus(), NotReachable);
    EXPECT_FALSE(internet->isReachable());
}

TEST_F(ReachabilityTest, TheNotifierPostsEachChangeOnceOnTheMainThread)
{
    auto internet = Reachability::reachabilityForInternetConnection();
    std::vector<const void*> objects;
    bool onMainThread = true;
    fnd::ObservationToken observation = fnd::NotificationCenter::defaultCenter().observe(
        kReachabilityChangedNotification, nullptr, [&](const fnd::Notification& n) {
            objects.push_back(n.object());
            onMainThread = onMainThread && fnd::RunLoop::main().isCurrent();
        });
    fnd::RunLoop& loop = fnd::RunLoop::main();
    ASSERT_TRUE(internet->startNotifier());

    table_->setTable(loopbackOnlyMachine());
    ASSERT_TRUE(loop.runUntil([&] { return !objects.empty(); }, 10));
    loop.runFor(0.2);
    EXPECT_EQ(objects, std::vector<const void*>{internet.get()});
    EXPECT_TRUE(onMainThread);
    EXPECT_FALSE(internet->isReachable());

    internet->stopNotifier();
    table_->setTable(wiredMachine());
    loop.runFor(0.2);
    EXPECT_EQ(objects.size(), 1u);

    // Gone while its notifier runs: nothing is posted, nothing breaks.
    ASSERT_TRUE(internet->startNotifier());
    internet.reset();
    table_->setTable(loopbackOnlyMachine());
    loop.runFor(0.2);
    EXPECT_EQ(objects.size(), 1u);
}

}  // namespace
