#include "services/LocationManager.h"

#include "foundation/RunLoop.h"
#include "support/SettingsFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Outcome = svc::PositionProvider::Outcome;

// Writes down what the manager reports, one line per message.
class RecordingDelegate : public svc::LocationManagerDelegate {
public:
    void locationManager(svc::LocationManager&, const svc::Location& newLocation,
                         const std::optional<svc::Location>& oldLocation) override
    {
        events.push_back("fix " + std::to_string(newLocation.coordinate.latitude) + " " +
                         std::to_string(newLocation.coordinate.longitude) + (oldLocation ? " after fix" : ""));
        accuracy = newLocation.horizontalAccuracy;
    }
    void locationManager(svc::LocationManager&, const fnd::Error& error) override
    {
        events.push_back(error.domain + " " + std::to_string(error.code));
    }
    void locationManager(svc::LocationManager&, svc::AuthorizationStatus status) override
    {
        events.push_back("status " + std::to_string(int(status)));
    }

    std::vector<std::string> events;
    double accuracy = 0;
};

// Turns the main loop until `count` events arrived; for none, until every
// call already due by now has run (answers scheduled before it included).
void turnLoop(const RecordingDelegate& delegate, size_t count)
{
    bool drained = false;
    fnd::RunLoop::main().performAfterDelay(0, [&] { drained = true; });
    fnd::RunLoop::main().runUntil([&] { return drained && delegate.events.size() >= count; }, 5);
}

TEST(LocationManagerTest, TheProvidersAnswerReachesTheDelegateOnALaterTurn)
{
    struct Case {
        const char* name;
        svc::PositionProvider::Answer answer;
        double delay;
        std::vector<std::string> events;
        svc::AuthorizationStatus status;
    };
    const Case cases[] = {
        {"position",
         {Outcome::Position, {-33.9, 151.2}},
         0.05,
         {"fix -33.900000 151.200000"},
         svc::AuthorizationStatus::Authorized},
        {"denied", {Outcome::Denied, {}}, 0, {"status 2", "kCLErrorDomain 1"}, svc::AuthorizationStatus::Denied},
        {"unknown", {Outcome::Unknown, {}}, 0, {"kCLErrorDomain 0"}, svc::AuthorizationStatus::Authorized},
        {"never", {Outcome::Position, {1, 2}}, -1, {}, svc::AuthorizationStatus::NotDetermined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto provider = std::make_shared<svc::ScriptedPositionProvider>(c.answer, c.delay);
        auto manager = svc::LocationManager::create(provider);
        auto delegate = std::make_shared<RecordingDelegate>();
        manager->setDelegate(delegate);
        EXPECT_EQ(manager->desiredAccuracy(), svc::kLocationAccuracyKilometer);
        manager->startUpdatingLocation();
        EXPECT_TRUE(delegate->events.empty()) << "an answer arrived within the start";
        turnLoop(*delegate, c.events.size());
        EXPECT_EQ(delegate->events, c.events);
        EXPECT_EQ(manager->authorizationStatus(), c.status);
        EXPECT_EQ(manager->location().has_value(), c.answer.outcome == Outcome::Position && c.delay >= 0);
        if (manager->location()) {
            EXPECT_EQ(manager->location()->coordinate.latitude, -33.9);
            EXPECT_EQ(manager->location()->coordinate.longitude, 151.2);
            EXPECT_EQ(delegate->accuracy, 1000);
        }
    }
}

TEST(LocationManagerTest, NothingArrivesAfterStopOrOnceTheManagerIsGone)
{
    auto provider =
        std::make_shared<svc::ScriptedPositionProvider>(svc::PositionProvider::Answer{Outcome::Position, {10, 20}}, 0);
    auto delegate = std::make_shared<RecordingDelegate>();

    auto stopped = svc::LocationManager::create(provider);
    stopped->setDelegate(delegate);
    stopped->startUpdatingLocation();
    stopped->stopUpdatingLocation();

    auto dropped = svc::LocationManager::create(provider);
    dropped->setDelegate(delegate);
    dropped->startUpdatingLocation();
    dropped.reset();

    // A restart supersedes the earlier request: one answer, not two.
    auto restarted = svc::LocationManager::create(provider);
    restarted->setDelegate(delegate);
    restarted->startUpdatingLocation();
    restarted->startUpdatingLocation();

    turnLoop(*delegate, 0);
    EXPECT_EQ(provider->requestCount(), 4);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"fix 10.000000 20.000000"});
    EXPECT_FALSE(stopped->location());

    // A second fix names the first as the one before it.
    restarted->startUpdatingLocation();
    turnLoop(*delegate, 2);
    EXPECT_EQ(delegate->events.back(), "fix 10.000000 20.000000 after fix");
}

TEST(LocationManagerTest, TheConfiguredPositionIsTheDefault)
{
    struct Case {
        std::string settings;
        Outcome outcome;
    };
    const Case cases[] = {
        {"location_enabled = yes\nlocation_latitude = -33.9\nlocation_longitude = 151.2\n", Outcome::Position},
        {"location_enabled = yes\n", Outcome::Unknown},
        {"location_enabled = yes\nlocation_latitude = 91\nlocation_longitude = 0\n", Outcome::Unknown},
        {"location_enabled = no\nlocation_latitude = 1\nlocation_longitude = 2\n", Outcome::Denied},
        {"", Outcome::Denied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        testing_support::writeSettingsFile(c.settings);
        const auto answer = svc::ConfiguredPositionProvider::configuredAnswer();
        EXPECT_EQ(answer.outcome, c.outcome);
        if (c.outcome == Outcome::Position) {
            EXPECT_EQ(answer.coordinate.latitude, -33.9);
            EXPECT_EQ(answer.coordinate.longitude, 151.2);
        }
    }
    testing_support::writeSettingsFile("location_enabled = yes\nlocation_latitude = 1.5\nlocation_longitude = 2.5\n");
    auto manager = svc::LocationManager::create();
    auto delegate = std::make_shared<RecordingDelegate>();
    manager->setDelegate(delegate);
    manager->startUpdatingLocation();
    turnLoop(*delegate, 1);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"fix 1.500000 2.500000"});
    testing_support::writeSettingsFile("");
}

}  // namespace
