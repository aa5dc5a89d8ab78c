#include "network/NetworkReachability.h"

#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sched.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace net;

constexpr ReachabilityFlags kReachable = kReachabilityFlagsReachable;
constexpr ReachabilityFlags kLocal = kReachabilityFlagsIsLocalAddress;
constexpr ReachabilityFlags kWWAN = kReachabilityFlagsIsWWAN;

IPAddress ip(const std::string& text) { return *IPAddress::parse(text); }

RoutingTable::Interface loopback() { return {"lo", true, true, {{ip("127.0.0.1"), 8}, {ip("::1"), 128}}}; }

RoutingTable::Interface ethernet(const std::string& address, int prefix, bool up = true, std::string name = "eth0")
{
    return {std::move(name), up, false, {{ip(address), prefix}}};
}

RoutingTable::Route defaultRoute(std::string interfaceName, const std::string& any = "0.0.0.0")
{
    return {ip(any), 0, std::move(interfaceName)};
}

RoutingTable loopbackOnly() { return {{loopback()}, {}}; }
RoutingTable wired() { return {{loopback(), ethernet("192.0.2.10", 24)}, {defaultRoute("eth0")}}; }

ReachabilityTarget addressTarget(const std::string& text) { return ip(text); }

TEST(NetworkReachabilityTest, FlagsFollowTheInterfacesAndRoutes)
{
    struct Case {
        const char* table;
        RoutingTable routing;
        ReachabilityTarget target;
        ReachabilityFlags flags;
    };
    const Case cases[] = {
        {"loopback only", loopbackOnly(), addressTarget("0.0.0.0"), 0},
        {"loopback only", loopbackOnly(), addressTarget("127.0.0.1"), kReachable | kLocal},
        {"loopback only", loopbackOnly(), addressTarget("::1"), kReachable | kLocal},
        {"loopback only", loopbackOnly(), std::string("example.test"), 0},
        {"wired", wired(), addressTarget("0.0.0.0"), kReachable},
        {"wired", wired(), addressTarget("169.254.0.0"), kReachable},
        {"wired", wired(), addressTarget("192.0.2.20"), kReachable},
        {"wired", wired(), addressTarget("198.51.100.7"), kReachable},
        {"wired", wired(), std::string("example.test"), kReachable},
        {"wired", wired(), addressTarget("192.0.2.10"), kReachable | kLocal},
        {"no default route", {{loopback(), ethernet("192.0.2.10", 24)}, {}}, addressTarget("192.0.2.20"), kReachable},
        {"no default route", {{loopback(), ethernet("192.0.2.10", 24)}, {}}, addressTarget("198.51.100.7"), 0},
        {"no default route", {{loopback(), ethernet("192.0.2.10", 24)}, {}}, addressTarget("0.0.0.0"), 0},
        {"IPv6 default only",
         {{loopback(), ethernet("2001:db8::10", 64)}, {defaultRoute("eth0", "::")}},
         addressTarget("0.0.0.0"),
         kReachable},
        {"IPv6 default only",
         {{loopback(), ethernet("2001:db8::10", 64)}, {defaultRoute("eth0", "::")}},
         addressTarget("2001:db8:1::1"),
         kReachable},
        {"default via wwan0",
         {{loopback(), ethernet("198.51.100.2", 30, true, "wwan0")}, {defaultRoute("wwan0")}},
         addressTarget("0.0.0.0"),
         kReachable | kWWAN},
        {"eth0 down",
         {{loopback(), ethernet("192.0.2.10", 24, false)}, {defaultRoute("eth0")}},
         addressTarget("0.0.0.0"),
         0},
        {"eth0 down",
         {{loopback(), ethernet("192.0.2.10", 24, false)}, {defaultRoute("eth0")}},
         addressTarget("169.254.0.0"),
         0},
        {"eth0 down",
         {{loopback(), ethernet("192.0.2.10", 24, false)}, {defaultRoute("eth0")}},
         addressTarget("192.0.2.20"),
         0},
        {"default via the loopback", {{loopback()}, {defaultRoute("lo")}}, addressTarget("0.0.0.0"), 0},
        {"a more specific route wins",
         {{loopback(), ethernet("192.0.2.10", 24), ethernet("198.51.100.2", 30, true, "wwan0")},
          {defaultRoute("eth0"), {ip("203.0.113.0"), 24, "wwan0"}}},
         addressTarget("203.0.113.9"),
         kReachable | kWWAN},
    };
    auto provider = std::make_shared<FixedRoutingTable>();
    RoutingTableProvider::setCurrent(provider);
    for (const auto& c : cases) {
        provider->setTable(c.routing);
        auto target = std::holds_alternative<std::string>(c.target)
            ? NetworkReachability::createWithName(std::get<std::string>(c.target))
            : NetworkReachability::createWithAddress(std::get<IPAddress>(c.target));
        ASSERT_TRUE(target);
        ReachabilityFlags flags = 0xdead;
        ASSERT_TRUE(target->getFlags(flags)) << c.table;
        std::string name = std::holds_alternative<std::string>(c.target) ? std::get<std::string>(c.target)
                                                                         : std::get<IPAddress>(c.target).text();
        EXPECT_EQ(flags, c.flags) << c.table << ", target " << name;
    }

    provider->setTable(std::nullopt);
    ReachabilityFlags untouched = 0xdead;
    EXPECT_FALSE(NetworkReachability::createWithName("example.test")->getFlags(untouched))
        << "an unreadable table reads as no flags";
    EXPECT_EQ(untouched, 0xdeadu);
    RoutingTableProvider::setCurrent(nullptr);
}

