#include "WCHTTPRequestProgressTestSupport.h"

#include "foundation/ManualClock.h"
#include "foundation/Thread.h"
#include "network/NetworkErrors.h"

#include <algorithm>

using namespace wc_request_test;

namespace {

constexpr uint64_t kUploadLength = 100'000;

class WCHTTPRequestProgressTest : public WCHTTPRequestTest {
protected:
    static std::shared_ptr<WCHTTPRequest> newRequest()
    {
        return WCHTTPRequest::requestWithURL(url("http://127.0.0.1:9/"));
    }

    // Runs the request through these streams on a worker thread whose
    // status timer never fires (its clock stands still), without turning the
    // main loop meanwhile.
    static void runOnWorker(const std::shared_ptr<WCHTTPRequest>& request,
                            std::vector<std::shared_ptr<ScriptedStream>> streams)
    {
        WCHTTPRequest::setReadStreamFactory(scriptedStreams(std::move(streams)));
        auto worker = fnd::Thread::detach([request] {
            fnd::RunLoop::current().setClock(std::make_shared<fnd::ManualClock>());
            request->startSynchronous();
        });
        worker->join();
    }

    // How many tasks the main loop runs until it has none left.
    static size_t drainMainLoop()
    {
        size_t ran = 0;
        while (size_t count = fnd::RunLoop::main().runOnce(0))
            ran += count;
        return ran;
    }

    static std::shared_ptr<ScriptedStream> thousandBytes(bool announced)
    {
        ScriptedResponse response;
        response.body = patternBytes(1000);
        if (announced)
            response.fields = {{"Content-Length", "1000"}};
        return std::make_shared<ScriptedStream>(response);
    }

    static ScriptedStream::Step statusCheck(const std::shared_ptr<WCHTTPRequest>& request)
    {
        std::weak_ptr<WCHTTPRequest> weak = request;
        return [weak](ScriptedStream&) {
            if (auto alive = weak.lock())
                alive->checkRequestStatus();
        };
    }

    // A step that reports `count` body bytes sent and runs the status check.
    static ScriptedStream::Step sentAndChecked(const std::shared_ptr<WCHTTPRequest>& request, uint64_t count)
    {
        auto check = statusCheck(request);
        return [check, count](ScriptedStream& stream) {
            stream.setBodyBytesWritten(count);
            check(stream);
        };
    }

    static ScriptedStream::Step sent(uint64_t count)
    {
        return [count](ScriptedStream& stream) { stream.setBodyBytesWritten(count); };
    }

    static std::shared_ptr<WCHTTPRequest> upload()
    {
        auto request = newRequest();
        request->appendPostData(patternBytes(kUploadLength));
        return request;
    }

