#include "FCRequestTestSupport.h"
#include "FCSignInTestSupport.h"

#include "facebook/core/FCErrorDomain.h"
#include "facebook/requests/FCRequestReply.h"
#include "facebook/session/FCSessionErrors.h"

#include "support/LogCapture.h"

namespace {
// The request support is opened in this file's own namespace: the transfer
// tests compiled after it in a batch have a support of the same names.
namespace request_replies_test {

using namespace request_test;
using Reply = FacebookFakeService::Reply;

constexpr const char* kScriptedPath = "/scripted";

int statusOf(const fnd::Error& error) { return FCRequestReply::statusCodeOf(error); }

const fnd::Value& parsedOf(const fnd::Error& error) { return error.userInfo[FCErrorParsedJSONResponseKey]; }

class FCRequestRepliesTest : public RequestTest {
protected:
    // One request to the scripted path, answered by `reply`.
    Call replyToOne(const Reply& reply, double timeout = 20)
    {
        fake->script(FacebookFakeService::kGraphName, kScriptedPath, reply);
        Calls calls;
        auto connection = FCRequestConnection::initWithTimeout(timeout);
        connection->addRequest(FCRequest::initWithSession(nullptr, "scripted"), calls.handler());
        run(connection, calls);
        EXPECT_EQ(calls.size(), 1u);
        return calls.size() ? calls[0] : Call{};
    }
    // Two requests as a batch, answered by `body`.
    Calls replyToBatch(const std::string& body)
    {
        fake->script(FacebookFakeService::kGraphName, "/", Reply{.body = body});
        Calls calls;
        auto connection = FCRequestConnection::init();
        connection->addRequest(FCRequest::initWithSession(nullptr, "me"), calls.handler(1));
        connection->addRequest(FCRequest::initWithSession(nullptr, "me/friends"), calls.handler(2));
        run(connection, calls, 2);
        EXPECT_EQ(calls.tags(), (std::vector<int>{1, 2}));
        return calls;
    }
};

TEST_F(FCRequestRepliesTest, RepliesThatAreNotAJSONObjectAreWrapped)
{
    const std::string brackets(size_t(8) << 20, '[');
    const struct {
        const char* name;
        std::string body;
        std::string wrapped;
    } cases[] = {
        {"true", "true", "true"},
        {"plain text", "Sorry, something went wrong.", "Sorry, something went wrong."},
        {"not UTF-8", "ab\xff\xfe", "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"8 MiB of [", brackets, brackets},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Call call = replyToOne(Reply{.contentType = "text/plain", .body = c.body});
        ASSERT_FALSE(call.error) << call.error->localizedDescription();
        EXPECT_EQ(resultValue(call), fnd::Value::dictionary({{"FACEBOOK_NON_JSON_RESULT", c.wrapped}}));
    }
    const Call object = replyToOne(Reply{.body = R"({"id": "9", "name": "Nine", "data": [1]})"});
    ASSERT_FALSE(object.error);
    ASSERT_TRUE(object.result && object.result->graphObject());
    EXPECT_EQ(object.result->graphObject()->keyEnumerator(), (std::vector<std::string>{"data", "id", "name"}));
    EXPECT_EQ(object.result->graphObject()->stringForKey("name"), "Nine");
}

TEST_F(FCRequestRepliesTest, FailedTransfersAndStatusesAreHTTPErrors)
{
    testing_support::LogCapture log;
    const Call serverError = replyToOne(Reply{.status = 500, .body = R"({"error": {"message": "down"}})"});
    ASSERT_TRUE(serverError.error);
    EXPECT_FALSE(serverError.result);
    EXPECT_EQ(serverError.error->code, FCErrorHTTPError);
    EXPECT_EQ(statusOf(*serverError.error), 500);
    EXPECT_EQ(parsedOf(*serverError.error)["body"]["error"]["message"], fnd::Value("down"));
    // Once, with where it went and the status, never the token.
    EXPECT_EQ(log.count("Facebook request failed: "), 1u) << log.text();
    EXPECT_TRUE(log.contains(": HTTP status 500")) << log.text();

    const Call picture = replyToOne(Reply{.contentType = "image/jpeg", .body = "\xff\xd8\xff"});
    ASSERT_TRUE(picture.error);
    EXPECT_EQ(picture.error->code, FCErrorNonTextMimeTypeReturned);
    EXPECT_EQ(picture.error->localizedDescription(),
              "Response is a non-text MIME type; endpoints that return images and other binary data should be "
              "fetched using NSURLRequest and NSURLConnection");

    const struct {
        const char* name;
        Reply reply;
        double timeout;
    } transportFailures[] = {
        {"reset", Reply{.body = std::string(4000, 'x'), .resetAfter = 100}, 20},
        {"cut short", Reply{.body = std::string(4000, 'x'), .cutAfter = 100}, 20},
        {"late", Reply{.body = "{}", .delaySeconds = 3}, 1},
    };
    for (const auto& c : transportFailures) {
        SCOPED_TRACE(c.name);
        const Call call = replyToOne(c.reply, c.timeout);
        ASSERT_TRUE(call.error);
        EXPECT_FALSE(call.result);
        EXPECT_EQ(call.error->domain, FacebookSDKDomain);
        EXPECT_EQ(call.error->code, FCErrorHTTPError);
        const fnd::Value& inner = call.error->userInfo[FCErrorInnerErrorKey];
        EXPECT_TRUE(inner["domain"].isString() && !inner["domain"].string().empty())
            << call.error->userInfo.description();
    }
}

TEST_F(FCRequestRepliesTest, BadBatchRepliesGiveEachHandlerOneError)
{
    const struct {
        const char* name;
        std::string body;
        int64_t first, second;
    } cases[] = {
        {"not an array", R"({"id": "1"})", FCErrorProtocolMismatch, FCErrorProtocolMismatch},
        {"too short", R"([{"code": 200, "body": "{}"}])", FCErrorProtocolMismatch, FCErrorProtocolMismatch},
        {"null, no body", R"([null, {"code": 200}])", FCErrorProtocolMismatch, FCErrorProtocolMismatch},
        {"service error, success",
         R"([{"code": 200, "body": "{\"error\": {\"message\": \"no\"}}"}, {"code": 200, "body": "{\"id\": \"2\"}"}])",
         FCErrorRequestConnectionApi, 0},
        {"not found, success", R"([{"code": 404, "body": "{}"}, {"code": 201, "body": "[1, 2]"}])", FCErrorHTTPError,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::LogCapture log;
        const Calls calls = replyToBatch(c.body);
        ASSERT_EQ(calls.size(), 2u);
        const int64_t expected[] = {c.first, c.second};
        for (size_t index = 0; index < 2; ++index) {
            const Call& call = calls[index];
            // Exactly one of a result and an error.
            EXPECT_NE(call.result.has_value(), call.error.has_value());
            EXPECT_EQ(call.error ? call.error->code : 0, expected[index]);
        }
        if (std::string(c.name) == "too short") {
            EXPECT_TRUE(log.contains("Expected 2 results, got 1")) << log.text();
        }
    }
    const Calls mixed =
        replyToBatch(R"([{"code": 200, "body": "{\"error_msg\": \"no\"}"}, {"code": 200, "body": "{\"id\": \"2\"}"}])");
    ASSERT_TRUE(mixed[0].error);
    EXPECT_EQ(statusOf(*mixed[0].error), 200);
    EXPECT_EQ(parsedOf(*mixed[0].error)["body"]["error_msg"], fnd::Value("no"));
    EXPECT_EQ(resultValue(mixed[1])["id"], fnd::Value("2"));
}

TEST_F(FCRequestRepliesTest, AnInvalidTokenClosesTheSessionBeforeTheHandlerRuns)
{
    // A session due for extension sends "me" inside a batch.
    const struct {
        int code;
        double age;
    } cases[] = {{190, 0}, {2500, 0}, {190, 2 * kDay}};
    for (const auto& [code, age] : cases) {
        SCOPED_TRACE(testing::Message() << code << " at " << age);
        auto session = openActiveSession(age, kRequestToken + std::to_string(code) + (age ? "due" : ""));
        fake->revokeToken(session->accessToken(), code);
        std::optional<FCSessionState> stateSeen;
        fnd::Value cacheSeen;
        Calls calls;
        auto connection = FCRequestConnection::init();
        connection->addRequest(FCRequest::requestForMe(),
                               [&, record = calls.handler()](FCRequestConnection& c,
                                                             const std::optional<FCGraphValue>& result,
                                                             const std::optional<fnd::Error>& error) {
                                   stateSeen = session->state();
                                   cacheSeen = FCSessionTokenCachingStrategy().fetchTokenInformation();
                                   record(c, result, error);
                               });
        run(connection, calls);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(stateSeen, FCSessionStateClosed);
        EXPECT_TRUE(cacheSeen.isNull()) << cacheSeen.description();
        ASSERT_TRUE(calls[0].error);
        EXPECT_EQ(calls[0].error->code, FCErrorHTTPError);
        EXPECT_EQ(statusOf(*calls[0].error), 400);
        EXPECT_EQ(parsedOf(*calls[0].error)["body"]["error"]["code"], fnd::Value(code));
        startOver();
    }
}

TEST_F(FCRequestRepliesTest, AServiceErrorRenewsTheSystemAccountOnlyForItsLogins)
{
    // The account store's credentials go stale with the token: a permissions
    // error (200) or an invalid session (190, 2500) asks it to renew them,
    // but only for a session that came from the system account.
    const struct {
        FCSessionLoginType loginType;
        int code;
        size_t renewals;
        FCSessionState stateAfter;
    } cases[] = {
        {FCSessionLoginTypeSystemAccount, 200, 1, FCSessionStateOpen},
        {FCSessionLoginTypeSystemAccount, 190, 1, FCSessionStateClosed},
        {FCSessionLoginTypeSystemAccount, 2500, 1, FCSessionStateClosed},
        {FCSessionLoginTypeSystemAccount, 100, 0, FCSessionStateOpen},
        {FCSessionLoginTypeFacebookApplication, 200, 0, FCSessionStateOpen},
        {FCSessionLoginTypeFacebookApplication, 190, 0, FCSessionStateClosed},
        {FCSessionLoginTypeLoginDialog, 2500, 0, FCSessionStateClosed},
    };
    for (const auto& [loginType, code, renewals, stateAfter] : cases) {
        SCOPED_TRACE(testing::Message() << "login type " << loginType << ", code " << code);
        signin_test::InstalledAccountStore installed(signin_test::grantedWithToken("SYSTEM-TOKEN"));
        const std::string token = kRequestToken + std::to_string(loginType) + "x" + std::to_string(code);
        fnd::Value::Dictionary information = cachedToken(0, token);
        information[std::string(FCTokenInformationLoginTypeLoginKey)] = int(loginType);
        ASSERT_TRUE(FCSessionTokenCachingStrategy().cacheTokenInformation(information));
        auto session = FCSession::init();
        session->openWithCompletionHandler(nullptr);
        ASSERT_EQ(session->loginType(), loginType);
        FCSession::setActiveSession(session);
        fake->revokeToken(token, code);

        const Call call = runOne(FCRequest::requestForMe());
        ASSERT_TRUE(call.error);
        EXPECT_EQ(parsedOf(*call.error)["body"]["error"]["code"], fnd::Value(code));
        EXPECT_EQ(installed.store->renewed().size(), renewals);
        EXPECT_EQ(session->state(), stateAfter);
        startOver();
    }
}

TEST_F(FCRequestRepliesTest, HandlersRunOnceInOrderOnTheStartingThread)
{
    openActiveSession();
    Calls calls;
    auto connection = FCRequestConnection::init();
    connection->addRequest(FCRequest::requestForMe(), calls.handler(1));
    connection->addRequest(FCRequest::requestForMyFriends(), calls.handler(2));
    connection->addRequest(FCRequest::requestForGraphPath("me/permissions"), calls.handler(3));
    run(connection, calls, 3);
    EXPECT_EQ(calls.tags(), (std::vector<int>{1, 2, 3}));
    for (size_t index = 0; index < calls.size(); ++index) {
        EXPECT_FALSE(calls[index].error);
        EXPECT_EQ(calls[index].thread, std::this_thread::get_id());
    }
    EXPECT_EQ(resultValue(calls[1])["data"][0]["first_name"], fnd::Value("Alex"));

    // A worker with a loop of its own, and no session anywhere.
    fake->script(FacebookFakeService::kGraphName, kScriptedPath, Reply{.body = R"({"id": "w"})"});
    Calls onWorker;
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        auto workerConnection = FCRequestConnection::init();
        workerConnection->addRequest(FCRequest::initWithSession(nullptr, "scripted"), onWorker.handler());
        workerConnection->start();
        runUntil([&] { return onWorker.size() > 0; });
    });
    worker.join();
    ASSERT_EQ(onWorker.size(), 1u);
    EXPECT_EQ(onWorker[0].thread, workerId);
    EXPECT_EQ(resultValue(onWorker[0])["id"], fnd::Value("w"));
}