TEST(NetworkReachabilityTest, TargetsAreMadeFromNamesAndSocketAddressesOnly)
{
    EXPECT_FALSE(NetworkReachability::createWithName(""));
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = htonl(0xC0000201);  // 192.0.2.1
    auto fromV4 = NetworkReachability::createWithAddress(reinterpret_cast<sockaddr*>(&v4), sizeof v4);
    ASSERT_TRUE(fromV4);
    EXPECT_EQ(std::get<IPAddress>(fromV4->target()).text(), "192.0.2.1");
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_addr.s6_addr[15] = 1;
    auto fromV6 = NetworkReachability::createWithAddress(reinterpret_cast<sockaddr*>(&v6), sizeof v6);
    ASSERT_TRUE(fromV6);
    EXPECT_EQ(std::get<IPAddress>(fromV6->target()).text(), "::1");
    EXPECT_FALSE(NetworkReachability::createWithAddress(reinterpret_cast<sockaddr*>(&v4), sizeof v4 - 4))
        << "a record too short for its family";
    sockaddr unix{};
    unix.sa_family = AF_UNIX;
    EXPECT_FALSE(NetworkReachability::createWithAddress(&unix, sizeof unix));
}

TEST(NetworkReachabilityTest, AChangeCallsBackEachScheduledTargetWhoseFlagsChangedOnItsLoopAndMode)
{
    auto provider = std::make_shared<FixedRoutingTable>(loopbackOnly());
    RoutingTableProvider::setCurrent(provider);
    auto internet = NetworkReachability::createWithAddress(ip("0.0.0.0"));
    auto host = NetworkReachability::createWithName("example.test");
    auto local = NetworkReachability::createWithAddress(ip("127.0.0.1"));  // flags never change
    auto unscheduled = NetworkReachability::createWithAddress(ip("0.0.0.0"));
    RoutingTableProvider::setCurrent(nullptr);

    struct Call {
        NetworkReachability* target;
        ReachabilityFlags flags;
        std::string mode;
        bool onMain;
    };
    std::vector<Call> calls;
    auto record = [&](NetworkReachability& target, ReachabilityFlags flags) {
        auto& loop = fnd::RunLoop::current();
        calls.push_back({&target, flags, loop.currentMode(), &loop == &fnd::RunLoop::main()});
    };
    for (auto* target : {internet.get(), host.get(), local.get(), unscheduled.get()})
        target->setCallback(record);

    auto& loop = fnd::RunLoop::main();
    const std::string privateMode = "ReachabilityTestMode";
    ASSERT_TRUE(internet->scheduleWithRunLoop(loop, fnd::kDefaultRunLoopMode));
    ASSERT_TRUE(host->scheduleWithRunLoop(loop, privateMode));
    ASSERT_TRUE(local->scheduleWithRunLoop(loop, fnd::kDefaultRunLoopMode));
    EXPECT_FALSE(internet->scheduleWithRunLoop(loop, fnd::kDefaultRunLoopMode)) << "already scheduled there";

    // Set from another thread, as the machine's table changes under the loop.
    std::thread([&] { provider->setTable(wired()); }).join();
    loop.runUntil([&] { return !calls.empty(); }, 5, fnd::kDefaultRunLoopMode);
    loop.runFor(0.05, fnd::kDefaultRunLoopMode);
    ASSERT_EQ(calls.size(), 1u) << "only the default-mode target whose flags changed";
    EXPECT_EQ(calls[0].target, internet.get());
    EXPECT_EQ(calls[0].flags, kReachable);
    EXPECT_EQ(calls[0].mode, fnd::kDefaultRunLoopMode);
    EXPECT_TRUE(calls[0].onMain);

    loop.runUntil([&] { return calls.size() == 2; }, 5, privateMode);
    ASSERT_EQ(calls.size(), 2u) << "the host target, in its own mode";
    EXPECT_EQ(calls[1].target, host.get());
    EXPECT_EQ(calls[1].flags, kReachable);
    EXPECT_EQ(calls[1].mode, privateMode);

    // A table that reads the same again calls nobody; after unscheduling,
    // a real change calls nobody either.
    provider->setTable(wired());
    loop.runFor(0.05, fnd::kDefaultRunLoopMode);
    loop.runFor(0.05, privateMode);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_TRUE(internet->unscheduleFromRunLoop(loop, fnd::kDefaultRunLoopMode));
    EXPECT_FALSE(internet->unscheduleFromRunLoop(loop, fnd::kDefaultRunLoopMode));
    provider->setTable(loopbackOnly());
    loop.runFor(0.05, fnd::kDefaultRunLoopMode);
    EXPECT_EQ(calls.size(), 2u);
    loop.runUntil([&] { return calls.size() == 3; }, 5, privateMode);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].target, host.get());
    EXPECT_EQ(calls[2].flags, 0u);

    // A target dropped while scheduled is simply gone.
    host.reset();
    provider->setTable(wired());
    loop.runFor(0.05, privateMode);
    EXPECT_EQ(calls.size(), 3u);
}

