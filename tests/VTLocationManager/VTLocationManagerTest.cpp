#include "VTLocationManager/VTLocationManager.h"

#include "foundation/ManualClock.h"
#include "foundation/RunLoop.h"
#include "graphics/ImageMetadata.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {

using Outcome = svc::PositionProvider::Outcome;

// Each test fetches through a manager of its own on a scripted service.
class VTLocationManagerTest : public testing::Test {
protected:
    void TearDown() override
    {
        svc::PositionProvider::setDefaultProvider(nullptr);
        fnd::RunLoop::main().setClock(fnd::Clock::monotonic());
    }

    std::shared_ptr<VTLocationManager> managerAnswering(svc::PositionProvider::Answer answer, double delay)
    {
        svc::PositionProvider::setDefaultProvider(std::make_shared<svc::ScriptedPositionProvider>(answer, delay));
        return VTLocationManager::create();
    }
};

TEST_F(VTLocationManagerTest, TheGPSRecordHoldsSignedDegreesAndTheLocalTimeOfDay)
{
    const char* savedZone = std::getenv("TZ");
    setenv("TZ", "UTC-10", 1);  // ten hours east of Greenwich
    tzset();
    // 2024-01-01 04:05:09.25 UTC is 14:05:09.25 there.
    const svc::Location fix{{-33.9, 151.2}, 1000, fnd::Date::fromTimeIntervalSince1970(1704067200 + 14709.25)};
    const fnd::Value gps = VTLocationManager::gpsMetadataItemFromLocation(fix);
    if (savedZone)
        setenv("TZ", savedZone, 1);
    else
        unsetenv("TZ");
    tzset();

    EXPECT_EQ(gps.count(), 3u);
    ASSERT_TRUE(gps[gfx::kImagePropertyGPSLatitude].isReal());
    ASSERT_TRUE(gps[gfx::kImagePropertyGPSLongitude].isReal());
    EXPECT_EQ(gps[gfx::kImagePropertyGPSLatitude].doubleValue(), -33.9);
    EXPECT_EQ(gps[gfx::kImagePropertyGPSLongitude].doubleValue(), 151.2);
    EXPECT_EQ(gps[gfx::kImagePropertyGPSTimeStamp].string(), "14:05:09.25");
}

TEST_F(VTLocationManagerTest, TheFetchWaitsForTheAnswerWhileTheLoopTurns)
{
    auto manager = managerAnswering({Outcome::Position, {-33.9, 151.2}}, 0.35);
    EXPECT_FALSE(manager->obtainLastLocation());
    bool delayedCallRan = false;
    fnd::RunLoop::main().performAfterDelay(0.05, [&] { delayedCallRan = true; });
    // "Authorised" alone does not end the wait.
    fnd::RunLoop::main().performAfterDelay(0.1, [&] {
        auto other = svc::LocationManager::create();
        manager->locationManager(*other, svc::AuthorizationStatus::Authorized);
    });

    const auto fix = manager->obtainCurrentLocation();
    EXPECT_TRUE(delayedCallRan);
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->coordinate.latitude, -33.9);
    EXPECT_EQ(fix->coordinate.longitude, 151.2);
    manager->stopUpdatingLocation();

    const auto last = manager->obtainLastLocation();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->timestamp.timeIntervalSince1970(), fix->timestamp.timeIntervalSince1970());
}

TEST_F(VTLocationManagerTest, ARefusalOrAnErrorEndsTheWaitWithoutALocation)
{
    for (Outcome outcome : {Outcome::Denied, Outcome::Unknown}) {
        SCOPED_TRACE(int(outcome));
        auto clock = std::make_shared<fnd::ManualClock>();
        fnd::RunLoop::main().setClock(clock);
        auto manager = managerAnswering({outcome, {}}, 0);
        EXPECT_FALSE(manager->obtainCurrentLocation());
        // Ended by the answer, not by the time limit: the clock never moved.
        EXPECT_EQ(clock->now(), 0);
    }
}

// A service whose next answer the test decides.
class SwitchingPositionProvider final : public svc::PositionProvider {
public:
    void request(AnswerHandler handler) override
    {
        fnd::RunLoop::main().post([handler, answer = next] { handler(answer); });
    }
    Answer next;
};

TEST_F(VTLocationManagerTest, ARefusalAfterAFixDoesNotHandOutTheOldFix)
{
    auto service = std::make_shared<SwitchingPositionProvider>();
    svc::PositionProvider::setDefaultProvider(service);
    auto manager = VTLocationManager::create();
    service->next = {Outcome::Position, {-33.9, 151.2}};
    ASSERT_TRUE(manager->obtainCurrentLocation());
    // The user withdraws the permission before the next shot.
    service->next = {Outcome::Denied, {}};
    EXPECT_FALSE(manager->obtainCurrentLocation());
}

TEST_F(VTLocationManagerTest, AServiceThatNeverAnswersGivesUpAfterTenSeconds)
{
    auto clock = std::make_shared<fnd::ManualClock>();
    fnd::RunLoop::main().setClock(clock);
    auto manager = managerAnswering({Outcome::Position, {1, 2}}, -1);
    std::atomic<bool> done = false;
    std::thread ticker([&] {
        while (!done) {
            clock->advance(0.5);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const auto fix = manager->obtainCurrentLocation();
    const double waited = clock->now();
    done = true;
    ticker.join();
    EXPECT_FALSE(fix);
    EXPECT_GE(waited, VTLocationManager::kFetchTimeLimitSeconds);
}

}  // namespace
