#include "WCHTTPRequestBodyTestSupport.h"

#include "webclient/WCHTTPRequestErrors.h"

#include "foundation/FileManager.h"
#include "foundation/ManualClock.h"
#include "foundation/Paths.h"

using namespace wc_request_test;

namespace {

class WCHTTPRequestBodyTest : public WCHTTPRequestTest {
protected:
    std::shared_ptr<WCHTTPRequest> post(const std::string& path, const fnd::Data& body,
                                        const std::string& method = "GET")
    {
        auto request = WCHTTPRequest::requestWithURL(url(echoURL(path)));
        request->setRequestMethod(method);
        request->appendPostData(body);
        return request;
    }

    static std::vector<std::string> temporaryFiles()
    {
        auto files = fnd::FileManager::contentsOfDirectory(fnd::Paths::temporaryDirectory());
        return files ? files.value() : std::vector<std::string>{};
    }
};

fnd::Data bodyBytes(std::string_view text) { return fnd::Data(text.begin(), text.end()); }

TEST_F(WCHTTPRequestBodyTest, MemoryBodyGoesInOrderWithItsTotalLength)
{
    auto request = post("/echo", bodyBytes("first,"));
    request->appendPostData(bodyBytes("second"));
    auto reply = echoRun(request);
    EXPECT_EQ(reply["body"].string(), "first,second");
    EXPECT_EQ(reply["headers"]["content-length"].string(), "12");
    EXPECT_EQ(reply["method"].string(), "POST");
}

TEST_F(WCHTTPRequestBodyTest, MethodsThatCarryNoBodyBecomePost)
{
    const std::pair<std::string, std::string> cases[] = {
        {"GET", "POST"}, {"DELETE", "POST"}, {"HEAD", "POST"}, {"PUT", "PUT"}, {"POST", "POST"}};
    for (const auto& [method, sent] : cases) {
        auto reply = echoRun(post("/echo", bodyBytes("x=1"), method));
        EXPECT_EQ(reply["method"].string(), sent) << method;
        EXPECT_EQ(reply["body"].string(), "x=1") << method;
    }
}

TEST_F(WCHTTPRequestBodyTest, AnEmptyAppendMakesTheStoreButNoBody)
{
    auto request = post("/echo", {});
    ASSERT_TRUE(request->postBody());
    EXPECT_TRUE(request->postBody()->empty());
    auto reply = echoRun(request);
    EXPECT_EQ(reply["method"].string(), "GET");
    EXPECT_FALSE(reply["headers"].contains("content-length"));
    EXPECT_EQ(request->postLength(), 0u);
}

TEST_F(WCHTTPRequestBodyTest, ACompressedBodyGoesAsGzipWithItsCompressedLength)
{
    fnd::Data original;
    for (int i = 0; i < 200; ++i)
        for (char c : std::string("line " + std::to_string(i) + "\n"))
            original.push_back(static_cast<uint8_t>(c));
    auto request = post("/echo", original);
    request->setShouldCompressRequestBody(true);
    auto reply = echoRun(request);
    ASSERT_TRUE(request->compressedPostBody());
    const auto compressedLength = request->compressedPostBody()->size();
    EXPECT_LT(compressedLength, original.size());
    EXPECT_EQ(reply["headers"]["content-length"].string(), std::to_string(compressedLength));
    EXPECT_EQ(reply["received"].integerValue(), static_cast<int64_t>(compressedLength));
    EXPECT_EQ(reply["headers"]["content-encoding"].string(), "gzip");
    EXPECT_TRUE(reply["body"].string() == std::string(original.begin(), original.end())) << "not the original";
}

TEST_F(WCHTTPRequestBodyTest, AFileCopiedIntoATemporaryBodyGoesWholeAndTheTemporaryFileGoesAfter)
{
    const std::string source = writeTestFile("source.bin", patternBytes(1 << 20));
    const auto before = temporaryFiles();
    auto request = WCHTTPRequest::requestWithURL(url(echoURL("/echo")));
    request->setShouldStreamPostDataFromDisk(true);
    request->appendPostDataFromFile(source);
    ASSERT_TRUE(request->postBodyFilePath());
    const std::string bodyFile = *request->postBodyFilePath();
    EXPECT_EQ(fnd::Paths::deletingLastPathComponent(bodyFile), fnd::Paths::temporaryDirectory());
    EXPECT_TRUE(request->didCreateTemporaryPostDataFile());
    auto reply = echoRun(request);
    EXPECT_EQ(reply["received"].integerValue(), 1 << 20);
    EXPECT_TRUE(reply["body"].string() == latin1(patternBytes(1 << 20))) << "the body differs from the file";
    EXPECT_FALSE(fnd::FileManager::fileExists(bodyFile));
    EXPECT_EQ(temporaryFiles(), before);
    EXPECT_TRUE(fnd::FileManager::fileExists(source)) << "the source is the caller's";
}

TEST_F(WCHTTPRequestBodyTest, AFileCopiedAfterOtherBytesOnDiskContinuesOnChunkBoundaries)
{
    constexpr size_t kChunk = 262'144;
    const fnd::Data bytes = patternBytes(3 * kChunk);
    const std::string source = writeTestFile("pieces.bin", bytes);
    struct Case {
        bool onDisk;
        size_t before;  // body bytes appended ahead of the file
        std::vector<size_t> pieces;
    };
    const Case cases[] = {
        {true, 150, {kChunk - 150, kChunk, kChunk, 150}},
        {true, 0, {kChunk, kChunk, kChunk}},
        {false, 150, {kChunk, kChunk, kChunk}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.onDisk ? "on disk, " : "in memory, ") << c.before << " bytes before");
        auto request = WCHTTPRequest::requestWithURL(url("http://127.0.0.1:9/"));
        request->setShouldStreamPostDataFromDisk(c.onDisk);
        request->appendPostData(fnd::Data(c.before, 'h'));
        std::vector<size_t> pieces;
        ASSERT_TRUE(request->appendPostDataFromFile(source, [&](std::string_view piece) {
            pieces.push_back(piece.size());
            return true;
        }));
        request->buildPostBody();
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(request->postLength(), c.before + bytes.size());
        request->removePostDataFile();
    }
}

