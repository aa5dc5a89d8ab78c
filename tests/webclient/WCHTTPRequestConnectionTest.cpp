#include "WCHTTPRequestTestSupport.h"

#include "webclient/WCHTTPRequestErrors.h"

#include "foundation/ManualClock.h"
#include "network/NetworkErrors.h"
#include "uikit/Application.h"

#include <algorithm>
#include <fstream>

using namespace wc_request_test;

namespace {

class WCHTTPRequestConnectionTest : public WCHTTPRequestTest {
protected:
    std::shared_ptr<WCHTTPRequest> fetch(const std::string& target)
    {
        auto request = WCHTTPRequest::requestWithURL(url(target));
        request->startSynchronous();
        return request;
    }

    static size_t position(const std::vector<std::string>& lines, const std::string& line)
    {
        return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
    }
};

std::string fileText(const std::string& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

size_t requestCount(const testing_support::PythonResponder& responder)
{
    const std::string text = fileText(responder.folder + "/requests");
    size_t count = 0;
    for (size_t at = text.find("GET "); at != std::string::npos; at = text.find("GET ", at + 1))
        ++count;
    return count;
}

TEST_F(WCHTTPRequestConnectionTest, SequentialRequestsShareTheRecordAndTheSocket)
{
    auto log = std::make_shared<StreamLog>();
    WCHTTPRequest::setReadStreamFactory(loopbackStreams(log));
    auto first = fetch(httpsURL("/connection"));
    ASSERT_FALSE(first->error()) << errorText(*first);
    auto second = fetch(httpsURL("/connection"));
    ASSERT_FALSE(second->error()) << errorText(*second);
    EXPECT_EQ(second->connectionID(), first->connectionID());
    EXPECT_EQ(bodyOf(*second), bodyOf(*first)) << "nginx saw one connection";
    const auto lines = log->lines();
    ASSERT_LT(position(lines, "close 1"), lines.size()) << "the second request closes the first's stream";
    EXPECT_LT(position(lines, "open 2"), position(lines, "close 1")) << "after opening its own";
    EXPECT_EQ(WCHTTPRequest::connectionPool().size(), 1u);
}

TEST_F(WCHTTPRequestConnectionTest, AStreamIsClosedOnItsOwnLoopWhenAnotherThreadTakesItsRecord)
{
    auto log = std::make_shared<StreamLog>();
    WCHTTPRequest::setReadStreamFactory(loopbackStreams(log));
    auto first = fetch(httpURL("/connection"));
    ASSERT_FALSE(first->error()) << errorText(*first);
    auto second = WCHTTPRequest::requestWithURL(url(httpURL("/connection")));
    {
        WorkerRun run(second);
    }
    EXPECT_EQ(second->connectionID(), first->connectionID());
    EXPECT_TRUE(fnd::RunLoop::current().runUntil(
        [&] {
            const auto lines = log->lines();
            return std::find(lines.begin(), lines.end(), "close 1") != lines.end();
        },
        10))
        << "the main loop closes its stream at its next turn, in whatever mode";
}

TEST_F(WCHTTPRequestConnectionTest, AnIdleRecordPastItsExpiryIsDroppedAtTheNextRequest)
{
    auto log = std::make_shared<StreamLog>();
    WCHTTPRequest::setReadStreamFactory(loopbackStreams(log));
    auto& loop = fnd::RunLoop::current();
    auto realClock = loop.clock();
    auto clock = std::make_shared<fnd::ManualClock>(100);
    loop.setClock(clock);
    auto first = fetch(httpURL("/connection"));
    ASSERT_FALSE(first->error()) << errorText(*first);
    auto record = first->connectionInfo();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->expires, 160) << "idle for the 60 s an HTTP/1.1 answer allows";
    EXPECT_FALSE(record->request);
    clock->advance(61);
    auto second = fetch(httpURL("/connection"));
    loop.setClock(realClock);
    ASSERT_FALSE(second->error()) << errorText(*second);
    EXPECT_NE(second->connectionID(), first->connectionID());
    const auto lines = log->lines();
    EXPECT_LT(position(lines, "close 1"), position(lines, "open 2")) << "the expired stream is closed first";
    const auto pool = WCHTTPRequest::connectionPool();
    EXPECT_EQ(std::count(pool.begin(), pool.end(), record), 0);
}

TEST_F(WCHTTPRequestConnectionTest, OfSeveralIdleRecordsTheLastIsTaken)
{
    {
        std::vector<std::unique_ptr<WorkerRun>> runs;
        for (int i = 0; i < 3; ++i)
            runs.push_back(std::make_unique<WorkerRun>(WCHTTPRequest::requestWithURL(url(httpURL("/sleep")))));
    }
    const auto pool = WCHTTPRequest::connectionPool();
    ASSERT_EQ(pool.size(), 3u) << "three requests at once, three records";
    auto next = fetch(httpURL("/connection"));
    EXPECT_EQ(next->connectionID(), pool.back()->id);
}

TEST_F(WCHTTPRequestConnectionTest, ADroppedConnectionIsRetriedOnceOnANewOne)
{
    auto closing = testing_support::PythonResponder::start("close-after-response");
    const std::string target = "http://127.0.0.1:" + std::to_string(closing->port) + "/";
    auto first = fetch(target);
    ASSERT_FALSE(first->error()) << errorText(*first);
    auto second = fetch(target);
    EXPECT_FALSE(second->error()) << "the kept socket was closed by the server; one retry succeeds";
    EXPECT_EQ(second->retryCount(), 1);
    EXPECT_NE(second->connectionID(), first->connectionID());
    EXPECT_EQ(bodyOf(*second), "ok");

    auto silentClose = testing_support::PythonResponder::start("canned");
    testing_support::writeTextFile(silentClose->folder + "/reply", "");
    auto dropped = fetch("http://127.0.0.1:" + std::to_string(silentClose->port) + "/");
    EXPECT_EQ(errorCode(*dropped), WCConnectionFailureErrorType);
    EXPECT_EQ(errorText(*dropped), "A connection failure occurred");
    EXPECT_EQ(requestCount(*silentClose), 2u) << "one retry, then the failure";
    auto cause = dropped->error()->userInfo[kWCUnderlyingErrorKey];
    EXPECT_EQ(cause["code"].integerValue(), net::kCFErrorNetworkConnectionLost);
}

TEST_F(WCHTTPRequestConnectionTest, ARedirectAfterARetryMayStillRetryOnANewConnection)
{
    // Each answer leaves the connection open by HTTP/1.1's rule, and the
    // server closes it as the next request comes: every kept connection dies
    // when reused.
    auto closing = testing_support::PythonResponder::start("close-after-response");
    testing_support::writeTextFile(closing->folder + "/reply_ok", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    testing_support::writeTextFile(closing->folder + "/reply_moved",
                                   "HTTP/1.1 302 Found\r\nLocation: /ok\r\nContent-Length: 0\r\n\r\n");
    const std::string server = "http://127.0.0.1:" + std::to_string(closing->port);
    auto first = fetch(server + "/ok");
    ASSERT_FALSE(first->error()) << errorText(*first);

    // The dead idle connection costs the first attempt a retry; the
    // redirect's attempt then finds its own kept connection dead as well.
    auto moved = fetch(server + "/moved");
    EXPECT_FALSE(moved->error()) << errorText(*moved);
    EXPECT_EQ(bodyOf(*moved), "ok");
    EXPECT_EQ(moved->redirectCount(), 1);
    EXPECT_EQ(moved->retryCount(), 1) << "the retry of the redirect's attempt";
    EXPECT_EQ(requestCount(*closing), 3u) << "the first fetch, the redirect and its target, each on a new connection";
}

TEST_F(WCHTTPRequestConnectionTest, CertificateFailuresSayTheyAreAnSSLProblem)
{
    const std::string ssl =
        "A connection failure occurred: SSL problem (possibly a bad/expired/self-signed certificate)";
    auto untrusted = fetch("https://localhost:" + std::to_string(nginx().untrusted) + "/connection");
    EXPECT_EQ(errorCode(*untrusted), WCConnectionFailureErrorType);
    EXPECT_EQ(errorText(*untrusted), ssl);

    const std::vector<std::pair<int64_t, std::string>> cases = {
        {-9800, ssl},
        {-9818, ssl},
        {-9799, "A connection failure occurred"},
        {-9819, "A connection failure occurred"},
    };
    for (const auto& [status, message] : cases) {
        WCHTTPRequest::setReadStreamFactory(
            failingStreams(fnd::Error::make(net::kOSStatusErrorDomain, status, "TLS says no")));
        auto request = fetch(httpsURL("/connection"));
        EXPECT_EQ(errorCode(*request), WCConnectionFailureErrorType) << status;
        EXPECT_EQ(errorText(*request), message) << status;
    }
}

TEST_F(WCHTTPRequestConnectionTest, ASilentServerTimesOutOnTheLoopsClockAfterTheRetriesAllowed)
{
    auto silent = testing_support::PythonResponder::start("silent");
    auto request = WCHTTPRequest::requestWithURL(url("http://127.0.0.1:" + std::to_string(silent->port) + "/"));
    request->setTimeOutSeconds(10);
    auto clock = std::make_shared<fnd::ManualClock>();
    auto& application = ui::Application::sharedApplication();
    WorkerRun run(request, clock);
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return requestCount(*silent) == 1; }, 20));
    EXPECT_TRUE(application.isNetworkActivityIndicatorVisible()) << "on while the stream is scheduled";
    EXPECT_TRUE(WCHTTPRequest::isNetworkInUse());

    clock->advance(10.0);
    run.settle();
    EXPECT_FALSE(request->complete()) << "nothing at exactly 10 s";
    clock->advance(0.25);
    run.loop().wake();
    ASSERT_TRUE(run.waitUntilDone());
    EXPECT_EQ(errorCode(*request), WCRequestTimedOutErrorType);
    EXPECT_EQ(errorText(*request), "The request timed out");
    EXPECT_FALSE(application.isNetworkActivityIndicatorVisible()) << "off after the last stream";
    EXPECT_FALSE(WCHTTPRequest::isNetworkInUse());
}

