#include "WCHTTPRequestTestSupport.h"

#include "webclient/WCHTTPRequestErrors.h"

#include "foundation/Exception.h"
#include "foundation/Thread.h"
#include "foundation/Timer.h"
#include "network/HTTPCookieStorage.h"

#include <fstream>
#include <zlib.h>

using namespace wc_request_test;

namespace {

std::shared_ptr<WCHTTPRequest> get(const std::string& target)
{
    auto request = WCHTTPRequest::requestWithURL(url(target));
    request->startSynchronous();
    return request;
}

// Records which delegate messages came, and on which thread.
class RecordingDelegate final : public WCHTTPRequestDelegate {
public:
    void requestStarted(WCHTTPRequest&) override { note("started"); }
    void requestReceivedResponseHeaders(WCHTTPRequest&) override { note("headers"); }
    void requestFinished(WCHTTPRequest&) override { note("finished"); }
    void requestFailed(WCHTTPRequest& request) override
    {
        note("failed " + std::to_string(request.error() ? request.error()->code : 0));
    }
    std::vector<std::string> calls;
    bool offMainThread = false;

private:
    void note(std::string call)
    {
        offMainThread = offMainThread || !fnd::Thread::isMainThread();
        calls.push_back(std::move(call));
    }
};

using WCHTTPRequestBasicsTest = WCHTTPRequestTest;

TEST_F(WCHTTPRequestBasicsTest, DefaultsFollowTheClassValues)
{
    WCHTTPRequest::setDefaultTimeOutSeconds(25);
    auto request = WCHTTPRequest::requestWithURL(url(httpURL("/")));
    WCHTTPRequest::setDefaultTimeOutSeconds(10);
    EXPECT_EQ(request->timeOutSeconds(), 25);
    EXPECT_EQ(request->requestMethod(), "GET");
    EXPECT_TRUE(request->allowCompressedResponse());
    EXPECT_TRUE(request->useCookiePersistence());
    EXPECT_TRUE(request->shouldAttemptPersistentConnection());
    EXPECT_EQ(request->persistentConnectionTimeoutSeconds(), 60);
    EXPECT_EQ(request->defaultResponseEncoding(), "ISO-8859-1");
    EXPECT_EQ(request->runLoopMode(), fnd::kDefaultRunLoopMode);
    EXPECT_FALSE(request->requestHeaders()) << "no headers until one is added";
}

TEST_F(WCHTTPRequestBasicsTest, ANilURLFailsAsABadRequestWithoutAConnection)
{
    auto request = WCHTTPRequest::requestWithURL(std::nullopt);
    auto delegate = std::make_shared<RecordingDelegate>();
    request->setDelegate(delegate);
    request->startSynchronous();
    EXPECT_EQ(errorCode(*request), WCUnableToCreateRequestErrorType);
    EXPECT_EQ(errorText(*request), "Unable to create request (bad url?)");
    EXPECT_TRUE(request->complete());
    EXPECT_FALSE(request->inProgress());
    EXPECT_FALSE(request->connectionID());
    EXPECT_TRUE(WCHTTPRequest::connectionPool().empty());
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"failed 5"});

    auto noHost = get("http:///nohost");
    EXPECT_EQ(errorCode(*noHost), WCUnableToCreateRequestErrorType) << "a URL without a host makes no record";
    EXPECT_TRUE(WCHTTPRequest::connectionPool().empty());
}

TEST_F(WCHTTPRequestBasicsTest, ARequestCancelledBeforeItRunsReportsTheCancelAndNeverConnects)
{
    auto log = std::make_shared<StreamLog>();
    WCHTTPRequest::setReadStreamFactory(loopbackStreams(log));
    auto request = WCHTTPRequest::requestWithURL(url(httpURL("/connection")));
    auto delegate = std::make_shared<RecordingDelegate>();
    request->setDelegate(delegate);
    request->cancel();
    EXPECT_EQ(errorCode(*request), WCRequestCancelledErrorType);
    EXPECT_EQ(errorText(*request), "The request was cancelled");
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"failed 4"});
    request->cancel();
    EXPECT_EQ(delegate->calls.size(), 1u) << "a second cancel does nothing";

    request->startSynchronous();
    request->main();
    EXPECT_TRUE(log->lines().empty()) << "no stream for a cancelled request";
    EXPECT_EQ(delegate->calls.size(), 1u);
}