TEST_F(WCHTTPRequestBodyTest, ATemporaryBodyFileGoesWhenTheRequestFailsToo)
{
    auto request = WCHTTPRequest::requestWithURL(url("http://127.0.0.1:" + std::to_string(closedPort()) + "/"));
    request->setShouldStreamPostDataFromDisk(true);
    request->setShouldCompressRequestBody(true);
    request->appendPostData(bodyBytes("never delivered"));
    const std::string bodyFile = *request->postBodyFilePath();
    request->startSynchronous();
    EXPECT_EQ(errorCode(*request), WCConnectionFailureErrorType);
    EXPECT_FALSE(fnd::FileManager::fileExists(bodyFile));
    EXPECT_FALSE(request->compressedPostBodyFilePath());
}

TEST_F(WCHTTPRequestBodyTest, ACallersBodyFileIsSentAndKept)
{
    const std::string bodyFile = writeTestFile("callers-body.txt", bodyBytes("the caller's body"));
    for (bool compress : {false, true}) {
        auto request = WCHTTPRequest::requestWithURL(url(echoURL("/echo")));
        request->setShouldStreamPostDataFromDisk(true);
        request->setShouldCompressRequestBody(compress);
        request->setPostBodyFilePath(bodyFile);
        auto reply = echoRun(request);
        EXPECT_EQ(reply["body"].string(), "the caller's body") << compress;
        EXPECT_TRUE(fnd::FileManager::fileExists(bodyFile)) << compress;
    }
}