    static const ScriptedResponse& ok()
    {
        static const ScriptedResponse response{200, {{"Content-Length", "2"}}, fnd::Data{'o', 'k'}};
        return response;
    }
};

TEST_F(WCHTTPRequestProgressTest, WorkerThreadDeliveriesReachTheMainThreadInOrderAndOnlyForReceiversStillSet)
{
    auto silent = newRequest();
    runOnWorker(silent, {thousandBytes(true)});
    ASSERT_FALSE(silent->error()) << errorText(*silent);
    EXPECT_EQ(drainMainLoop(), 0u) << "a request without receivers or queue delivers nothing";

    auto request = newRequest();
    auto lines = std::make_shared<std::vector<std::string>>();
    auto queue = std::make_shared<ProgressLog>("queue", lines);
    auto download = std::make_shared<ProgressLog>("download", lines);
    auto cleared = std::make_shared<ProgressLog>("cleared", lines);
    request->setQueue(queue, queue);
    request->setDownloadProgressDelegate(download);
    request->setUploadProgressDelegate(cleared);
    runOnWorker(request, {thousandBytes(true)});
    ASSERT_FALSE(request->error()) << errorText(*request);
    EXPECT_TRUE(lines->empty()) << "deliveries from a worker wait for the main loop";

    request->setUploadProgressDelegate({});
    drainMainLoop();
    const std::vector<std::string> expected = {
        "queue upload-size 0", "download progress 0",    "queue download-size 1000", "download download-size 1000",
        "queue received 1000", "download received 1000", "download progress 1"};
    EXPECT_EQ(*lines, expected);
    EXPECT_TRUE(queue->allOnMainThread());
    EXPECT_TRUE(download->allOnMainThread());
}

TEST_F(WCHTTPRequestProgressTest, ADownloadEndsAtOneWithItsBytesOrAsOneUnit)
{
    struct Case {
        const char* name;
        bool accurate;
        bool announced;
        int64_t received;  // the amounts' sum
        int64_t size;      // the announced sizes' sum
        long reports;      // byte reports, with a status check between each two chunks
    };
    const Case cases[] = {
        {"bytes of a known length", true, true, 1000, 1000, 3},
        {"one unit", false, true, 1, 0, 1},
        {"unknown length", true, false, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = newRequest();
        request->setShowAccurateProgress(c.accurate);
        auto download = std::make_shared<ProgressLog>("download");
        request->setDownloadProgressDelegate(download);
        auto stream = thousandBytes(c.announced);
        stream->setBetweenChunks(statusCheck(request));
        runOnWorker(request, {stream});
        drainMainLoop();
        ASSERT_FALSE(request->error()) << errorText(*request);
        EXPECT_EQ(download->lastProgress(), 1.0f);
        EXPECT_EQ(download->total("received"), c.received);
        EXPECT_EQ(download->total("download-size"), c.size);
        EXPECT_EQ(std::count_if(download->lines().begin(), download->lines().end(),
                                [](const std::string& line) { return line.starts_with("download received"); }),
                  c.reports);
    }
}

TEST_F(WCHTTPRequestProgressTest, AnEventTakesTheChunksWaitingUpToABoundAndOneChunkWhenThrottled)
{
    // Without an announced length the engine reads 16,384 bytes at a time.
    constexpr size_t kChunk = 16'384;
    struct Case {
        const char* name;
        size_t chunks;
        uint32_t limit;   // bytes per second; 0 = not throttled
        int laterEvents;  // events after the first that still found bytes
    };
    const Case cases[] = {
        {"all waiting at once", 3, 0, 0},
        {"more than one event takes", 17, 0, 1},
        {"throttled, far under the limit", 3, 100'000'000, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WCHTTPRequest::setBandwidthClock(std::make_shared<fnd::ManualClock>(100));
        WCHTTPRequest::setMaxBandwidthPerSecond(c.limit);
        ScriptedResponse response;
        response.body = patternBytes(c.chunks * kChunk);
        response.largestRead = response.body.size();
        auto stream = std::make_shared<ScriptedStream>(response);
        int laterEvents = 0;
        stream->setBetweenChunks([&](ScriptedStream&) { ++laterEvents; });
        auto request = newRequest();
        runOnWorker(request, {stream});
        WCHTTPRequest::setMaxBandwidthPerSecond(0);
        WCHTTPRequest::setBandwidthClock(nullptr);
        ASSERT_FALSE(request->error()) << errorText(*request);
        EXPECT_EQ(request->responseData(), response.body);
        EXPECT_EQ(laterEvents, c.laterEvents);
    }
}

TEST_F(WCHTTPRequestProgressTest, TheFirstBytesSentAreTheSendBufferAndTheFractionRunsOverTheRest)
{
    auto request = upload();
    auto progress = std::make_shared<ProgressLog>("upload");
    request->setUploadProgressDelegate(progress);
    runOnWorker(
        request,
        {std::make_shared<ScriptedStream>(
            ok(), std::vector{sentAndChecked(request, 32'768), sentAndChecked(request, 66'384), sent(kUploadLength)})});
    drainMainLoop();
    ASSERT_FALSE(request->error()) << errorText(*request);
    const std::vector<std::string> expected = {
        "upload upload-size 100000", "upload progress 0",   "upload upload-size -32768", "upload progress 0",
        "upload sent 33616",         "upload progress 0.5", "upload sent 33616",         "upload progress 1"};
    EXPECT_EQ(progress->lines(), expected);
}

TEST_F(WCHTTPRequestProgressTest, ARetriedUploadFirstTakesBackWhatItSent)
{
    auto request = upload();
    auto progress = std::make_shared<ProgressLog>("upload");
    request->setUploadProgressDelegate(progress);
    const fnd::Error lost = fnd::Error::make(net::kCFNetworkErrorDomain, net::kCFErrorNetworkConnectionLost, "lost");
    runOnWorker(request,
                {std::make_shared<ScriptedStream>(
                     ok(), std::vector{sentAndChecked(request, 32'768), sentAndChecked(request, 50'000)}, lost),
                 std::make_shared<ScriptedStream>(ok(), std::vector{sent(kUploadLength)})});
    drainMainLoop();
    ASSERT_FALSE(request->error()) << errorText(*request);
    const auto& lines = progress->lines();
    auto takeBack = std::find(lines.begin(), lines.end(), "upload sent -50000");
    ASSERT_NE(takeBack, lines.end()) << testing::PrintToString(lines);
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "upload sent 17232") + 2, takeBack) << "right after the report";
    ASSERT_NE(takeBack + 1, lines.end());
    EXPECT_EQ(takeBack[1], "upload progress 0");
    EXPECT_EQ(progress->lastProgress(), 1.0f);
}

}  // namespace