TEST_F(WCHTTPRequestBasicsTest, AStartOnACompleteRequestReturnsAtOnceKeepingItsResults)
{
    auto request = get(httpURL("/connection"));
    ASSERT_FALSE(request->error()) << errorText(*request);
    const std::string body = bodyOf(*request);
    const auto id = request->connectionID();
    request->startSynchronous();
    EXPECT_EQ(bodyOf(*request), body);
    EXPECT_EQ(request->connectionID(), id);
    EXPECT_EQ(request->responseStatusCode(), 200);
}

TEST_F(WCHTTPRequestBasicsTest, AnExceptionWhileStartingBecomesCodeTen)
{
    WCHTTPRequest::setReadStreamFactory(
        [](net::HTTPMessage, std::unique_ptr<fnd::InputStream>) -> std::shared_ptr<WCReadStream> {
            throw fnd::Exception(fnd::Exception::kInternalInconsistencyException, "no streams today",
                                 fnd::Value::dictionary({{"why", "test"}}));
        });
    auto request = get(httpURL("/connection"));
    auto error = request->error();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, WCUnhandledExceptionError);
    EXPECT_EQ(error->localizedDescription(), fnd::Exception::kInternalInconsistencyException);
    EXPECT_EQ(error->userInfo[kWCLocalizedFailureReasonKey].string(), "no streams today");
    const auto& underlying = error->userInfo[kWCUnderlyingErrorKey];
    EXPECT_EQ(underlying["code"].integerValue(), WCUnhandledExceptionError);
    EXPECT_EQ(underlying["userInfo"]["why"].string(), "test");
}

