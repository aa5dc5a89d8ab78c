#include "RLHTTPTestSupport.h"

#include "webclient/RLSiteReachability.h"

#include "network/RoutingTableProvider.h"
#include "support/SettingsFile.h"

#include <gtest/gtest.h>

namespace {
// The support's names are opened in this file's own namespace, not for the
// files compiled after it in a batch, which have a support of their own.
namespace site_reachability_test {

using namespace rlhttp_test;

net::IPAddress address(const std::string& text) { return *net::IPAddress::parse(text); }

net::RoutingTable::Interface loopbackInterface() { return {"lo", true, true, {{address("127.0.0.1"), 8}}}; }

// Loopback plus one up interface with the default route through it.
net::RoutingTable tableThrough(const std::string& interfaceName)
{
    return {{loopbackInterface(), {interfaceName, true, false, {{address("192.0.2.10"), 24}}}},
            {{address("0.0.0.0"), 0, interfaceName}}};
}

net::RoutingTable loopbackOnlyTable() { return {{loopbackInterface()}, {}}; }

class RecordingReachabilityDelegate final : public RLSiteReachabilityDelegate {
public:
    void reachabilitySiteIsAvailableOverConnectionType(RLSiteReachability&, const std::optional<fnd::URL>&,
                                                       std::string_view type) override
    {
        told.emplace_back(type);
    }
    void reachabilitySiteIsNotAvailable(RLSiteReachability&, const std::optional<fnd::URL>&) override
    {
        told.emplace_back(RLSiteReachabilityNotReachable);
    }
    std::vector<std::string> told;
};

class RLSiteReachabilityTest : public testing::Test {
protected:
    void SetUp() override
    {
        net::RoutingTableProvider::setCurrent(table);
        checker->setDelegate(delegate);
    }
    void TearDown() override
    {
        checker->stopChecking();
        net::RoutingTableProvider::setCurrent(nullptr);
    }
    // Changes the table and waits until the site has been asked once more.
    void changeTableAndAwaitProbe(std::optional<net::RoutingTable> next, const PathResponder& site)
    {
        const size_t before = site.requests().size();
        table->setTable(std::move(next));
        ASSERT_TRUE(runUntil([&] { return site.requests().size() > before; }));
    }
    // Turns the loop a little so that an answer on its way arrives.
    static void letAnswersArrive()
    {
        fnd::RunLoop::current().runUntil([] { return false; }, 0.3);
    }

    std::shared_ptr<net::FixedRoutingTable> table = std::make_shared<net::FixedRoutingTable>(tableThrough("eth0"));
    std::shared_ptr<RLSiteReachability> checker = std::make_shared<RLSiteReachability>();
    std::shared_ptr<RecordingReachabilityDelegate> delegate = std::make_shared<RecordingReachabilityDelegate>();
};

const std::string kWiFi(RLSiteReachabilityConnectionTypeWiFi);
const std::string kWWAN(RLSiteReachabilityConnectionTypeWWAN);
const std::string kNotReachable(RLSiteReachabilityNotReachable);

TEST_F(RLSiteReachabilityTest, AnsweringSiteIsAvailableOverTheNetworksKindOnce)
{
    auto site = PathResponder::start();
    checker->setSiteURL(site->url("/status/500"));
    EXPECT_EQ(checker->timeoutInterval(), 15.0);
    checker->startChecking();
    EXPECT_TRUE(checker->isChecking());
    ASSERT_TRUE(runUntil([&] { return delegate->told.size() == 1; }));
    EXPECT_EQ(delegate->told, std::vector<std::string>{kWiFi});
    EXPECT_EQ(site->requests(), std::vector<std::string>{"HEAD /status/500 HTTP/1.1"});

    // Flags that could not be read and then read the same again: probed
    // again, answered again, and nothing new to tell.
    table->setTable(std::nullopt);
    settle();
    changeTableAndAwaitProbe(tableThrough("eth0"), *site);
    letAnswersArrive();
    EXPECT_EQ(delegate->told, std::vector<std::string>{kWiFi});

    changeTableAndAwaitProbe(tableThrough("wwan0"), *site);
    ASSERT_TRUE(runUntil([&] { return delegate->told.size() == 2; }));
    EXPECT_EQ(delegate->told, (std::vector<std::string>{kWiFi, kWWAN}));

    // A site that stops answering is not available, told once however
    // often the probe fails.
    site->responder->process->stop();
    table->setTable(tableThrough("eth0"));
    ASSERT_TRUE(runUntil([&] { return delegate->told.size() == 3; }));
    table->setTable(tableThrough("wwan0"));
    letAnswersArrive();
    table->setTable(tableThrough("eth0"));
    letAnswersArrive();
    EXPECT_EQ(delegate->told, (std::vector<std::string>{kWiFi, kWWAN, kNotReachable}));

    table->setTable(loopbackOnlyTable());
    letAnswersArrive();
    EXPECT_EQ(delegate->told.size(), 3u);
    checker->stopChecking();
    EXPECT_FALSE(checker->isChecking());
}

TEST_F(RLSiteReachabilityTest, UnreadableFlagsAreNotAvailableWhenTheWaitEnds)
{
    ManualClockScope clock;
    table->setTable(std::nullopt);
    checker->startChecking();
    clock.advanceSeconds(10);
    // A second start stops the first check: its wait ends 15 s after it.
    checker->startChecking();
    clock.advanceSeconds(14);
    EXPECT_TRUE(delegate->told.empty());
    clock.advanceSeconds(1);
    EXPECT_EQ(delegate->told, std::vector<std::string>{kNotReachable});
    clock.advanceSeconds(30);
    EXPECT_EQ(delegate->told.size(), 1u);
}

TEST_F(RLSiteReachabilityTest, WithoutASiteTheNetworkAloneIsTold)
{
    checker->setSiteURL(std::nullopt);
    checker->startChecking();
    settle();
    EXPECT_EQ(delegate->told, std::vector<std::string>{kWiFi});
    table->setTable(std::nullopt);
    settle();
    table->setTable(tableThrough("eth1"));
    settle();
    table->setTable(tableThrough("wwan0"));
    settle();
    table->setTable(loopbackOnlyTable());
    settle();
    table->setTable(tableThrough("eth0"));
    settle();
    EXPECT_EQ(delegate->told, (std::vector<std::string>{kWiFi, kWWAN, kNotReachable, kWiFi}));
}

TEST_F(RLSiteReachabilityTest, ConnectivityNeedsReadableReachableFlags)
{
    const std::pair<std::optional<net::RoutingTable>, bool> cases[] = {
        {tableThrough("eth0"), true},
        {tableThrough("wwan0"), true},
        {loopbackOnlyTable(), false},
        {std::nullopt, false},
    };
    for (const auto& [routing, expected] : cases) {
        table->setTable(routing);
        EXPECT_EQ(checker->networkConnectivityExists(), expected);
    }
}

TEST(RLSiteReachabilitySettingsTest, TheSiteComesFromTheSettingsFile)
{
    testing_support::writeSettingsFile("");
    EXPECT_EQ(RLSiteReachability().siteURL(), fnd::URL::parse(RLSiteReachability::kDefaultSiteURL));
    testing_support::writeSettingsFile("site_reachability_url = http://127.0.0.1:9/probe\n");
    EXPECT_EQ(RLSiteReachability().siteURL(), fnd::URL::parse("http://127.0.0.1:9/probe"));
    testing_support::writeSettingsFile("");
}

}  // namespace site_reachability_test
}  // namespace
