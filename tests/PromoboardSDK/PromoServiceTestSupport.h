#pragma once

#include "PromoboardSDK/service/PMSDKCache.h"
#include "PromoboardSDK/service/PMSDKWebService.h"

#include "support/loopback/PromotionFakeService.h"

#include "network/IPAddress.h"
#include "network/RoutingTableProvider.h"

#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace promo_test {

// Turns the calling thread's loop until `condition` holds (generous limit).
inline bool runUntil(const std::function<bool()>& condition, double seconds = 15)
{
    return fnd::RunLoop::current().runUntil(condition, seconds);
}

// Turns the loop until no request is in flight or being answered. The
// count drops just after the last caller heard its answer, so a test that
// has its answer waits for this rather than reading the count at once.
inline bool lookupEmpties()
{
    return runUntil([] { return PMSDKWebService::sharedInstance().lookupCount() == 0; });
}

// Sets a cache file's modification date `seconds` into the past.
inline void ageCacheFile(const std::string& hash, double seconds)
{
    const timespec then{time(nullptr) - static_cast<time_t>(seconds), 0};
    const timespec times[2] = {then, then};
    ASSERT_EQ(utimensat(AT_FDCWD, PMSDKCache::pathForHash(hash).c_str(), times, 0), 0);
}

// One answer as a responder heard it.
struct Answer {
    fnd::Value result;
    std::optional<fnd::Error> error;
    bool onMainThread = false;
};

// Records every answer, from whatever thread it comes.
class RecordingResponder final : public PMWSResponder {
public:
    void PMWSresponse(const fnd::Value& result, const std::optional<fnd::Error>& error) override
    {
        std::lock_guard lock(mutex_);
        answers_.push_back({result, error, fnd::Thread::isMainThread()});
    }
    std::vector<Answer> answers() const
    {
        std::lock_guard lock(mutex_);
        return answers_;
    }
    size_t count() const
    {
        std::lock_guard lock(mutex_);
        return answers_.size();
    }
    // Waits for the first answer and returns it.
    Answer awaitAnswer() const
    {
        EXPECT_TRUE(runUntil([this] { return count() > 0; })) << "no answer";
        auto all = answers();
        return all.empty() ? Answer{} : all.front();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Answer> answers_;
};

// A machine whose default route leaves through an up interface: the probe's
// host is reachable. Without the route it is not.
inline net::RoutingTable onlineTable()
{
    const auto address = [](const char* text) { return *net::IPAddress::parse(text); };
    return {{{"lo", true, true, {{address("127.0.0.1"), 8}}}, {"eth0", true, false, {{address("192.0.2.10"), 24}}}},
            {{address("0.0.0.0"), 0, "eth0"}}};
}
inline net::RoutingTable offlineTable()
{
    const auto address = [](const char* text) { return *net::IPAddress::parse(text); };
    return {{{"lo", true, true, {{address("127.0.0.1"), 8}}}}, {}};
}

// The fake service, an online routing table, an empty file cache and a
// request layer made for them, connected.
class PromoServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        net::RoutingTableProvider::setCurrent(table);
        service = testing_support::PromotionFakeService::start();
        PMSDKCache::resetEntireCache();
        PMSDKCache::sharedInstance().setAllItems({});
        PMSDKWebService::sharedInstance().resetForTesting();
        ASSERT_TRUE(runUntil([] { return PMSDKWebService::isConnected(); }));
    }
    void TearDown() override
    {
        if (service)
            service->releaseHeldAnswers();
        PMSDKWebService::sharedInstance().resetForTesting();
        net::RoutingTableProvider::setCurrent(nullptr);
    }
    static PMSDKWebService& layer() { return PMSDKWebService::sharedInstance(); }

    std::shared_ptr<net::FixedRoutingTable> table = std::make_shared<net::FixedRoutingTable>(onlineTable());
    std::unique_ptr<testing_support::PromotionFakeService> service;
};

}  // namespace promo_test