// Runs `body` in a child process inside a network namespace of its own; the
// child's stdout is the verdict: empty for success, otherwise what failed.
// Nothing when the namespace cannot be made here.
std::optional<std::string> inNetworkNamespace(const std::function<std::string()>& body)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return std::nullopt;
    pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        std::string verdict;
        uid_t uid = geteuid();
        gid_t gid = getegid();
        if (unshare(uid == 0 ? CLONE_NEWNET : CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            verdict = "SKIP cannot make a network namespace";
        } else {
            if (uid != 0) {
                auto write = [](const char* path, const std::string& text) {
                    if (FILE* f = fopen(path, "w")) {
                        fputs(text.c_str(), f);
                        fclose(f);
                    }
                };
                write("/proc/self/setgroups", "deny");
                write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
                write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
            }
            verdict = body();
        }
        [[maybe_unused]] auto written = ::write(pipeFds[1], verdict.data(), verdict.size());
        _exit(0);
    }
    close(pipeFds[1]);
    std::string verdict;
    char buffer[512];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        verdict.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (verdict.starts_with("SKIP"))
        return std::nullopt;
    return verdict;
}

TEST(NetworkReachabilityTest, TheMachinesOwnTableAndItsChanges)
{
    auto verdict = inNetworkNamespace([]() -> std::string {
        RoutingTableProvider::setCurrent(RoutingTableProvider::system());
        auto internet = NetworkReachability::createWithAddress(ip("0.0.0.0"));
        ReachabilityFlags flags = 0xdead;
        if (!internet->getFlags(flags))
            return "the machine's table could not be read";
        if (flags != 0)
            return "a fresh namespace reads " + std::to_string(flags);
        std::optional<ReachabilityFlags> calledBack;
        internet->setCallback([&](NetworkReachability&, ReachabilityFlags f) { calledBack = f; });
        auto& loop = fnd::RunLoop::current();
        if (!internet->scheduleWithRunLoop(loop, fnd::kDefaultRunLoopMode))
            return "cannot watch the machine's routes";
        // A dummy interface where the kernel has the module, else one end of
        // a veth pair (its peer up too, so that it runs).
        bool made = std::system("ip link add kv0 type dummy 2>/dev/null") == 0 ||
            std::system("ip link add kv0 type veth peer name kv1 && ip link set kv1 up") == 0;
        if (!made)
            return "SKIP neither a dummy nor a veth interface can be made";
        if (std::system("ip addr add 192.0.2.2/24 dev kv0 && ip link set kv0 up && "
                        "ip route add default via 192.0.2.1") != 0)
            return "ip could not set up the interface";
        loop.runUntil([&] { return calledBack == kReachabilityFlagsReachable; }, 10);
        if (!calledBack)
            return "no callback after the default route came";
        if (*calledBack != kReachabilityFlagsReachable)
            return "the callback's flags are " + std::to_string(*calledBack);
        internet->getFlags(flags);
        return flags == kReachabilityFlagsReachable ? "" : "flags read " + std::to_string(flags);
    });
    if (!verdict)
        GTEST_SKIP() << "no network namespace can be made here (unshare -n), or no interface in it";
    EXPECT_EQ(*verdict, "");
}

}  // namespace
