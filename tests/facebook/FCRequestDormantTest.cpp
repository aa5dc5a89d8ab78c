// The members nothing in the application calls yet: the older delegate
// interface, cached starts, an HTTP request given from outside, posting a
// graph object, the places search, and misuse of the order.

#include "FCRequestTestSupport.h"

#include "facebook/core/FCErrorDomain.h"
#include "facebook/core/FCMisuse.h"

#include "support/LogCapture.h"

#include "foundation/StringFormat.h"

namespace {
// The request support is opened in this file's own namespace: the transfer
// tests compiled after it in a batch have a support of the same names.
namespace request_dormant_test {

using namespace request_test;
using Reply = FacebookFakeService::Reply;

class FCRequestDormantTest : public RequestTest {
protected:
    // A connection already started with one request for "once", which the
    // fake answers; the request's end reaches `calls`.
    std::shared_ptr<FCRequestConnection> connectionStartedOnce(Calls& calls)
    {
        fake->script(FacebookFakeService::kGraphName, "/once", Reply{.body = "{}"});
        auto connection = FCRequestConnection::init();
        connection->addRequest(FCRequest::initWithSession(nullptr, "once"), calls.handler());
        connection->start();
        return connection;
    }
};

struct RecordingDelegate : FCRequestDelegate {
    std::vector<std::string> messages;
    fnd::Value loaded;
    void requestLoading(FCRequest&) override { messages.push_back("loading"); }
    void requestDidReceiveResponse(FCRequest&, const net::HTTPURLResponse& response) override
    {
        messages.push_back(fnd::format("response %d", response.statusCode()));
    }
    void requestDidLoadRawResponse(FCRequest&, const fnd::Data& data) override
    {
        messages.push_back(fnd::format("raw %d", data.size()));
    }
    void requestDidLoad(FCRequest&, const fnd::Value& result) override
    {
        messages.push_back("load");
        loaded = result;
    }
    void requestDidFailWithError(FCRequest&, const fnd::Error& error) override
    {
        messages.push_back(fnd::format("fail %d", error.code));
    }
};

TEST_F(FCRequestDormantTest, TheOlderDelegateHearsTheRequestsEnd)
{
    auto session = openActiveSession();
    auto delegate = std::make_shared<RecordingDelegate>();
    auto request = FCRequest::requestForMe();
    request->setDelegate(delegate);
    auto connection = FCRequestConnection::init();
    connection->addRequest(request, nullptr);
    connection->start();
    EXPECT_TRUE(request->loading());
    ASSERT_TRUE(runUntil([&] { return request->state() == FCRequest::kStateFinished; }));
    const std::string body = R"({"id": "100001", "name": "Test User"})";
    EXPECT_EQ(delegate->messages,
              (std::vector<std::string>{"loading", "response 200", fnd::format("raw %d", body.size()), "load"}));
    EXPECT_EQ(delegate->loaded["name"], fnd::Value("Test User"));

    // An invalid token: the request marks the session expired and closes it.
    fake->revokeToken(kRequestToken);
    auto failing = FCRequest::requestForMe();
    failing->setDelegate(delegate);
    auto second = FCRequestConnection::init();
    second->addRequest(failing, nullptr);
    second->start();
    ASSERT_TRUE(runUntil([&] { return failing->state() == FCRequest::kStateFinished; }));
    EXPECT_EQ(delegate->messages.back(), "fail 5");
    EXPECT_TRUE(failing->sessionDidExpire());
    ASSERT_TRUE(failing->error());
    EXPECT_EQ(session->state(), FCSessionStateClosed);
}

TEST_F(FCRequestDormantTest, ACacheIdentityKeepsOnlySuccessfulReplies)
{
    fake->script(FacebookFakeService::kGraphName, "/cached", Reply{.body = R"({"n": 1})"});
    auto start = [&](bool skip) {
        Calls calls;
        auto connection = FCRequestConnection::init();
        connection->addRequest(FCRequest::initWithSession(nullptr, "cached"), calls.handler());
        connection->startWithCacheIdentity("album", skip);
        EXPECT_TRUE(runUntil([&] { return calls.size() == 1; }));
        return std::make_pair(connection->isResultFromCache(), resultValue(calls[0]));
    };
    EXPECT_EQ(start(true), std::make_pair(false, fnd::Value::dictionary({{"n", 1}})));
    fake->script(FacebookFakeService::kGraphName, "/cached", Reply{.body = R"({"n": 2})"});
    // Kept under the identity: answered without a transfer.
    EXPECT_EQ(start(true), std::make_pair(true, fnd::Value::dictionary({{"n", 1}})));
    EXPECT_EQ(start(false), std::make_pair(false, fnd::Value::dictionary({{"n", 2}})));
    EXPECT_EQ(fake->hitCount(FacebookFakeService::kGraphName, "/cached"), 2);

    // An error is never kept.
    fake->script(FacebookFakeService::kGraphName, "/failing", Reply{.status = 500, .body = "{}"});
    for (int round = 0; round < 2; ++round) {
        Calls calls;
        auto connection = FCRequestConnection::init();
        connection->addRequest(FCRequest::initWithSession(nullptr, "failing"), calls.handler());
        connection->startWithCacheIdentity("album", true);
        ASSERT_TRUE(runUntil([&] { return calls.size() == 1; }));
        EXPECT_TRUE(calls[0].error);
    }
    EXPECT_EQ(fake->hitCount(FacebookFakeService::kGraphName, "/failing"), 2);
}

TEST_F(FCRequestDormantTest, AnHTTPRequestGivenFromOutsideIsSentAsGiven)
{
    fake->script(FacebookFakeService::kGraphName, "/outside", Reply{.body = R"({"ok": true})"});
    net::URLRequest given(*fnd::URL::parse(fake->url(FacebookFakeService::kGraphName, "/outside?x=1")));
    given.setHTTPMethod("GET");
    Calls calls;
    auto connection = FCRequestConnection::init();
    connection->addRequest(FCRequest::initWithSession(nullptr, "ignored"), calls.handler());
    connection->setUrlRequest(given);
    EXPECT_EQ(connection->state(), FCRequestConnection::RequestGiven);
    run(connection, calls);
    EXPECT_EQ(resultValue(calls[0])["ok"], fnd::Value(true));
    const auto sent = graphRequests("/outside");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query, (std::vector<std::pair<std::string, std::string>>{{"x", "1"}}));
    EXPECT_EQ(sent[0].header("user-agent"), "FCiOSSDK.3.1.1");
}

TEST_F(FCRequestDormantTest, PostingAGraphObjectAndSearchingPlaces)
{
    openActiveSession();
    FCGraphObject object;
    object.setObject("Hello", "message");
    Calls calls;
    FCRequestConnection::startForPostWithGraphPath("me/feed", object, calls.handler());
    ASSERT_TRUE(runUntil([&] { return calls.size() == 1; }));
    EXPECT_EQ(resultValue(calls[0])["message"], fnd::Value("Hello"));

    fake->script(FacebookFakeService::kGraphName, "/search", Reply{.body = R"({"data": []})"});
    Calls places;
    FCRequestConnection::startForPlacesSearchAtCoordinate(52.5, 13.25, 1000, 20, "coffee", places.handler());
    ASSERT_TRUE(runUntil([&] { return places.size() == 1; }));
    const auto sent = graphRequests("/search");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(queryValue(sent[0], "type"), "place");
    EXPECT_EQ(queryValue(sent[0], "limit"), "20");
    EXPECT_EQ(queryValue(sent[0], "center"), "52.500000,13.250000");
    EXPECT_EQ(queryValue(sent[0], "distance"), "1000");
    EXPECT_EQ(queryValue(sent[0], "q"), "coffee");
    EXPECT_EQ(FCRequest::requestForPlacesSearchAtCoordinate(1, 2, 3, 4, "")->parameters().find("q"), nullptr);
}

TEST_F(FCRequestDormantTest, DescriptionsNameTheRequests)
{
    FCGraphObject object;
    object.setObject("42", "id");
    auto request = FCRequest::initForPostWithSession(nullptr, "me/feed", object);
    const std::string text = request->description();
    EXPECT_TRUE(text.starts_with("<FCRequest: 0x")) << text;
    EXPECT_NE(text.find(", graphPath: me/feed, graphObject: "), std::string::npos) << text;
    EXPECT_NE(text.find(" (id=42), HTTPMethod: POST, parameters: {migration_bundle = fcclient:20121003}>"),
              std::string::npos)
        << text;
    auto connection = FCRequestConnection::init();
    connection->addRequest(request, nullptr, "first");
    const std::string connectionText = connection->description();
    EXPECT_TRUE(connectionText.starts_with("<FCRequestConnection: 0x")) << connectionText;
    EXPECT_NE(connectionText.find(", 1 request(s): (\n<FCRequestMetadata: 0x"), std::string::npos) << connectionText;
    EXPECT_NE(connectionText.find("batchEntryName: first"), std::string::npos);
    EXPECT_TRUE(connectionText.ends_with(">\n)>")) << connectionText;
}

TEST_F(FCRequestDormantTest, UsingAConnectionOutOfOrderChangesNothing)
{
    const FCMisusePolicyScope shipped(FCMisusePolicy::LogAndRefuse);
    Calls calls;
    auto connection = connectionStartedOnce(calls);
    testing_support::LogCapture log;
    connection->start();
    connection->addRequest(FCRequest::initWithSession(nullptr, "once"), calls.handler());
    connection->setUrlRequest(net::URLRequest());
    EXPECT_TRUE(log.contains("Cannot call start again after calling start or cancel.")) << log.text();
    EXPECT_TRUE(log.contains("Requests must be added before starting or cancelling."));
    EXPECT_TRUE(log.contains("Cannot set urlRequest after starting or cancelling."));
    ASSERT_TRUE(runUntil([&] { return calls.size() == 1; }));
    EXPECT_EQ(connection->requests().size(), 1u);
    EXPECT_EQ(fake->hitCount(FacebookFakeService::kGraphName, "/once"), 1);
}

// A development build stops at the misuse, where the fault was made.
TEST_F(FCRequestDormantTest, UsingAConnectionOutOfOrderStopsADevelopmentBuild)
{
    const FCMisusePolicyScope development(FCMisusePolicy::Stop);
    Calls calls;
    auto connection = connectionStartedOnce(calls);
    EXPECT_DEATH(connection->start(), "Cannot call start again after calling start or cancel.");
    ASSERT_TRUE(runUntil([&] { return calls.size() == 1; }));
    EXPECT_EQ(fake->hitCount(FacebookFakeService::kGraphName, "/once"), 1);
}

}  // namespace request_dormant_test
}  // namespace
