#include "PostcardSessionTestSupport.h"

#include "support/LogCapture.h"
#include "support/loopback/LoopbackServer.h"

#include "foundation/NotificationCenter.h"
#include "postcard/session/PCConfigManager.h"

#include <gtest/gtest.h>

using postcard_test::HelloOutcome;
using postcard_test::PostcardSessionTest;
using testing_support::PostcardFakeService;

namespace {

constexpr const char* kGoldenToken = "AAdwUlAlCAZ2VlYtBw98VVwuDQ53Ul81BhdgWUA2DRZjVEE9Bh9iAg==";

class HelloManager : public PostcardSessionTest {
protected:
    size_t helloRequests() const { return service->requestsTo("/hello").size(); }

    // Each scripted hello reply: JSON text, or a fault ("reset") when it starts with "!".
    void script(const std::vector<std::string>& replies)
    {
        for (const std::string& reply : replies) {
            if (reply.starts_with("!"))
                service->enqueueFault("/hello", reply.substr(1));
            else
                service->enqueueJSON("/hello", reply);
        }
    }
};

TEST_F(HelloManager, TheFirstTokenIsTheDeviceIdCombinedWithTheKeyByteForByte)
{
    EXPECT_EQ(
        PCHelloManager::firstVerificationToken(PostcardFakeService::kDeviceIdentifier, PostcardFakeService::kHelloKey),
        kGoldenToken);
    // Equal characters give a zero byte, which stays.
    EXPECT_EQ(PCHelloManager::firstVerificationToken("ab", "ac"), "AAE=");
    // An id longer than the key is combined as far as the key goes.
    const std::string longId = std::string(PostcardFakeService::kDeviceIdentifier) + "0123456789abcdefghij";
    ASSERT_EQ(longId.size(), 60u);
    const std::string key = PostcardFakeService::kHelloKey;
    EXPECT_EQ(PCHelloManager::firstVerificationToken(longId, key),
              PCHelloManager::firstVerificationToken(longId.substr(0, key.size()), key));

    HelloOutcome outcome;
    auto hello = makeHelloManager(outcome);
    hello->retrieveHello();
    ASSERT_TRUE(waitFor([&] { return outcome.calls == 1; })) << service->log();
    EXPECT_EQ(service->requestsTo("/hello").at(0).form.at("verification"), kGoldenToken);
    EXPECT_EQ(outcome.verification, PostcardFakeService::kIssuedVerification);
    EXPECT_EQ(session->verification(), PostcardFakeService::kIssuedVerification);

    // A stored verification is sent instead of a token.
    auto again = makeHelloManager(outcome);
    again->retrieveHello();
    ASSERT_TRUE(waitFor([&] { return outcome.calls == 2; })) << service->log();
    EXPECT_EQ(service->requestsTo("/hello").at(1).form.at("verification"), PostcardFakeService::kIssuedVerification);
    EXPECT_FALSE(outcome.error);
}

struct HelloSequence {
    const char* name;
    std::vector<std::string> replies;
    size_t requests;
    std::vector<std::string> events;  // the "EVENT_onHello" results, in order
    std::optional<std::string> verification;
    bool invalidKey;
    float price;
    float priceInternational;
};

TEST_F(HelloManager, RepliesAndFailuresTakeTheirStepsWithAtMostFourRequests)
{
    const std::string reset = R"({"result": "ok", "action": "resetandretry"})";
    const HelloSequence sequences[] = {
        {"four resets",
         {reset, reset, reset, R"({"result": "ok", "action": "resetandretry", "verification": "v-after"})"},
         4,
         {"resetandretry", "resetandretry", "resetandretry"},
         "v-after",
         false,
         0.99f,
         1.99f},
        {"three failures then success",
         {"!reset", "!close", "!reset", R"({"result": "ok", "verification": "v-ok"})"},
         4,
         {"failed", "failed", "failed"},
         "v-ok",
         false,
         0.99f,
         1.99f},
        {"four failures",
         {"!reset", "!reset", "!reset", "!reset"},
         4,
         {"failed", "failed", "failed", "failed"},
         std::nullopt,
         false,
         0.99f,
         1.99f},
        {"invalid key",
         {R"({"result": "error", "reference": "APPKEY_INVALID"})"},
         1,
         {"error"},
         std::nullopt,
         true,
         0.99f,
         1.99f},
        {"no price", {R"({"result": "ok", "verification": "v-new"})"}, 1, {}, "v-new", false, 0.99f, 1.99f},
        {"an empty verification is none",
         {R"({"result": "ok", "verification": ""})"},
         1,
         {},
         "v-old",
         false,
         0.99f,
         1.99f},
        {"price as text, a list ignored",
         {R"({"result": "ok", "verification": "v-new", "price": "1.49", "price_international": [2.5]})"},
         1,
         {},
         "v-new",
         false,
         1.49f,
         1.99f},
    };
    for (const HelloSequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        config = PCConfigManager::initWithApplicationKey(postcard_test::kTestApplicationKey);
        session->updateVerification("v-old");
        session->updateCardApiAuthentication(true);
        const size_t requestsBefore = helloRequests();
        const size_t eventsBefore = eventsNamed("EVENT_onHello").size();
        int invalidKeyNotes = 0;
        auto token = fnd::NotificationCenter::defaultCenter().observe(
            std::string(PCHelloManagerDidReceiveInvalidAppKeyNotification), nullptr,
            [&](const fnd::Notification&) { ++invalidKeyNotes; });
        script(sequence.replies);

        HelloOutcome outcome;
        auto hello = makeHelloManager(outcome);
        hello->retrieveHello();
        ASSERT_TRUE(waitFor([&] { return outcome.calls == 1; })) << service->log();
        ASSERT_TRUE(waitFor([&] {
            return eventsNamed("EVENT_onHello").size() >= eventsBefore + sequence.events.size();
        })) << service->log();
        fnd::RunLoop::main().runFor(0.2);

        EXPECT_EQ(helloRequests() - requestsBefore, sequence.requests);
        const auto requests = service->requestsTo("/hello");
        EXPECT_EQ(requests.at(requestsBefore).form.at("verification"), "v-old");
        const auto events = eventsNamed("EVENT_onHello");
        std::vector<std::string> results;
        for (size_t i = eventsBefore; i < events.size(); ++i)
            results.push_back(events[i].form.at("parameters"));
        std::vector<std::string> expected;
        for (const std::string& result : sequence.events)
            expected.push_back("{\"result\":\"" + result + "\"}");
        EXPECT_EQ(results, expected);
        EXPECT_EQ(outcome.verification, sequence.verification);
        EXPECT_EQ(invalidKeyNotes, sequence.invalidKey ? 1 : 0);
        EXPECT_FLOAT_EQ(config->price(), sequence.price);
        EXPECT_FLOAT_EQ(config->priceInternational(), sequence.priceInternational);
        EXPECT_EQ(config->hasRetrievedHello(), sequence.verification.has_value());
        if (sequence.verification) {
            EXPECT_FALSE(outcome.error);
            EXPECT_EQ(session->verification(), sequence.verification);
        } else {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->domain, "PCCardApiHelloErrorDomain");
            EXPECT_EQ(outcome.error->code, 100);
            EXPECT_EQ(outcome.error->localizedDescription(), "We're Sorry");
            EXPECT_EQ(outcome.error->userInfo[fnd::Error::kLocalizedFailureReasonKey].string(),
                      "An error has occurred. Please try your request again.");
        }
        if (sequence.events.size() == 3 && sequence.events[0] == "resetandretry") {
            // Each reset signed out and dropped the verification: the
            // retries introduced the device with a first token.
            EXPECT_FALSE(session->loggedIntoCardApi());
            for (size_t i = requestsBefore + 1; i < requests.size(); ++i)
                EXPECT_EQ(requests[i].form.at("verification"), kGoldenToken);
        }
    }
}