TEST_F(WCHTTPRequestBasicsTest, TheAutomaticHeadersAndTheCallersOwn)
{
    EXPECT_EQ(bodyOf(*get(httpURL("/accept-encoding"))), "gzip");

    auto plain = WCHTTPRequest::requestWithURL(url(httpURL("/accept-encoding")));
    plain->setAllowCompressedResponse(false);
    plain->startSynchronous();
    EXPECT_EQ(bodyOf(*plain), "") << "no Accept-Encoding when compression is off";

    auto canned = testing_support::PythonResponder::start("canned");
    testing_support::writeTextFile(canned->folder + "/reply", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    const std::string target = "http://127.0.0.1:" + std::to_string(canned->port);
    auto headers = [&] {
        std::ifstream file(canned->folder + "/requests");
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    get(target + "/first");
    const auto agent = WCHTTPRequest::defaultUserAgentString();
    ASSERT_TRUE(agent) << "the test bundle names an application";
    EXPECT_NE(headers().find("User-Agent: " + *agent + "\r\n"), std::string::npos) << headers();

    auto own = WCHTTPRequest::requestWithURL(url(target + "/second"));
    own->addRequestHeader("User-Agent", "Mine/1");
    own->addRequestHeader("X-Twice", "one");
    own->addRequestHeader("X-Twice", "two");
    own->startSynchronous();
    const std::string second = headers().substr(headers().find("GET /second"));
    EXPECT_NE(second.find("User-Agent: Mine/1\r\n"), std::string::npos) << second;
    EXPECT_EQ(second.find(*agent), std::string::npos) << "the caller's User-Agent is never replaced";
    EXPECT_NE(second.find("X-Twice: two\r\n"), std::string::npos);
    EXPECT_EQ(second.find("X-Twice: one"), std::string::npos) << "of two values for one name, the second";

    own->HEADRequest()->startSynchronous();
    EXPECT_NE(headers().find("HEAD /second HTTP/1.1"), std::string::npos) << headers();
}

std::string gzipped(const std::string& text)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(compressBound(static_cast<uLong>(text.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

TEST_F(WCHTTPRequestBasicsTest, TheResponseStringDecodesGzipAndTheCharset)
{
    const std::string text = "compressed by the server: " + std::string(2000, 'x');
    std::ofstream(nginx().root + "/text.txt", std::ios::binary) << gzipped(text);
    auto zipped = get(httpURL("/gzip/text.txt"));
    EXPECT_TRUE(zipped->isResponseCompressed());
    EXPECT_EQ(zipped->rawResponseData()->size(), gzipped(text).size()) << "the raw body stays as it came";
    EXPECT_EQ(bodyOf(*zipped), text);

    std::string corrupt = gzipped(text);
    corrupt[corrupt.size() / 2] ^= 0x55;
    std::ofstream(nginx().root + "/corrupt.txt", std::ios::binary) << corrupt;
    auto broken = get(httpURL("/gzip/corrupt.txt"));
    EXPECT_FALSE(broken->error());
    EXPECT_FALSE(broken->responseData());
    EXPECT_FALSE(broken->responseString()) << "a corrupt gzip body has no text";

    auto canned = testing_support::PythonResponder::start("canned");
    const std::string target = "http://127.0.0.1:" + std::to_string(canned->port);
    testing_support::writeTextFile(canned->folder + "/reply_latin",
                                   "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\ncaf\xE9");
    testing_support::writeTextFile(
        canned->folder + "/reply_utf8",
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 5\r\n\r\ncaf\xC3\xA9");
    testing_support::writeTextFile(
        canned->folder + "/reply_unknown",
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=no-such-set\r\nContent-Length: 4\r\n\r\ncaf\xE9");
    EXPECT_EQ(bodyOf(*get(target + "/latin")), "caf\xC3\xA9") << "no charset: ISO Latin-1";
    auto utf8 = get(target + "/utf8");
    EXPECT_EQ(utf8->responseEncoding(), "utf-8");
    EXPECT_EQ(bodyOf(*utf8), "caf\xC3\xA9");
    auto unknown = get(target + "/unknown");
    EXPECT_EQ(unknown->responseEncoding(), "ISO-8859-1") << "an unknown charset keeps the default";
    EXPECT_EQ(bodyOf(*unknown), "caf\xC3\xA9");
}

TEST_F(WCHTTPRequestBasicsTest, TheContentLengthIsTheOneTheBodyIsFramedBy)
{
    // The length sizes the reads, the buffer reserved and the download's
    // progress: a stray one would misjudge all three.
    auto server = testing_support::startStrayLengthResponder();
    const std::string target = "http://127.0.0.1:" + std::to_string(server->port);
    const std::pair<const char*, uint64_t> cases[] = {{"/stray", 0}, {"/list", 5}};
    for (const auto& [path, expected] : cases) {
        auto request = get(target + path);
        ASSERT_FALSE(request->error()) << path << ": " << errorText(*request);
        EXPECT_EQ(bodyOf(*request), "hello") << path;
        EXPECT_EQ(request->contentLength(), expected) << path << " (0: not announced)";
        ASSERT_TRUE(request->responseHeaders()) << path;
        EXPECT_EQ(request->responseHeaders()->contains("Content-Length"), expected > 0) << path;
    }
}

TEST_F(WCHTTPRequestBasicsTest, ACopyKeepsSettingsButNoResponseOrRunState)
{
    auto request = WCHTTPRequest::requestWithURL(url(httpURL("/connection")));
    request->setUsername("user");
    request->setPassword("secret");
    request->setProxyHost("proxy.test");
    request->setProxyPort(3128);
    request->addRequestHeader("X-Mine", "1");
    request->setTimeOutSeconds(3);
    request->setUserInfo(fnd::Value::dictionary({{"k", 1}}));
    request->startSynchronous();
    auto copy = request->copyWithZone();
    EXPECT_EQ(copy->url(), request->url());
    EXPECT_EQ(copy->username(), "user");
    EXPECT_EQ(copy->password(), "secret");
    EXPECT_EQ(copy->proxyHost(), "proxy.test");
    EXPECT_EQ(copy->proxyPort(), 3128);
    EXPECT_EQ(copy->requestHeaders()->value("X-Mine"), "1");
    EXPECT_EQ(copy->timeOutSeconds(), 3);
    EXPECT_EQ(copy->userInfo(), request->userInfo());
    EXPECT_FALSE(copy->complete());
    EXPECT_FALSE(copy->error());
    EXPECT_FALSE(copy->responseHeaders());
    EXPECT_FALSE(copy->rawResponseData());
    EXPECT_EQ(copy->responseStatusCode(), 0);
    EXPECT_FALSE(copy->connectionInfo());
    EXPECT_FALSE(copy->haveBuiltRequestHeaders());
}

TEST_F(WCHTTPRequestBasicsTest, ClearingTheSessionDeletesItsCookies)
{
    ASSERT_FALSE(get(httpURL("/cookie/set"))->error());
    ASSERT_EQ(WCHTTPRequest::sessionCookies().size(), 1u);
    auto& storage = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    ASSERT_EQ(storage.cookiesForURL(url(httpURL("/"))).size(), 1u);
    WCHTTPRequest::clearSession();
    EXPECT_TRUE(WCHTTPRequest::sessionCookies().empty());
    EXPECT_TRUE(storage.cookiesForURL(url(httpURL("/"))).empty());
}

TEST_F(WCHTTPRequestBasicsTest, ChunksFollowTheAnnouncedLength)
{
    const std::vector<std::pair<uint64_t, size_t>> cases = {
        {0, 16'384},       {65'536, 16'384},   {65'537, 65'536},
        {262'144, 65'536}, {262'145, 262'144}, {3'000'000'000ull, 262'144},
    };
    for (const auto& [length, chunk] : cases)
        EXPECT_EQ(WCHTTPRequest::readChunkSize(length), chunk) << length;

    auto log = std::make_shared<StreamLog>();
    WCHTTPRequest::setReadStreamFactory(loopbackStreams(log));
    std::ofstream(nginx().root + "/100k.bin", std::ios::binary) << std::string(100'000, 'z');
    auto request = get(httpURL("/files/100k.bin"));
    EXPECT_EQ(request->rawResponseData()->size(), 100'000u);
    for (const auto& line : log->lines()) {
        if (line.starts_with("read ")) {
            EXPECT_EQ(line, "read 1 65536");
        }
    }
}

TEST_F(WCHTTPRequestBasicsTest, CallbacksComeOnTheMainThreadOnlyAndOnlyToADelegate)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto request = WCHTTPRequest::requestWithURL(url(httpURL("/connection")));
    request->setDelegate(delegate);
    {
        WorkerRun run(request);
        ASSERT_TRUE(run.waitUntilDone());
    }
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return delegate->calls.size() == 3; }, 10));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_FALSE(delegate->offMainThread);

    // Without a delegate nothing is handed to the main thread: once the
    // worker is gone, the caller holds the only reference.
    auto silent = WCHTTPRequest::requestWithURL(url(httpURL("/connection")));
    auto worker = fnd::Thread::detach([silent] { silent->startSynchronous(); });
    worker->join();
    EXPECT_TRUE(silent->complete());
    EXPECT_EQ(silent.use_count(), 1) << "no call waits on the main loop";

    // On the main thread the calls come at once, within the run.
    auto direct = WCHTTPRequest::requestWithURL(url(httpURL("/connection")));
    auto second = std::make_shared<RecordingDelegate>();
    direct->setDelegate(second);
    direct->startSynchronous();
    EXPECT_EQ(second->calls.size(), 3u);
}

TEST_F(WCHTTPRequestBasicsTest, ADelegateThatTakesTheBodyGetsItOnTheMainThreadInsteadOfTheRequest)
{
    class BodyTaker final : public WCHTTPRequestDelegate {
    public:
        void requestDidReceiveData(WCHTTPRequest&, const fnd::Data& data) override
        {
            offMainThread = offMainThread || !fnd::Thread::isMainThread();
            body.append(data.begin(), data.end());
        }
        bool respondsToRequestDidReceiveData() const override { return true; }
        std::string body;
        bool offMainThread = false;
    };
    std::ofstream(nginx().root + "/taken.txt") << std::string(50'000, 't');
    auto taker = std::make_shared<BodyTaker>();
    auto request = WCHTTPRequest::requestWithURL(url(httpURL("/files/taken.txt")));
    request->setDelegate(taker);
    {
        WorkerRun run(request);
    }
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return taker->body.size() == 50'000; }, 10));
    EXPECT_EQ(taker->body, std::string(50'000, 't'));
    EXPECT_FALSE(taker->offMainThread);
    EXPECT_TRUE(request->rawResponseData()->empty()) << "the request keeps none of it";
}

TEST_F(WCHTTPRequestBasicsTest, ASynchronousRunFiresNoDefaultModeTimerOfItsThread)
{
    int fired = 0;
    auto timer = fnd::Timer::scheduled(0.001, true, [&](fnd::Timer&) { ++fired; });
    auto request = WCHTTPRequest::requestWithURL(url(httpURL("/sleep")));
    request->startSynchronous();
    EXPECT_FALSE(request->error()) << errorText(*request);
    EXPECT_EQ(fired, 0) << "the private mode runs nothing of the default mode";
    timer->invalidate();
}

}  // namespace
