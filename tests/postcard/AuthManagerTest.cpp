#include "PostcardSessionTestSupport.h"

#include "support/LogCapture.h"

#include "postcard/session/PCAuthManager.h"

#include <gtest/gtest.h>

using postcard_test::HelloOutcome;
using postcard_test::PostcardSessionTest;
using testing_support::PostcardFakeService;

namespace {

// Each message as a line: "exists 1", "auth 0 100", "create 0 201", "forgot", "fail none".
class RecordingAuthDelegate : public PCAuthManagerDelegate {
public:
    void authManagerDidCheckIfAccountExists(bool exists) override { add("exists " + std::to_string(exists)); }
    void authManagerDidAuthenticateUser(bool success, const std::optional<fnd::Error>& error) override
    {
        add("auth " + std::to_string(success) + code(error), error);
    }
    void authManagerDidCreateUser(bool success, const std::optional<fnd::Error>& error) override
    {
        add("create " + std::to_string(success) + code(error), error);
    }
    void authManagerDidFinishForgotPassword() override { add("forgot"); }
    void authManagerDidFail(const std::optional<fnd::Error>& error) override
    {
        add(std::string("fail ") + (error ? "transport" : "none"), error);
    }

    std::vector<std::string> messages;
    std::optional<fnd::Error> lastError;

private:
    static std::string code(const std::optional<fnd::Error>& error)
    {
        return error ? " " + std::to_string(error->code) : "";
    }
    void add(std::string message, const std::optional<fnd::Error>& error = std::nullopt)
    {
        messages.push_back(std::move(message));
        lastError = error;
    }
};

class AuthManager : public PostcardSessionTest {
protected:
    void SetUp() override
    {
        PostcardSessionTest::SetUp();
        auth->setDelegate(recorder);
    }

    // Runs until the delegate heard one more message, and returns it.
    std::string nextMessage()
    {
        const size_t before = recorder->messages.size();
        if (!waitFor([&] { return recorder->messages.size() > before; }))
            return "(nothing)";
        return recorder->messages.back();
    }

    fnd::Value address() const
    {
        return fnd::Value::dictionary({{"name", "Ann Example"},
                                       {"street1", "1 Main St"},
                                       {"city", "Chicago"},
                                       {"state", "IL"},
                                       {"postalcode", "60601"},
                                       {"country", "United States"}});
    }