TEST_F(HelloManager, AnErrorAboutTheVerificationKeepsTheStoredOne)
{
    session->updateVerification("v-kept");
    HelloOutcome outcome;
    auto hello = makeHelloManager(outcome);
    hello->retrieveHello();  // the fake does not know "v-kept": ERR_BAD_VERIFICATION
    ASSERT_TRUE(waitFor([&] { return outcome.calls == 1; })) << service->log();
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(session->verification(), "v-kept");
    EXPECT_EQ(fnd::UserDefaults::standard().objectForKey(PCSessionManager::kVerificationDefaultsKey).string(),
              "v-kept");
}

TEST_F(HelloManager, IfNeededSendsUnlessThisRunHadAHelloThenAnswersAtOnce)
{
    session->updateVerification(PostcardFakeService::kIssuedVerification);
    HelloOutcome outcome;
    auto first = makeHelloManager(outcome);
    EXPECT_TRUE(first->retrieveHelloIfNeeded());
    EXPECT_EQ(outcome.calls, 0);
    ASSERT_TRUE(waitFor([&] { return outcome.calls == 1; })) << service->log();
    EXPECT_EQ(helloRequests(), 1u);
    EXPECT_TRUE(config->hasRetrievedHello());

    // The caller drops its manager in the callback, before the call returns.
    HelloOutcome second;
    std::shared_ptr<PCHelloManager> dropped = PCHelloManager::managerWithTarget(
        target, [&](const std::optional<std::string>& verification, const std::optional<fnd::Error>& error) {
            ++second.calls;
            second.verification = verification;
            second.error = error;
            dropped.reset();
        });
    PCHelloManager* raw = dropped.get();
    EXPECT_FALSE(raw->retrieveHelloIfNeeded());
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.verification, PostcardFakeService::kIssuedVerification);
    EXPECT_FALSE(dropped);
    fnd::RunLoop::main().runFor(0.1);
    EXPECT_EQ(helloRequests(), 1u);
}