TEST_F(WCHTTPRequestBodyTest, ABodyFileWithoutAttributesFailsWithCode8AndSendsNothing)
{
    auto log = std::make_shared<StreamLog>();
    WCHTTPRequest::setReadStreamFactory(loopbackStreams(log));
    const std::string missing = fnd::Paths::temporaryDirectory() + "/no-such-folder/body";
    auto request = WCHTTPRequest::requestWithURL(url(echoURL("/echo")));
    request->setShouldStreamPostDataFromDisk(true);
    request->setPostBodyFilePath(missing);
    request->startSynchronous();
    EXPECT_EQ(errorCode(*request), WCFileManagementError);
    EXPECT_EQ(errorText(*request), "Failed to get attributes for file at path '" + missing + "'");
    EXPECT_TRUE(log->lines().empty()) << "no stream was made";
    EXPECT_FALSE(request->haveBuiltPostBody());
}

TEST_F(WCHTTPRequestBodyTest, A302TurnsThePostIntoABodilessGetAndA307KeepsBoth)
{
    for (bool onDisk : {false, true}) {
        auto moved = WCHTTPRequest::requestWithURL(url(echoURL("/redirect/302")));
        moved->setShouldStreamPostDataFromDisk(onDisk);
        moved->appendPostData(bodyBytes("payload"));
        auto reply = echoRun(moved);
        EXPECT_EQ(reply["path"].string(), "/after");
        EXPECT_EQ(reply["method"].string(), "GET") << onDisk;
        EXPECT_EQ(reply["body"].string(), "") << onDisk;
        EXPECT_FALSE(reply["headers"].contains("content-length")) << onDisk;

        auto kept = WCHTTPRequest::requestWithURL(url(echoURL("/redirect/307")));
        kept->setShouldStreamPostDataFromDisk(onDisk);
        kept->appendPostData(bodyBytes("payload"));
        reply = echoRun(kept);
        EXPECT_EQ(reply["path"].string(), "/after");
        EXPECT_EQ(reply["method"].string(), "POST") << onDisk;
        EXPECT_EQ(reply["body"].string(), "payload") << onDisk;
    }
}

TEST_F(WCHTTPRequestBodyTest, AfterADroppedKeptConnectionTheBodyGoesAgainWhole)
{
    for (bool onDisk : {false, true}) {
        auto first = WCHTTPRequest::requestWithURL(url(echoURL("/drop-after")));
        echoRun(first);
        auto second = WCHTTPRequest::requestWithURL(url(echoURL("/echo")));
        second->setShouldStreamPostDataFromDisk(onDisk);
        second->appendPostData(patternBytes(100'000));
        auto reply = echoRun(second);
        EXPECT_EQ(second->retryCount(), 1) << onDisk;
        EXPECT_EQ(reply["received"].integerValue(), 100'000) << onDisk;
        EXPECT_TRUE(reply["body"].string() == latin1(patternBytes(100'000))) << onDisk;
    }
}

TEST_F(WCHTTPRequestBodyTest, ABodyTheServerNeverReadsTimesOutAfterHalfAsLongAgain)
{
    auto stalled = testing_support::PythonResponder::start("slow-reader");
    auto request = WCHTTPRequest::requestWithURL(url("http://127.0.0.1:" + std::to_string(stalled->port) + "/"));
    request->setTimeOutSeconds(10);
    request->appendPostData(patternBytes(64 * 1024));
    auto clock = std::make_shared<fnd::ManualClock>();
    WorkerRun run(request, clock);
    run.loop();
    ASSERT_TRUE(runUntilSent(run, *request, 64 * 1024));
    // The check that sees the body sent marks the last activity.
    clock->advance(0.25);
    run.settle();
    ASSERT_EQ(request->totalBytesSent(), 64u * 1024);
    clock->advance(10.25);
    run.settle();
    EXPECT_FALSE(request->error()) << errorText(*request);
    clock->advance(4.75);
    run.settle();
    EXPECT_FALSE(request->error()) << "15 s have not passed yet";
    clock->advance(0.25);
    run.settle();
    ASSERT_TRUE(run.waitUntilDone());
    EXPECT_EQ(errorCode(*request), WCRequestTimedOutErrorType);
}

}  // namespace
