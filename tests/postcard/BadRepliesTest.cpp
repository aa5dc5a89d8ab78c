#include "PostcardSessionTestSupport.h"

#include "postcard/session/PCAuthManager.h"
#include "postcard/session/PCConfigManager.h"
#include "postcard/session/PCContactsManager.h"

#include <gtest/gtest.h>

using postcard_test::HelloOutcome;
using postcard_test::PostcardSessionTest;
using postcard_test::scriptedReply;
using testing_support::PostcardFakeService;

namespace {

// Every message of the account and address-book delegates, as text.
class Recorder : public PCAuthManagerDelegate, public PCContactsManagerDelegate {
public:
    void authManagerDidAuthenticateUser(bool success, const std::optional<fnd::Error>&) override
    {
        messages.push_back(success ? "signed in" : "refused");
    }
    void authManagerDidFail(const std::optional<fnd::Error>&) override { messages.push_back("auth failed"); }
    void contactsManagerDidFailReadingContacts(PCContactsManager&) override { messages.push_back("read failed"); }
    void contactsManagerDidFinishCreatingContact(PCContactsManager&, const std::optional<fnd::Error>& error) override
    {
        messages.push_back(error ? "created " + std::to_string(error->code) : "created");
    }
    std::vector<std::string> messages;
};

// One operation of the client: started, and then what it answered ("" while
// it has not), and what it left behind.
struct Operation {
    const char* name;
    const char* path;
    int attempts;  // requests one bad reply per attempt is given to
    std::function<void()> start;
    std::function<std::string()> outcome;
    std::string failure;
    std::string success;
    std::function<std::string()> state;  // must be the same before and after a failure
};

struct BadReply {
    const char* name;
    PostcardFakeService::Reply reply;
};

class BadReplies : public PostcardSessionTest {};

TEST_F(BadReplies, EachTakesTheFailurePathLeavesTheStateAndTheNextRequestWorks)
{
    // A silent server is given up on after a second; every other reply, and
    // the request after it, has the usual time-out, which no slowness reaches.
    const auto silenceLimit = [&](bool on) {
        testing_support::writeSettingsFile(service->settingsText() + (on ? "postcard_request_timeout = 1\n" : ""));
    };
    session->updateVerification(PostcardFakeService::kIssuedVerification);
    session->updateCardApiAuthentication(true);
    auto recorder = std::make_shared<Recorder>();
    auto auth = std::make_shared<PCAuthManager>();
    auth->setDelegate(recorder);
    std::shared_ptr<PCSessionManager> accountSession;
    std::shared_ptr<PCContactsManager> contacts;
    HelloOutcome hello;
    std::shared_ptr<PCHelloManager> helloManager;
    const auto lastMessage = [&] { return recorder->messages.empty() ? std::string() : recorder->messages.back(); };

    const Operation operations[] = {
        {"hello", "/hello", 4,
         [&] {
             hello = {};
             config = PCConfigManager::initWithApplicationKey(postcard_test::kTestApplicationKey);
             helloManager = makeHelloManager(hello);
             helloManager->retrieveHello();
         },
         [&]() -> std::string {
             if (!hello.calls)
                 return "";
             return hello.error ? "error " + std::to_string(hello.error->code) : "hello " + *hello.verification;
         },
         "error 100", std::string("hello ") + PostcardFakeService::kIssuedVerification,
         [&] { return session->verification().value_or("none"); }},
        {"sign-in", "/account", 1,
         [&] {
             recorder->messages.clear();
             auth->authenticateUserWithEmail(PostcardFakeService::kKnownEmail, PostcardFakeService::kPassword);
         },
         lastMessage, "auth failed", "signed in", [&] { return std::to_string(session->loggedIntoCardApi()); }},
        {"account info", "/account_info", 1,
         [&] {
             if (!accountSession || accountSession->name())
                 accountSession = PCSessionManager::init();
             accountSession->retrieveAccountInfo();
         },
         [&]() -> std::string {
             if (accountSession->name())
                 return *accountSession->name();
             return accountSession->isRetrievingAccountInfo() ? "" : "failed";
         },
         "failed", "Ann Example", [&] { return accountSession->name().value_or("none"); }},
        {"address book read", "/addressbook/read", 1,
         [&] {
             recorder->messages.clear();
             if (!contacts || contacts->hasRetrievedAddressBookContacts()) {
                 contacts = std::make_shared<PCContactsManager>();
                 contacts->setDelegate(recorder);
             }
             contacts->retrieveContactsIfNeeded();
         },
         [&]() -> std::string {
             if (contacts->hasRetrievedAddressBookContacts())
                 return "read " + std::to_string(contacts->numberOfContacts());
             return lastMessage();
         },
         "read failed", "read 2",
         [&] {
             return std::to_string(contacts->numberOfContacts()) +
                 std::to_string(contacts->hasRetrievedAddressBookContacts());
         }},
        {"contact creation", "/addressbook/create", 1,
         [&] {
             recorder->messages.clear();
             contacts = std::make_shared<PCContactsManager>();
             contacts->setDelegate(recorder);
             contacts->createContact(fnd::Value::dictionary({{"name", "New"}}), false);
         },
         lastMessage, "created 500", "created", [&] { return std::to_string(contacts->numberOfContacts()); }},
    };
    const BadReply badReplies[] = {
        {"malformed JSON", scriptedReply(R"({"result": "ok", "verification": )")},
        {"a cut body", scriptedReply(R"({"result": "ok", "verification": "v-cut", "recipients": []})", "cut")},
        {"wrong types", scriptedReply(R"({"result": 5, "verification": ["x"], "recipients": "x", "displayname": 1})")},
        {"500 with HTML", scriptedReply("<html><body>Internal Server Error</body></html>", "", 500, "text/html")},
        {"a reset", scriptedReply("", "reset")},
        {"a silent server", scriptedReply("", "hold")},
    };
    for (const Operation& operation : operations) {
        for (const BadReply& bad : badReplies) {
            SCOPED_TRACE(std::string(operation.name) + ", " + bad.name);
            for (int i = 0; i < operation.attempts; ++i)
                service->enqueue(operation.path, bad.reply);
            const size_t before = service->requestsTo(operation.path).size();
            silenceLimit(bad.reply.fault == "hold");
            operation.start();
            const std::string state = operation.state();
            ASSERT_TRUE(waitFor([&] { return !operation.outcome().empty(); }, 30)) << service->log();
            EXPECT_EQ(operation.outcome(), operation.failure);
            EXPECT_EQ(operation.state(), state);
            EXPECT_GE(service->requestsTo(operation.path).size(), before + size_t(operation.attempts));

            // The service answers properly again.
            silenceLimit(false);
            operation.start();
            ASSERT_TRUE(waitFor([&] { return operation.outcome() == operation.success; }, 30))
                << operation.outcome() << "\n"
                << service->log();
        }
    }
}

}  // namespace
