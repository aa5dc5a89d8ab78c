#include "PostcardServiceTestSupport.h"

#include "foundation/NotificationCenter.h"
#include "postcard/session/PCCardApiModel.h"

#include <gtest/gtest.h>

using postcard_test::PostcardServiceTest;

namespace {

class CardApiReplies : public PostcardServiceTest {
protected:
    // Sends a request of `type` whose reply carries `result` and `reference`
    // (JSON text), and says whether the notification was posted.
    bool notified(int type, const std::string& result, const std::string& reference)
    {
        static const std::map<int, std::string> paths = {
            {0, "/hello"}, {1, "/account"}, {10, "/billing/info"}, {16, "/addressbook/read"}};
        service->enqueueJSON(paths.at(type),
                             "{\"result\": " + result + ", \"reference\": " + reference + ", \"message\": \"m\"}");
        int posted = 0;
        fnd::ObservationToken token = fnd::NotificationCenter::defaultCenter().observe(
            std::string(PCCardApiDidReceiveVerificationErrorNotification), nullptr,
            [&](const fnd::Notification&) { ++posted; });
        auto model = makeModel<PCCardApiModel>();
        const std::optional<std::string> v = "v1";
        switch (type) {
        case 0: model->retrieveHelloForVerification(v); break;
        case 1: model->retrieveAccountExistsForEmail("a@example.test", v); break;
        case 10: model->billingInfo(fnd::Value::dictionary(), v); break;
        default: model->readAddressBook(v);
        }
        fnd::RunLoop::main().runUntil([&] { return posted > 0 || !delegate->results.empty(); }, 20);
        return posted > 0;
    }
};

struct VerificationCase {
    int type;
    const char* result;
    const char* reference;
    bool notifies;
};

TEST_F(CardApiReplies, AVerificationNoLongerValidIsAnnouncedNotDelivered)
{
    const VerificationCase cases[] = {
        {1, "\"error\"", "\"ERR_BAD_VERIFY\"", true},        {16, "\"error\"", "\"INVALID_SESSION\"", true},
        {10, "\"error\"", "\"ERR_BAD_VERIFICATION\"", true}, {1, "\"ok\"", "\"ERR_BAD_VERIFY\"", false},
        {0, "\"error\"", "\"ERR_BAD_VERIFICATION\"", false}, {1, "\"error\"", "7", false},
        {1, "[\"error\"]", "\"ERR_BAD_VERIFY\"", false},
    };
    for (const VerificationCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.result << " " << c.reference);
        delegate->results.clear();
        EXPECT_EQ(notified(c.type, c.result, c.reference), c.notifies);
        if (c.notifies) {
            // Nothing reaches the delegate, now or later.
            fnd::RunLoop::main().runFor(0.1);
            EXPECT_TRUE(delegate->results.empty());
        } else {
            ASSERT_EQ(delegate->results.size(), 1u);
            EXPECT_FALSE(delegate->results[0].failed);
            EXPECT_EQ(delegate->results[0].requestType, c.type);
        }
    }
}

struct BadReplyCase {
    const char* name;
    testing_support::PostcardFakeService::Reply reply;
    bool failed;
    bool transportError;  // an error object rather than none
};

testing_support::PostcardFakeService::Reply reply(int status, std::string body, std::string contentType,
                                                  std::string fault = {}, std::string location = {})
{
    testing_support::PostcardFakeService::Reply scripted;
    scripted.status = status;
    scripted.body = std::move(body);
    scripted.contentType = std::move(contentType);
    scripted.fault = std::move(fault);
    scripted.location = std::move(location);
    return scripted;
}

TEST_F(CardApiReplies, BadRepliesTakeTheErrorPathAndTheNextRequestSucceeds)
{
    const char* json = "application/json";
    const BadReplyCase cases[] = {
        {"500 with JSON", reply(500, "{\"result\": \"error\", \"reference\": \"X\"}", json), false, false},
        {"500 with HTML", reply(500, "<html><body>Internal error</body></html>", "text/html"), true, false},
        {"404", reply(404, "<html>no</html>", "text/html"), true, false},
        {"200 not JSON", reply(200, "hello", "text/plain"), true, false},
        {"cut body", reply(200, "{\"result\": \"ok\", \"padding\": \"0123456789\"}", json, "cut"), true, true},
        {"20 MiB", reply(200, "", json, "huge"), true, true},
        {"reset", reply(200, "", json, "reset"), true, true},
        {"closed", reply(200, "", json, "close"), true, true},
        {"302", reply(302, "", "text/html", "redirect", "/elsewhere"), false, false},
    };
    service->enqueueJSON("/elsewhere", "{\"result\": \"ok\", \"moved\": true}");
    for (const BadReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->results.clear();
        service->enqueue("/account_info", c.reply);
        auto model = makeModel<PCCardApiModel>();
        model->retrieveAccountInfo(std::string("v1"));
        ASSERT_TRUE(waitForResults(1)) << service->log();
        const auto& result = delegate->results[0];
        EXPECT_EQ(result.failed, c.failed);
        EXPECT_EQ(result.error.has_value(), c.transportError);
        if (std::string(c.name) == "302") {
            ASSERT_TRUE(result.data);
            EXPECT_TRUE((*result.data)["moved"].boolValue());
        }

        // The next request goes through.
        delegate->results.clear();
        auto next = makeModel<PCCardApiModel>();
        next->retrieveAccountInfo(std::string("v1"));
        ASSERT_TRUE(waitForResults(1)) << service->log();
        EXPECT_FALSE(delegate->results[0].failed);
    }
}

TEST_F(CardApiReplies, ASilentServerFailsAtTheTimeOut)
{
    testing_support::writeSettingsFile(service->settingsText() + "postcard_request_timeout = 1\n");
    service->enqueueFault("/account_info", "hold");
    auto model = makeModel<PCCardApiModel>();
    model->retrieveAccountInfo(std::string("v1"));
    ASSERT_TRUE(waitForResults(1, 10));
    EXPECT_TRUE(delegate->results[0].failed);
    ASSERT_TRUE(delegate->results[0].error);
    EXPECT_EQ(delegate->results[0].error->code, -1001);
    service->releaseAll();
}

TEST_F(CardApiReplies, WithoutTheTestCATheRequestFails)
{
    testing_support::writeSettingsFile("postcard_api_host = " + service->host() + "\n");
    auto model = makeModel<PCCardApiModel>();
    model->retrieveAccountInfo(std::string("v1"));
    ASSERT_TRUE(waitForResults(1));
    EXPECT_TRUE(delegate->results[0].failed);
    EXPECT_TRUE(delegate->results[0].error);
}

}  // namespace
