#pragma once

#include "PostcardServiceTestSupport.h"

#include "foundation/Date.h"
#include "foundation/UserDefaults.h"
#include "postcard/service/PCNetworkOperation.h"
#include "postcard/session/PCAnalyticsLogger.h"
#include "postcard/session/PCHelloManager.h"
#include "postcard/session/PCSessionManager.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace postcard_test {

// What a hello manager called back with.
struct HelloOutcome {
    int calls = 0;
    std::optional<std::string> verification;
    std::optional<fnd::Error> error;
};

// The fake service and the three shared managers a run of the client makes:
// configuration, session (signed out, no verification stored) and an
// analytics logger with its session started.
class PostcardSessionTest : public PostcardServiceTest {
protected:
    void SetUp() override
    {
        PostcardServiceTest::SetUp();
        fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
        defaults.removeObjectForKey(PCSessionManager::kVerificationDefaultsKey);
        defaults.removeObjectForKey(PCSessionManager::kLoggedIntoCardApiDefaultsKey);
        session = PCSessionManager::init();
        logger = PCAnalyticsLogger::init();
        PCAnalyticsLogger::startSession();
        // The session's country request goes first, so that replies a test
        // scripts for "/countries" are not taken by it.
        ASSERT_TRUE(waitFor([&] { return !service->requestsTo("/countries").empty(); })) << service->log();
    }

    void TearDown() override
    {
        fnd::Date::setNowForTesting({});
        service->releaseAll();
    }

    bool waitFor(const std::function<bool()>& condition, double seconds = 20)
    {
        return fnd::RunLoop::main().runUntil(condition, seconds);
    }

    // Turns the main loop until no transfer is running. A transfer's
    // connection runs on the main loop, so one a screen started (an event, a
    // hello) and left open at the end of a test would hold the process at exit.
    bool waitForTransfersToEnd()
    {
        return waitFor([] { return PCNetworkOperation::sharedNetworkOperationQueue()->operationCount() == 0; });
    }

    // A hello manager whose results go to `outcome`, its target `target`.
    std::shared_ptr<PCHelloManager> makeHelloManager(HelloOutcome& outcome)
    {
        return PCHelloManager::managerWithTarget(target, [&outcome](const auto& verification, const auto& error) {
            ++outcome.calls;
            outcome.verification = verification;
            outcome.error = error;
        });
    }

    // The analytics events named `name` that reached the service.
    std::vector<testing_support::PostcardFakeService::Request> eventsNamed(const std::string& name) const
    {
        auto events = service->events();
        std::erase_if(
            events, [&](const auto& event) { return event.form.count("name") == 0 || event.form.at("name") != name; });
        return events;
    }

    std::shared_ptr<PCSessionManager> session;
    std::shared_ptr<PCAnalyticsLogger> logger;
    std::shared_ptr<int> target = std::make_shared<int>(0);
};

}  // namespace postcard_test
