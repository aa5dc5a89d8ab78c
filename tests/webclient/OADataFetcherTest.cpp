#include "OAFakeService.h"

#include "webclient/OCDataFetcher.h"

#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <string>

namespace oa_data_fetcher_test {

using oa_fake_service::fetch;
using oa_fake_service::OAFakeService;
using oa_fake_service::signedRequest;

class OADataFetcher : public testing::Test {
protected:
    std::unique_ptr<OAFakeService> service = OAFakeService::start();
};

TEST_F(OADataFetcher, StatusBelow400SucceedsAndAbovePassesTheAnswerOn)
{
    for (int status : {200, 399, 400, 503}) {
        SCOPED_TRACE(status);
        auto outcome = fetch(signedRequest(service->url("plain/status/" + std::to_string(status)), "GET"));
        ASSERT_TRUE(outcome->finished) << service->log();
        EXPECT_EQ(outcome->ticket->didSucceed(), status < 400);
        EXPECT_EQ(outcome->ticket->response()->statusCode(), status);
        EXPECT_EQ(outcome->ticket->body(), "status " + std::to_string(status));
        EXPECT_EQ(outcome->data, outcome->ticket->data());
    }
}

TEST_F(OADataFetcher, RefusedConnectionFailsWithoutResponse)
{
    const int closedPort = testing_support::freeLoopbackPort();
    auto outcome = fetch(signedRequest("https://127.0.0.1:" + std::to_string(closedPort) + "/x", "GET"));
    ASSERT_TRUE(outcome->failed);
    EXPECT_FALSE(outcome->ticket->didSucceed());
    EXPECT_FALSE(outcome->ticket->response());
    EXPECT_FALSE(outcome->error->domain.empty());
}

TEST_F(OADataFetcher, KeepsOnlyTheLastResponsesBytesAndReadsBodiesStrictly)
{
    auto redirected = fetch(signedRequest(service->url("plain/redirect"), "GET"));
    ASSERT_TRUE(redirected->finished);
    EXPECT_EQ(redirected->ticket->body(), "status 200");

    auto empty = fetch(signedRequest(service->url("plain/empty"), "GET"));
    ASSERT_TRUE(empty->finished);
    EXPECT_TRUE(empty->ticket->didSucceed());
    EXPECT_EQ(empty->ticket->body(), std::nullopt);

    auto binary = fetch(signedRequest(service->url("plain/binary"), "GET"));
    ASSERT_TRUE(binary->finished);
    EXPECT_EQ(binary->ticket->data().size(), 5u);
    EXPECT_EQ(binary->ticket->body(), std::nullopt);
}

TEST_F(OADataFetcher, AFetcherLetGoOfAtOnceStillDeliversAndPreparesTheSameHeader)
{
    auto request = signedRequest(service->url("api/user"), "GET");
    request->prepare();
    const auto prepared = request->valueForHTTPHeaderField("Authorization");

    auto recorder = std::make_shared<oa_fake_service::FetchRecorder>();
    {
        auto fetcher = OCDataFetcher::create();
        fetcher->fetchDataWithRequest<oa_fake_service::FetchRecorder>(
            request, recorder, &oa_fake_service::FetchRecorder::didFinish, &oa_fake_service::FetchRecorder::didFail);
    }
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return recorder->ended(); }, 20));
    EXPECT_TRUE(recorder->finished);
    EXPECT_EQ(recorder->ticket->request(), request);
    EXPECT_EQ(request->valueForHTTPHeaderField("Authorization"), prepared);
    // Signed and checked: refused only for want of an access token.
    EXPECT_EQ(recorder->ticket->body(), "oauth_problem=token_rejected");
}

TEST_F(OADataFetcher, ADelegateThatIsGoneHearsNothing)
{
    auto recorder = std::make_shared<oa_fake_service::FetchRecorder>();
    std::weak_ptr<oa_fake_service::FetchRecorder> watcher = recorder;
    auto fetcher = OCDataFetcher::create();
    fetcher->fetchDataWithRequest<oa_fake_service::FetchRecorder>(
        signedRequest(service->url("plain/status/200"), "GET"), recorder, &oa_fake_service::FetchRecorder::didFinish,
        &oa_fake_service::FetchRecorder::didFail);
    recorder.reset();
    EXPECT_TRUE(watcher.expired());
    // The load still runs to its end, and its end calls nobody.
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return service->requests().size() == 1; }, 20));
}

}  // namespace oa_data_fetcher_test