TEST_F(FCRequestRepliesTest, CancellingGivesEveryHandlerCancelledOnce)
{
    fake->holdReplies(FacebookFakeService::kGraphName, "/");
    Calls calls;
    auto connection = FCRequestConnection::init();
    connection->addRequest(FCRequest::initWithSession(nullptr, "me"), calls.handler(1));
    connection->addRequest(FCRequest::initWithSession(nullptr, "me/friends"), calls.handler(2));
    connection->start();
    ASSERT_TRUE(runUntil([&] { return fake->heldReplies(FacebookFakeService::kGraphName, "/") == 1; }));
    connection->cancel();
    EXPECT_EQ(connection->state(), FCRequestConnection::Cancelled);
    ASSERT_EQ(calls.tags(), (std::vector<int>{1, 2}));
    for (size_t index = 0; index < 2; ++index) {
        ASSERT_TRUE(calls[index].error);
        EXPECT_EQ(calls[index].error->code, 1);
    }
    connection->cancel();
    fake->releaseReplies(FacebookFakeService::kGraphName, "/");
    ASSERT_FALSE(runOne(FCRequest::initWithSession(nullptr, "me")).result);  // the loop turned past the release
    EXPECT_EQ(calls.size(), 2u);
}

}  // namespace request_replies_test
}  // namespace