    std::shared_ptr<PCAuthManager> auth = std::make_shared<PCAuthManager>();
    std::shared_ptr<RecordingAuthDelegate> recorder = std::make_shared<RecordingAuthDelegate>();
};

struct AuthCase {
    const char* name;
    std::string scripted;  // the reply, or empty for the fake's own answer
    std::function<void(PCAuthManager&)> operation;
    std::string message;
    const char* title;
    const char* reason;
};

TEST_F(AuthManager, EachReplyBecomesItsMessage)
{
    const std::string known = PostcardFakeService::kKnownEmail;
    const std::string password = PostcardFakeService::kPassword;
    const auto exists = [](std::string email) { return [email](PCAuthManager& a) { a.checkIfAccountExists(email); }; };
    const auto signIn = [&](std::string secret) {
        return [known, secret](PCAuthManager& a) { a.authenticateUserWithEmail(known, secret); };
    };
    const auto create = [this](std::string email) {
        return [email, this](PCAuthManager& a) { a.createUserWithEmail(email, address()); };
    };
    const auto forgot = [](PCAuthManager& a) { a.forgotPasswordWithEmail("ann@example.com"); };
    const AuthCase cases[] = {
        {"known account", "", exists(known), "exists 1", nullptr, nullptr},
        {"unknown account", "", exists("new@example.com"), "exists 0", nullptr, nullptr},
        {"ok with another reference", R"({"result": "ok", "reference": "OTHER"})", exists(known), "exists 0", nullptr,
         nullptr},
        {"error with ACCOUNT_EXISTS", R"({"result": "error", "reference": "ACCOUNT_EXISTS"})", exists(known),
         "exists 0", nullptr, nullptr},
        {"signed in", "", signIn(password), "auth 1", nullptr, nullptr},
        {"wrong password", "", signIn("wrong"), "auth 0 100", "Correction Needed",
         "You entered an incorrect password. Please try again."},
        {"created", "", create("new@example.com"), "create 1", nullptr, nullptr},
        {"exists and a message", R"({"result": "error", "reference": "ACCOUNT_EXISTS", "message": "Taken"})",
         create(known), "create 0 200", "We're Sorry", "An account with that email already exists."},
        {"a message only", R"({"result": "error", "message": "Street unknown"})", create(known), "create 0 200",
         "Correction Needed", "Street unknown"},
        {"refused otherwise", R"({"result": "error"})", create(known), "create 0 201", "We're Sorry",
         "An error has occurred. Please try your request again."},
        {"reminder sent", "", forgot, "forgot", nullptr, nullptr},
        {"reminder refused", R"({"result": "error", "reference": "NO_ACCOUNT"})", forgot, "fail none", nullptr,
         nullptr},
    };
    for (const AuthCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.message.starts_with("forgot") || c.name == std::string("reminder refused")
            ? "/forgotpassword"
            : "/account";
        if (!c.scripted.empty())
            service->enqueueJSON(path, c.scripted);
        c.operation(*auth);
        EXPECT_EQ(nextMessage(), c.message);
        EXPECT_EQ(recorder->lastError.has_value(), c.title != nullptr);
        if (c.title && recorder->lastError) {
            EXPECT_EQ(recorder->lastError->domain, "PCAuthenticationErrorDomain");
            EXPECT_EQ(recorder->lastError->localizedDescription(), c.title);
            EXPECT_EQ(recorder->lastError->userInfo[fnd::Error::kLocalizedFailureReasonKey].string(), c.reason);
        }
    }
    const auto requests = service->requestsTo("/account");
    EXPECT_EQ(requests.at(0).form.at("action"), "exists");
    EXPECT_EQ(requests.at(4).form.at("action"), "login");
    EXPECT_EQ(requests.at(6).form.at("action"), "create");
    EXPECT_EQ(requests.at(6).form.at("street1"), "1 Main St");
    // The reminder carries no common fields.
    EXPECT_EQ(service->requestsTo("/forgotpassword").at(0).form.count("appkey"), 0u);
}

TEST_F(AuthManager, OneRequestAtATime)
{
    service->enqueueFault("/account", "hold");
    auth->authenticateUserWithEmail(PostcardFakeService::kKnownEmail, "first");
    ASSERT_TRUE(waitFor([&] { return !service->requestsTo("/account").empty(); }));
    auth->authenticateUserWithEmail(PostcardFakeService::kKnownEmail, "second");
    auth->checkIfAccountExists(PostcardFakeService::kKnownEmail);
    service->releaseAll();
    EXPECT_EQ(nextMessage(), "auth 1");  // the held reply: {"result": "ok"}
    fnd::RunLoop::main().runFor(0.3);
    EXPECT_EQ(recorder->messages.size(), 1u);
    ASSERT_EQ(service->requestsTo("/account").size(), 1u);
    EXPECT_EQ(service->requestsTo("/account").at(0).form.at("password"), "first");
    // Free again once answered.
    auth->checkIfAccountExists(PostcardFakeService::kKnownEmail);
    EXPECT_EQ(nextMessage(), "exists 1");
}

TEST_F(AuthManager, ATransportFailureIsReportedWithItsError)
{
    service->enqueueFault("/forgotpassword", "reset");
    auth->forgotPasswordWithEmail("ann@example.com");
    EXPECT_EQ(nextMessage(), "fail transport");
}

TEST_F(AuthManager, NoLogLineHoldsAPasswordAVerificationTheHelloKeyOrTheToken)
{
    testing_support::LogCapture capture;
    HelloOutcome outcome;
    auto hello = makeHelloManager(outcome);
    hello->retrieveHello();
    ASSERT_TRUE(waitFor([&] { return outcome.calls == 1; })) << service->log();
    ASSERT_EQ(outcome.verification, PostcardFakeService::kIssuedVerification);
    auth->authenticateUserWithEmail(PostcardFakeService::kKnownEmail, PostcardFakeService::kPassword);
    EXPECT_EQ(nextMessage(), "auth 1");
    auth->createUserWithEmail("new@example.com", address());
    EXPECT_EQ(nextMessage(), "create 1");
    // A failing request logs too.
    service->enqueueFault("/account", "reset");
    auth->authenticateUserWithEmail(PostcardFakeService::kKnownEmail, PostcardFakeService::kPassword);
    EXPECT_EQ(nextMessage(), "fail transport");

    const std::string token =
        PCHelloManager::firstVerificationToken(PostcardFakeService::kDeviceIdentifier, PostcardFakeService::kHelloKey);
    for (const std::string& secret :
         {std::string(PostcardFakeService::kPassword), std::string(PostcardFakeService::kIssuedVerification),
          std::string(PostcardFakeService::kHelloKey), token})
        EXPECT_FALSE(capture.contains(secret)) << secret << "\n" << capture.text();
}

}  // namespace