TEST_F(WCHTTPRequestConnectionTest, ABodyInTheSendBufferGetsHalfAsLongAgain)
{
    auto silent = testing_support::PythonResponder::start("silent");
    auto request = WCHTTPRequest::requestWithURL(url("http://127.0.0.1:" + std::to_string(silent->port) + "/"));
    request->setTimeOutSeconds(10);
    request->setPostBody(std::make_shared<fnd::Data>(fnd::Data(100, 'b')));
    auto clock = std::make_shared<fnd::ManualClock>();
    WorkerRun run(request, clock);
    ASSERT_TRUE(
        fnd::RunLoop::current().runUntil([&] { return fileText(silent->folder + "/requests").size() > 0; }, 20));
    // The first status check sees the body sent: the last activity.
    clock->advance(0.25);
    run.settle();
    clock->advance(10.25);
    run.settle();
    EXPECT_FALSE(request->complete()) << "an upload is not timed out after 10 s";
    clock->advance(4.75);
    run.settle();
    EXPECT_FALSE(request->complete()) << "nor after exactly 15 s";
    clock->advance(0.25);
    run.loop().wake();
    ASSERT_TRUE(run.waitUntilDone());
    EXPECT_EQ(errorCode(*request), WCRequestTimedOutErrorType);
    EXPECT_EQ(request->requestMethod(), "POST") << "a GET with a body goes as POST";
}

TEST_F(WCHTTPRequestConnectionTest, TimeOutsRestartTheRequestAsOftenAsAllowed)
{
    auto silent = testing_support::PythonResponder::start("silent");
    auto request = WCHTTPRequest::requestWithURL(url("http://127.0.0.1:" + std::to_string(silent->port) + "/"));
    request->setTimeOutSeconds(10);
    request->setNumberOfTimesToRetryOnTimeout(2);
    auto clock = std::make_shared<fnd::ManualClock>();
    WorkerRun run(request, clock);
    for (size_t attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return requestCount(*silent) == attempt; }, 20))
            << "attempt " << attempt;
        EXPECT_FALSE(request->complete());
        clock->advance(10.25);
        run.loop().wake();
    }
    ASSERT_TRUE(run.waitUntilDone());
    EXPECT_EQ(errorCode(*request), WCRequestTimedOutErrorType);
    EXPECT_EQ(request->retryCount(), 2);
    EXPECT_EQ(requestCount(*silent), 3u);
}

}  // namespace
