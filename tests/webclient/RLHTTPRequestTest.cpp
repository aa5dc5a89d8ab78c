#include "RLHTTPTestSupport.h"

#include "webclient/RLHTTPRequest.h"

#include "foundation/FileManager.h"
#include "foundation/InputStream.h"
#include "network/ProxySettings.h"
#include "support/LogCapture.h"
#include "support/loopback/TestServers.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {
// The support's names are opened in this file's own namespace, not for the
// files compiled after it in a batch, which have a support of their own.
namespace rlhttp_request_test {

using namespace rlhttp_test;

constexpr uint64_t kNotGiven = RLHTTPRequest::kLengthNotGiven;

struct RequestWithRecorder {
    std::shared_ptr<RLHTTPRequest> request = std::make_shared<RLHTTPRequest>();
    std::shared_ptr<RecordingRequestDelegate> delegate = std::make_shared<RecordingRequestDelegate>();
    RequestWithRecorder() { request->setDelegate(delegate); }
    bool runToEnd()
    {
        return runUntil([this] { return delegate->ended(); });
    }
};

PathResponder& responder()
{
    static auto server = PathResponder::start();
    return *server;
}

std::unique_ptr<fnd::InputStream> streamOf(const std::string& content)
{
    return fnd::InputStream::withData(bytes(content));
}

TEST(RLHTTPRequestTest, RefusesWhatItCannotStartAndLeavesARunningRequestAlone)
{
    RequestWithRecorder running;
    ASSERT_TRUE(running.request->performMethod(RLHTTPRequestGETMethod, nginxURL("/connection")));
    EXPECT_FALSE(running.request->performMethod(RLHTTPRequestGETMethod, nginxURL("/echo")));
    EXPECT_FALSE(running.request->performMethod(RLHTTPRequestPOSTMethod, nginxURL("/echo"), streamOf("x"), 1));
    {
        testing_support::LogCapture log;
        running.request->setReadBufferSize(64);
        EXPECT_EQ(running.request->readBufferSize(), RLHTTPRequest::kDefaultReadBufferSize);
        EXPECT_TRUE(log.contains("while the request is running")) << log.text();
    }
    ASSERT_TRUE(running.runToEnd());
    EXPECT_EQ(running.delegate->completed, 1);
    EXPECT_EQ(running.delegate->status, 200u);
    EXPECT_FALSE(running.request->receivedData().empty());

    RequestWithRecorder noURL;
    EXPECT_FALSE(noURL.request->performMethod(RLHTTPRequestGETMethod, std::nullopt));
    EXPECT_FALSE(noURL.request->isRunning());
    settle();
    EXPECT_TRUE(noURL.delegate->events.empty());

    testing_support::LogCapture log;
    noURL.request->setReadBufferSize(0);
    EXPECT_EQ(noURL.request->readBufferSize(), RLHTTPRequest::kDefaultReadBufferSize);
    EXPECT_TRUE(log.contains("must be above 0")) << log.text();
    noURL.request->setReadBufferSize(7);
    EXPECT_EQ(noURL.request->readBufferSize(), 7u);
}

TEST(RLHTTPRequestTest, TheServerSeesTheFramingAndFieldsAsset)
{
    const std::string body = "the body\r\n0\r\n\r\nwith chunk-like bytes";
    struct Case {
        const char* name;
        std::function<bool(RLHTTPRequest&)> start;
        std::vector<std::string> fields;  // lines the server must see
        std::vector<std::string> absent;  // field names it must not see
        std::string expectedBody;
    };
    const fnd::URL echo = responder().url("/echo");
    const Case cases[] = {
        {"stream, size 0",
         [&](RLHTTPRequest& r) { return r.performMethod(RLHTTPRequestPOSTMethod, echo, streamOf(body), 0); },
         {"Transfer-Encoding: chunked"},
         {"Content-Length"},
         body},
        {"stream, size not given",
         [&](RLHTTPRequest& r) { return r.performMethod(RLHTTPRequestPOSTMethod, echo, streamOf(body), kNotGiven); },
         {"Transfer-Encoding: chunked"},
         {"Content-Length"},
         body},
        {"stream of known size",
         [&](RLHTTPRequest& r) { return r.performMethod(RLHTTPRequestPOSTMethod, echo, streamOf(body), body.size()); },
         {"Content-Length: " + std::to_string(body.size())},
         {"Transfer-Encoding"},
         body},
        {"memory body",
         [&](RLHTTPRequest& r) { return r.performMethod(RLHTTPRequestPOSTMethod, echo, bytes(body)); },
         {"Content-Length: " + std::to_string(body.size())},
         {"Transfer-Encoding"},
         body},
        {"empty memory body",
         [&](RLHTTPRequest& r) { return r.performMethod(RLHTTPRequestGETMethod, echo, {}); },
         {},
         {"Content-Length", "Transfer-Encoding", "User-Agent", "Content-Type"},
         ""},
        {"Content-Length from the caller's fields",
         [&](RLHTTPRequest& r) {
             r.setRequestHeader({{"Content-Length", "5"}, {"X-Extra", "1"}});
             return r.performMethod(RLHTTPRequestPOSTMethod, echo, streamOf("12345"), kNotGiven);
         },
         {"Content-Length: 5", "X-Extra: 1"},
         {"Transfer-Encoding"},
         "12345"},
        {"user agent and content type",
         [&](RLHTTPRequest& r) {
             r.setUserAgent("Kestrova-Test/1");
             r.setContentType(std::string(RLHTTPRequestWWWFormURLEncodedContentType));
             return r.performMethod(RLHTTPRequestPOSTMethod, echo, bytes("a=1"));
         },
         {"User-Agent: Kestrova-Test/1", "Content-Type: application/x-www-form-urlencoded", "Content-Length: 3"},
         {},
         "a=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestWithRecorder r;
        ASSERT_TRUE(c.start(*r.request));
        ASSERT_TRUE(r.runToEnd());
        ASSERT_EQ(r.delegate->completed, 1) << (r.delegate->failures.empty() ? "" : r.delegate->failures[0]);
        SeenRequest seen = seenRequest(r.request->receivedData());
        for (const auto& line : c.fields)
            EXPECT_TRUE(seen.hasField(line)) << line << "\n" << seen.head;
        for (const auto& name : c.absent)
            EXPECT_FALSE(seen.hasFieldNamed(name)) << name << "\n" << seen.head;
        EXPECT_EQ(seen.body, c.expectedBody);
    }
}

TEST(RLHTTPRequestTest, ProgressOfAStreamedBodyReportsItsTotal)
{
    // The silent path reads the whole request and never answers, so the
    // send tracker is still there for the tick that sees the body gone.
    struct Case {
        uint64_t knownSize;
        uint64_t total;
    };
    const std::string body = "0123456789";
    for (const Case c : {Case{0, kNotGiven}, Case{kNotGiven, kNotGiven}, Case{10, 10}}) {
        SCOPED_TRACE(c.knownSize);
        ManualClockScope clock;
        RequestWithRecorder r;
        const size_t before = responder().requests().size();
        ASSERT_TRUE(
            r.request->performMethod(RLHTTPRequestPOSTMethod, responder().url("/silent"), streamOf(body), c.knownSize));
        ASSERT_TRUE(runUntil([&] { return responder().requests().size() > before; }));
        clock.advanceSeconds(1);
        ASSERT_EQ(r.delegate->sent.size(), 1u);
        EXPECT_EQ(r.delegate->sent[0].sent, body.size());
        EXPECT_EQ(r.delegate->sent[0].total, c.total);
        r.request->cancelWithoutDelegateMessage();
    }
}

TEST(RLHTTPRequestTest, AMebibyteStreamedWithItsSizeCountsUpToItsTotal)
{
    constexpr uint64_t kSize = 1 << 20;
    ManualClockScope clock;
    auto slow = testing_support::PythonResponder::start("slow-reader");
    RequestWithRecorder r;
    std::string body(kSize, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7);
    auto url = fnd::URL::parse("http://127.0.0.1:" + std::to_string(slow->port) + "/upload");
    ASSERT_TRUE(r.request->performMethod(RLHTTPRequestPOSTMethod, url, streamOf(body), kSize));
    // The reader holds back, so some of the body waits in the socket while
    // the tracker ticks; then it reads everything and answers.
    for (int tick = 0; tick < 50 && r.delegate->sent.empty(); ++tick) {
        fnd::RunLoop::current().runUntil([] { return false; }, 0.05);
        clock.advanceSeconds(1);
    }
    ASSERT_FALSE(r.delegate->sent.empty());
    testing_support::writeTextFile(slow->folder + "/resume", "");
    for (int tick = 0; tick < 200 && !r.delegate->ended(); ++tick) {
        fnd::RunLoop::current().runUntil([&] { return r.delegate->ended(); }, 0.05);
        clock.advanceSeconds(1);
    }
    ASSERT_EQ(r.delegate->completed, 1);
    EXPECT_EQ(text(r.request->receivedData()), std::to_string(kSize));
    const auto& sent = r.delegate->sent;
    ASSERT_GE(sent.size(), 2u);
    for (size_t i = 0; i + 1 < sent.size(); ++i) {
        EXPECT_EQ(sent[i].total, kSize);
        if (i > 0) {
            EXPECT_GT(sent[i].sent, sent[i - 1].sent);
        }
    }
    EXPECT_EQ(sent.back().sent, kSize);
    EXPECT_EQ(sent.back().total, kSize);
}

TEST(RLHTTPRequestTest, ARedirectIsFollowedAndTheBodyKeptAfterTheEnd)
{
    RequestWithRecorder r;
    std::vector<uint8_t> bodyInCompletion;
    uint64_t expectedInCompletion = 0;
    r.delegate->onComplete = [&](RLHTTPRequest& request) {
        bodyInCompletion = request.receivedData();
        expectedInCompletion = request.expectedDataLength();
    };
    ASSERT_TRUE(r.request->performMethod(RLHTTPRequestGETMethod, nginxURL("/redirect/302")));
    ASSERT_TRUE(r.runToEnd());
    ASSERT_EQ(r.delegate->completed, 1);
    EXPECT_EQ(r.delegate->status, 200u);
    EXPECT_EQ(r.delegate->finalURL, nginxURL("/connection"));
    const std::vector<uint8_t> body = r.request->receivedData();
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(bodyInCompletion, body);
    EXPECT_EQ(expectedInCompletion, kNotGiven);
    ASSERT_FALSE(r.delegate->received.empty());
    for (const auto& [soFar, expected] : r.delegate->received)
        EXPECT_EQ(expected, body.size());
    EXPECT_EQ(r.delegate->received.back().first, body.size());
    EXPECT_EQ(r.request->expectedDataLength(), kNotGiven);
    EXPECT_EQ(r.request->receivedContentType(), "text/plain");

    EXPECT_EQ(r.request->getReceivedDataAndDetachFromRequest(), body);
    EXPECT_TRUE(r.request->receivedData().empty());
    EXPECT_EQ(r.request->receivedContentType(), std::nullopt);
}

TEST(RLHTTPRequestTest, StatusWithoutBodyStoppingInsideItAndCancels)
{
    {
        SCOPED_TRACE("204");
        RequestWithRecorder r;
        ASSERT_TRUE(r.request->performMethod(RLHTTPRequestGETMethod, responder().url("/status/204")));
        ASSERT_TRUE(r.runToEnd());
        EXPECT_EQ(r.delegate->events, (std::vector<std::string>{"status", "complete"}));
        EXPECT_EQ(r.delegate->status, 204u);
        EXPECT_FALSE(r.delegate->runningWhenEnded);
    }
    {
        SCOPED_TRACE("stopped inside the status message");
        RequestWithRecorder r;
        r.delegate->onStatus = [](RLHTTPRequest& request) { request.cancelWithoutDelegateMessage(); };
        const size_t before = responder().requests().size();
        ASSERT_TRUE(r.request->performMethod(RLHTTPRequestGETMethod, responder().url("/status/200")));
        ASSERT_TRUE(runUntil([&] { return !r.request->isRunning(); }));
        ASSERT_TRUE(runUntil([&] { return responder().requests().size() > before; }));
        settle();
        EXPECT_EQ(r.delegate->events, std::vector<std::string>{"status"});
        EXPECT_TRUE(r.request->receivedData().empty());
    }
    for (bool silently : {false, true}) {
        SCOPED_TRACE(silently ? "cancelWithoutDelegateMessage" : "cancel");
        RequestWithRecorder r;
        const size_t before = responder().requests().size();
        ASSERT_TRUE(r.request->performMethod(RLHTTPRequestGETMethod, responder().url("/silent")));
        // Cancelled once the server holds it: one cancelled on its way would
        // reach the server some time later, inside another test's count.
        ASSERT_TRUE(runUntil([&] { return responder().requests().size() > before; }));
        if (silently)
            r.request->cancelWithoutDelegateMessage();
        else
            r.request->cancel();
        EXPECT_FALSE(r.request->isRunning());
        settle();
        EXPECT_EQ(r.delegate->events, silently ? std::vector<std::string>{} : std::vector<std::string>{"cancel"});
    }
}

TEST(RLHTTPRequestTest, TheExpectedLengthIsTheOneTheBodyIsFramedBy)
{
    auto server = testing_support::startStrayLengthResponder();
    const std::string target = "http://127.0.0.1:" + std::to_string(server->port);
    const std::pair<const char*, uint64_t> cases[] = {{"/stray", kNotGiven}, {"/list", 5}};
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        RequestWithRecorder r;
        ASSERT_TRUE(r.request->performMethod(RLHTTPRequestGETMethod, *fnd::URL::parse(target + path)));
        ASSERT_TRUE(r.runToEnd());
        ASSERT_EQ(r.delegate->completed, 1);
        EXPECT_EQ(text(r.request->receivedData()), "hello");
        ASSERT_FALSE(r.delegate->received.empty());
        for (const auto& [soFar, total] : r.delegate->received)
            EXPECT_EQ(total, expected) << "the expected total with " << soFar << " bytes";
    }
}

class TakingDelegate final : public RecordingRequestDelegate {
public:
    bool respondsToHttpRequestWriteReceivedBytes() const override { return true; }
    void httpRequestWriteReceivedBytes(RLHTTPRequest&, const uint8_t* data, size_t size, uint64_t expected) override
    {
        taken.append(reinterpret_cast<const char*>(data), size);
        expectedTotals.push_back(expected);
    }
    std::string taken;
    std::vector<uint64_t> expectedTotals;
};

TEST(RLHTTPRequestTest, ADelegateTakingTheBytesGetsEveryOne)
{
    std::string content(300000, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i % 251);
    testing_support::writeTextFile(nginx().root + "/taken.bin", content);

    auto request = std::make_shared<RLHTTPRequest>();
    auto delegate = std::make_shared<TakingDelegate>();
    request->setDelegate(delegate);
    request->setReadBufferSize(1000);
    ASSERT_TRUE(request->performMethod(RLHTTPRequestGETMethod, nginxURL("/files/taken.bin")));
    ASSERT_TRUE(runUntil([&] { return delegate->ended(); }));
    ASSERT_EQ(delegate->completed, 1);
    EXPECT_EQ(delegate->taken, content);
    EXPECT_TRUE(request->receivedData().empty());
    EXPECT_TRUE(delegate->received.empty());
    ASSERT_FALSE(delegate->expectedTotals.empty());
    EXPECT_EQ(delegate->expectedTotals.front(), content.size());
}

TEST(RLHTTPRequestTest, StallsAndResetsAreToldOnceAfterTheCleanUp)
{
    struct Case {
        const char* path;
        std::string body;
        bool stalls;  // else the connection is reset
        std::string_view error;
    };
    const Case cases[] = {
        {"/silent", "taken, never answered", true, RLHTTPRequestTimeoutError},
        {"/partial", "", true, RLHTTPRequestTimeoutError},
        {"/reset", "x", false, RLHTTPRequestConnectionError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ManualClockScope clock;
        RequestWithRecorder r;
        const size_t before = responder().requests().size();
        ASSERT_TRUE(r.request->performMethod(c.body.empty() ? RLHTTPRequestGETMethod : RLHTTPRequestPOSTMethod,
                                             responder().url(c.path), bytes(c.body)));
        ASSERT_TRUE(runUntil([&] { return responder().requests().size() > before; }));
        if (!c.stalls) {
            ASSERT_TRUE(r.runToEnd());
        } else {
            // The last progress: the tracker's look that saw the body gone,
            // or the arrival of the first part of the response.
            if (!c.body.empty()) {
                clock.advanceSeconds(1);
                ASSERT_EQ(r.delegate->sent.size(), 1u);
                EXPECT_EQ(r.delegate->sent[0].sent, c.body.size());
            } else {
                ASSERT_TRUE(runUntil([&] { return !r.delegate->received.empty(); }));
            }
            clock.advanceSeconds(static_cast<int>(r.delegate->lastProgressAt + 10 - clock.now()));
            EXPECT_TRUE(r.delegate->failures.empty()) << "failed 10 s after the last progress";
            clock.advanceSeconds(1);
        }
        ASSERT_EQ(r.delegate->failures, std::vector<std::string>{std::string(c.error)});
        EXPECT_FALSE(r.delegate->runningWhenEnded);
        EXPECT_FALSE(r.request->isRunning());
        clock.advanceSeconds(15);
        EXPECT_EQ(r.delegate->failures.size(), 1u);
        EXPECT_EQ(responder().requests().size(), before + 1) << "no retry";
    }
}

TEST(RLHTTPRequestTest, WaitingStartsReturnOnceTheirRequestHasEnded)
{
    RequestWithRecorder r;
    r.request->setShouldWaitUntilDone(true);
    std::vector<std::string> order;
    bool otherSourceServed = false;
    fnd::RunLoop::current().performAfterDelay(0, [&] { otherSourceServed = true; });
    bool nestedStarted = false;
    r.delegate->onComplete = [&](RLHTTPRequest& request) {
        order.push_back("complete " + std::to_string(r.delegate->completed));
        if (nestedStarted)
            return;
        nestedStarted = true;
        bool started = request.performMethod(RLHTTPRequestGETMethod, nginxURL("/connection"));
        order.push_back(std::string("nested start returned ") + (started ? "YES" : "NO"));
    };
    ASSERT_TRUE(r.request->performMethod(RLHTTPRequestGETMethod, responder().url("/status/200")));
    order.push_back("outer start returned");
    EXPECT_FALSE(r.request->isRunning());
    EXPECT_TRUE(otherSourceServed);
    EXPECT_EQ(
        order,
        (std::vector<std::string>{"complete 1", "complete 2", "nested start returned YES", "outer start returned"}));
}

TEST(RLHTTPRequestTest, AWaitingStartTimesOutOnItsOwnLoopsClock)
{
    const size_t before = responder().requests().size();
    auto clock = std::make_shared<fnd::ManualClock>(50.0);
    // The worker's loop is held here: the worker ends (and its thread's loop
    // would go) as soon as the start times out, while the test still wakes it.
    std::promise<std::shared_ptr<fnd::RunLoop>> loopReady;
    std::promise<std::vector<std::string>> outcome;
    std::thread worker([&] {
        fnd::RunLoop& loop = fnd::RunLoop::current();
        loop.setClock(clock);
        loopReady.set_value(loop.shared_from_this());
        RequestWithRecorder r;
        r.request->setShouldWaitUntilDone(true);
        bool started = r.request->performMethod(RLHTTPRequestGETMethod, responder().url("/silent"));
        std::vector<std::string> told = r.delegate->failures;
        told.insert(told.begin(), started ? "YES" : "NO");
        outcome.set_value(told);
    });
    const std::shared_ptr<fnd::RunLoop> workerLoop = loopReady.get_future().get();
    auto result = outcome.get_future();
    ASSERT_TRUE(runUntil([&] { return responder().requests().size() > before; }));
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    // The blocked start cannot move its clock: the test does, and wakes it.
    for (int second = 0; second < 12; ++second) {
        clock->advance(1.0);
        workerLoop->wake();
    }
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    worker.join();
    EXPECT_EQ(result.get(), (std::vector<std::string>{"YES", std::string(RLHTTPRequestTimeoutError)}));
}

TEST(RLHTTPRequestTest, TheSystemProxyCarriesTheRequest)
{
    auto proxy = testing_support::TinyproxyServer::start({});
    RLHTTPRequest::setProxySettings(
        net::ProxySettings::fromEnvironment({{"http_proxy", "http://127.0.0.1:" + std::to_string(proxy->port)}}));
    RequestWithRecorder r;
    ASSERT_TRUE(r.request->performMethod(RLHTTPRequestGETMethod, nginxURL("/via")));
    ASSERT_TRUE(r.runToEnd());
    RLHTTPRequest::setProxySettings(nullptr);
    ASSERT_EQ(r.delegate->completed, 1);
    EXPECT_NE(text(r.request->receivedData()).find("tinyproxy"), std::string::npos) << text(r.request->receivedData());
}

}  // namespace rlhttp_request_test
}  // namespace