TEST_F(HelloManager, AGoneTargetHearsNothingAndCancelStopsTheRequest)
{
    HelloOutcome outcome;
    auto hello = makeHelloManager(outcome);
    target.reset();
    hello->retrieveHello();
    ASSERT_TRUE(waitFor([&] { return config->hasRetrievedHello(); })) << service->log();
    EXPECT_EQ(outcome.calls, 0);

    target = std::make_shared<int>(0);
    service->enqueueFault("/hello", "hold");
    auto cancelled = makeHelloManager(outcome);
    cancelled->retrieveHello();
    ASSERT_TRUE(waitFor([&] { return helloRequests() == 2; })) << service->log();
    cancelled->cancel();
    service->releaseAll();
    fnd::RunLoop::main().runFor(0.3);
    EXPECT_EQ(outcome.calls, 0);
}

// A service that refuses the connection is down: told at once, after the
// one request and in one line naming its host and path, with no retry
// keeping the user waiting for the same answer.
TEST_F(HelloManager, ARefusedHelloIsToldAfterOneRequestInOneLine)
{
    const testing_support::RefusingLoopbackPort refusing;
    const std::string host = "127.0.0.1:" + std::to_string(refusing.port());
    // The later line wins.
    testing_support::writeSettingsFile(service->settingsText() + "postcard_api_host = " + host + "\n");
    const size_t eventsBefore = eventsNamed("EVENT_onHello").size();
    testing_support::LogCapture capture;
    HelloOutcome outcome;
    auto hello = makeHelloManager(outcome);
    hello->retrieveHello();
    ASSERT_TRUE(waitFor([&] { return outcome.calls == 1; }));
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(PCHelloManager::isUnreachableError(*outcome.error)) << outcome.error->localizedDescription();
    EXPECT_EQ(hello->helloCount(), 0) << "no retry";
    // Each request's failure is an event the analytics receive: one.
    ASSERT_TRUE(waitFor([&] { return eventsNamed("EVENT_onHello").size() > eventsBefore; })) << service->log();
    EXPECT_EQ(eventsNamed("EVENT_onHello").size(), eventsBefore + 1);
    EXPECT_EQ(capture.count("Postcard request failed: " + host + " /hello: "), 1u) << capture.text();
    EXPECT_EQ(capture.count("request failed"), 1u) << capture.text();
}

TEST_F(HelloManager, WithoutTheHelloKeyAFirstHelloFailsNamingTheSetting)
{
    testing_support::writeSettingsFile("network_ca_file = x\npostcard_api_host = " + service->host() + "\n");
    testing_support::LogCapture capture;
    HelloOutcome outcome;
    auto hello = makeHelloManager(outcome);
    hello->retrieveHello();
    EXPECT_EQ(outcome.calls, 0);
    ASSERT_TRUE(waitFor([&] { return outcome.calls == 1; }));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, 100);
    EXPECT_TRUE(capture.contains("postcard_hello_key")) << capture.text();
    EXPECT_EQ(helloRequests(), 0u);
}

}  // namespace
