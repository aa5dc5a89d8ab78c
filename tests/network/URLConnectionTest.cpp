#include "NetworkTestSupport.h"

#include "network/HTTPCookieStorage.h"
#include "network/NetworkErrors.h"
#include "network/PACFetch.h"
#include "network/ProxySettings.h"
#include "network/URLConnection.h"
#include "network/URLErrors.h"

#include "foundation/ManualClock.h"
#include "foundation/Timer.h"

#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/loopback/SilentServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <zlib.h>

using namespace network_test;

namespace {

using net::URLConnection;
using net::URLRequest;
using testing_support::SilentServer;

std::string text(const fnd::Data& data) { return std::string(data.begin(), data.end()); }

// A resolver that knows only the names the tests use.
class KnownNamesResolver final : public net::Resolver {
public:
    fnd::Result<std::vector<net::SocketAddress>> resolve(const std::string& host, int port) override
    {
        if (host == "a.test" || host == "localhost" || host == "127.0.0.1")
            return std::vector<net::SocketAddress>{net::SocketAddress::ipv4("127.0.0.1", port)};
        return fnd::Error::make(net::kCFNetworkErrorDomain, net::kCFErrorCannotFindHost, "unknown name " + host);
    }
};

// Every call a delegate gets, by name, with where it ran.
class RecordingDelegate : public net::URLConnectionDelegate {
public:
    struct Call {
        std::string name;
        fnd::RunLoop* loop;
        std::string mode;
    };
    std::vector<Call> calls;
    std::optional<net::HTTPURLResponse> response;
    fnd::Data data;
    std::optional<fnd::Error> error;
    size_t bytesReceived = 0;
    bool keepsData = true;  // off for bodies too big to keep
    bool followRedirects = true;
    std::function<void(URLConnection&)> onResponse;

    bool ended() const { return error || (!calls.empty() && calls.back().name == "finish"); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto& call : calls)
            if (result.empty() || result.back() != call.name)
                result.push_back(call.name);
        return result;
    }

    void connectionDidReceiveResponse(URLConnection& connection, const net::HTTPURLResponse& r) override
    {
        record("response");
        response = r;
        if (onResponse)
            onResponse(connection);
    }
    void connectionDidReceiveData(URLConnection&, const fnd::Data& piece) override
    {
        record("data");
        bytesReceived += piece.size();
        if (keepsData)
            data.insert(data.end(), piece.begin(), piece.end());
    }
    void connectionDidFinishLoading(URLConnection&) override { record("finish"); }
    void connectionDidFailWithError(URLConnection&, const fnd::Error& e) override
    {
        record("fail");
        error = e;
    }
    std::optional<URLRequest> connectionWillSendRequest(URLConnection&, const URLRequest& request,
                                                        const net::HTTPURLResponse&) override
    {
        record("redirect");
        return followRedirects ? std::optional<URLRequest>(request) : std::nullopt;
    }
    void connectionWillCacheResponse(URLConnection&, const net::HTTPURLResponse&) override { record("cache"); }

private:
    void record(std::string name)
    {
        calls.push_back({std::move(name), &fnd::RunLoop::current(), fnd::RunLoop::current().currentMode()});
    }
};

URLRequest request(const std::string& target, const std::string& method = "GET", const std::string& body = {})
{
    URLRequest r(url(target));
    r.setHTTPMethod(method);
    r.setHTTPBody(std::vector<uint8_t>(body.begin(), body.end()));
    return r;
}

std::shared_ptr<RecordingDelegate> load(const URLRequest& r, std::shared_ptr<RecordingDelegate> delegate = nullptr)
{
    if (!delegate)
        delegate = std::make_shared<RecordingDelegate>();
    auto connection = URLConnection::connectionWithRequest(r, delegate);
    EXPECT_TRUE(fnd::RunLoop::current().runUntil([&] { return delegate->ended(); }, 20)) << "the load did not end";
    return delegate;
}

std::string gzipped(const std::string& plain)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, plain.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A gzip body that decodes to `mebibytes` MiB of zeros and more, built fast:
// after a full flush each MiB of zeros compresses to the same bytes, so one
// such block is repeated. It has no end: a decoder must stop at its limit.
std::string gzipBomb(size_t mebibytes)
{
    const std::string zeros(1 << 20, '\0');
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::vector<Bytef> out(64 << 10);  // far more than a MiB of zeros takes
    auto flushed = [&] {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(zeros.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FULL_FLUSH);
        return std::string(out.begin(), out.begin() + (z.next_out - out.data()));
    };
    std::string bomb = flushed();  // the gzip header and the first MiB
    std::string block = flushed();
    deflateEnd(&z);
    for (size_t i = 1; i <= mebibytes; ++i)
        bomb += block;
    return bomb;
}

void serve(const std::string& name, const std::string& content)
{
    std::ofstream(nginx().root + "/" + name, std::ios::binary) << content;
}

class URLConnectionTest : public testing::Test {
protected:
    void SetUp() override
    {
        trustTestCA();
        URLConnection::setResolver(std::make_shared<KnownNamesResolver>());
        URLConnection::setProxySettings(net::ProxySettings::fromEnvironment({}));
    }
    void TearDown() override
    {
        URLConnection::setResolver(nullptr);
        URLConnection::setProxySettings(nullptr);
    }
};

// A load given no resolver of its own asks the process's default one, which
// a test may replace to see every lookup the program makes.
TEST_F(URLConnectionTest, ALoadGivenNoResolverAsksTheReplacedSystemOne)
{
    struct CountingResolver final : net::Resolver {
        std::atomic<int> asked{0};
        fnd::Result<std::vector<net::SocketAddress>> resolve(const std::string& host, int port) override
        {
            ++asked;
            return KnownNamesResolver().resolve(host, port);
        }
    };
    serve("counted.txt", "counted");
    URLConnection::setResolver(nullptr);
    auto counting = std::make_shared<CountingResolver>();
    net::Resolver::setSystemForTesting(counting);
    auto delegate = load(request(httpURL("/files/counted.txt")));
    net::Resolver::setSystemForTesting(nullptr);
    ASSERT_FALSE(delegate->error) << delegate->error->localizedDescription();
    EXPECT_EQ(std::string(delegate->data.begin(), delegate->data.end()), "counted");
    EXPECT_EQ(counting->asked, 1);
    EXPECT_NE(net::Resolver::system(), counting) << "null puts getaddrinfo back";
}

TEST_F(URLConnectionTest, DelegateCallsComeInOrderOnTheStartingLoop)
{
    std::string content(100'000, 'k');
    serve("k.txt", content);
    auto delegate = load(request(httpURL("/files/k.txt")));
    ASSERT_FALSE(delegate->error) << delegate->error->localizedDescription();
    EXPECT_EQ(delegate->names(), (std::vector<std::string>{"response", "data", "cache", "finish"}));
    for (const auto& call : delegate->calls) {
        EXPECT_EQ(call.loop, &fnd::RunLoop::main());
        EXPECT_EQ(call.mode, fnd::kDefaultRunLoopMode);
    }
    EXPECT_EQ(text(delegate->data), content);
    EXPECT_EQ(delegate->response->statusCode(), 200);
    EXPECT_EQ(delegate->response->expectedContentLength(), 100'000);
    EXPECT_EQ(delegate->response->MIMEType(), "text/plain");
    EXPECT_EQ(delegate->response->URL().absoluteString(), httpURL("/files/k.txt"));
}

TEST_F(URLConnectionTest, ASynchronousSendWorksOnAWorkerAndOnTheMainThread)
{
    serve("sync.txt", "same bytes");
    auto r = request(httpURL("/files/sync.txt"));
    URLConnection::SynchronousResult onWorker;
    std::thread([&] { onWorker = URLConnection::sendSynchronousRequest(r); }).join();

    // The main loop's own default-mode work waits while the send turns it.
    bool timerFired = false;
    auto timer = fnd::Timer::scheduled(0.0, false, [&](fnd::Timer&) { timerFired = true; });
    auto onMain = URLConnection::sendSynchronousRequest(r);
    EXPECT_FALSE(timerFired) << "a synchronous send turns its own mode only";
    timer->invalidate();

    for (const auto* result : {&onWorker, &onMain}) {
        ASSERT_FALSE(result->error) << result->error->localizedDescription();
        EXPECT_EQ(result->response->statusCode(), 200);
        EXPECT_EQ(text(result->data), "same bytes");
    }
}

TEST_F(URLConnectionTest, ABoundedSynchronousSendRefusesALongerBody)
{
    // /fixed-validators answers 200 000 bytes.
    struct Case {
        size_t limit;
        bool refused;
    };
    for (const auto& c : {Case{200000, false}, Case{199999, true}, Case{1000, true}}) {
        SCOPED_TRACE(c.limit);
        auto result = URLConnection::sendSynchronousRequest(request(httpURL("/fixed-validators")), c.limit);
        if (c.refused) {
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->code, net::kURLErrorDataLengthExceedsMaximum);
            EXPECT_TRUE(result.data.empty());
        } else {
            ASSERT_FALSE(result.error) << result.error->localizedDescription();
            EXPECT_EQ(result.data.size(), 200000u);
        }
    }
}

TEST_F(URLConnectionTest, RedirectsFollowTheMethodRules)
{
    struct Case {
        const char* path;
        const char* method;
        const char* expectedBody;
    };
    const Case cases[] = {
        {"/redirect/302-method", "POST", "GET "},
        {"/redirect/307-method", "POST", "POST payload"},
        {"/redirect/302-method", "PUT", "PUT payload"},
    };
    for (const auto& c : cases) {
        auto result = URLConnection::sendSynchronousRequest(request(httpURL(c.path), c.method, "payload"));
        ASSERT_FALSE(result.error) << c.path << ": " << result.error->localizedDescription();
        EXPECT_EQ(text(result.data), c.expectedBody) << c.method << " " << c.path;
        EXPECT_EQ(result.response->URL().path(), "/method");
    }

    auto loop = URLConnection::sendSynchronousRequest(request(httpURL("/redirect/loop")));
    ASSERT_TRUE(loop.error);
    EXPECT_EQ(loop.error->domain, net::kURLErrorDomain);
    EXPECT_EQ(loop.error->code, net::kURLErrorHTTPTooManyRedirects);

    auto file = URLConnection::sendSynchronousRequest(request(httpURL("/redirect/file")));
    ASSERT_FALSE(file.error);
    EXPECT_EQ(file.response->statusCode(), 302) << "a file: target is not followed";

    auto declining = std::make_shared<RecordingDelegate>();
    declining->followRedirects = false;
    load(request(httpURL("/redirect/302")), declining);
    ASSERT_FALSE(declining->error);
    EXPECT_EQ(declining->names(), (std::vector<std::string>{"redirect", "response", "data", "cache", "finish"}));
    EXPECT_EQ(declining->response->statusCode(), 302) << "no answer ends the load at the redirect";
}

TEST_F(URLConnectionTest, CookiesSetByOneResponseGoWithTheNext)
{
    net::HTTPCookieStorage::resetSharedForTesting();
    auto redirected = URLConnection::sendSynchronousRequest(request(httpURL("/cookie/set-and-redirect")));
    ASSERT_FALSE(redirected.error);
    EXPECT_EQ(text(redirected.data), "r=1") << "the redirect's own cookie goes with the request it leads to";

    ASSERT_FALSE(URLConnection::sendSynchronousRequest(request(httpURL("/cookie/set"))).error);
    EXPECT_EQ(text(URLConnection::sendSynchronousRequest(request(httpURL("/cookie/show"))).data), "r=1; k=v");

    auto withoutCookies = request(httpURL("/cookie/show"));
    withoutCookies.setHTTPShouldHandleCookies(false);
    EXPECT_EQ(text(URLConnection::sendSynchronousRequest(withoutCookies).data), "");
    net::HTTPCookieStorage::resetSharedForTesting();
}

TEST_F(URLConnectionTest, GzipIsAskedForAndDecodedWithinBounds)
{
    EXPECT_EQ(text(URLConnection::sendSynchronousRequest(request(httpURL("/accept-encoding"))).data), "gzip");
    auto own = request(httpURL("/accept-encoding"));
    own.setValueForHTTPHeaderField("identity", "Accept-Encoding");
    EXPECT_EQ(text(URLConnection::sendSynchronousRequest(own).data), "identity");

    std::string plain;
    for (int i = 0; i < 20'000; ++i)
        plain += "line " + std::to_string(i) + "\n";
    serve("text.gz", gzipped(plain));
    auto decoded = URLConnection::sendSynchronousRequest(request(httpURL("/gzip/text.gz")));
    ASSERT_FALSE(decoded.error) << decoded.error->localizedDescription();
    EXPECT_EQ(text(decoded.data), plain);
    EXPECT_EQ(decoded.response->expectedContentLength(), -1) << "the decoded length is not known in advance";

    struct Case {
        const char* name;
        std::string content;
    };
    std::string damaged = gzipped(plain);
    damaged[damaged.size() / 2] ^= 0x55;
    const Case failures[] = {
        {"bomb.gz", gzipBomb(64)},
        {"damaged.gz", damaged},
        {"short.gz", gzipped(plain).substr(0, 200)},
    };
    for (const auto& c : failures) {
        serve(c.name, c.content);
        auto delegate = std::make_shared<RecordingDelegate>();
        delegate->keepsData = false;
        load(request(httpURL(std::string("/gzip/") + c.name)), delegate);
        ASSERT_TRUE(delegate->error) << c.name;
        EXPECT_EQ(delegate->error->code, net::kURLErrorCannotDecodeContentData) << c.name;
        EXPECT_LE(delegate->bytesReceived, size_t(64) << 20) << c.name;
    }
}

TEST_F(URLConnectionTest, TheExpectedLengthIsTheOneTheBodyIsFramedBy)
{
    auto server = testing_support::startStrayLengthResponder();
    const std::string target = "http://127.0.0.1:" + std::to_string(server->port);
    const std::pair<const char*, int64_t> cases[] = {{"/stray", -1}, {"/list", 5}};
    for (const auto& [path, expected] : cases) {
        auto delegate = load(request(target + path));
        ASSERT_FALSE(delegate->error) << path << ": " << delegate->error->localizedDescription();
        EXPECT_EQ(text(delegate->data), "hello") << path;
        EXPECT_EQ(delegate->response->expectedContentLength(), expected) << path;
        EXPECT_EQ(delegate->response->allHeaderFields().contains("Content-Length"), expected >= 0) << path;
    }
}

TEST_F(URLConnectionTest, FailuresCarryTheURLErrorCodes)
{
    struct Case {
        std::string url;
        int64_t code;
    };
    int closedPort;
    {
        SilentServer closed;
        closedPort = closed.port;
    }
    const Case cases[] = {
        {"https://localhost:" + std::to_string(nginx().untrusted) + "/connection",
         net::kURLErrorServerCertificateUntrusted},
        {"http://unknown.test:" + std::to_string(nginx().http) + "/connection", net::kURLErrorCannotFindHost},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", net::kURLErrorCannotConnectToHost},
        {"ftp://127.0.0.1/file", net::kURLErrorUnsupportedURL},
        {"/relative/only", net::kURLErrorBadURL},
    };
    for (const auto& c : cases) {
        URLRequest r;
        r.setURL(fnd::URL::parse(c.url));
        auto result = URLConnection::sendSynchronousRequest(r);
        ASSERT_TRUE(result.error) << c.url;
        EXPECT_EQ(result.error->domain, net::kURLErrorDomain) << c.url;
        EXPECT_EQ(result.error->code, c.code) << c.url << ": " << result.error->localizedDescription();
    }
    auto none = URLConnection::sendSynchronousRequest(URLRequest());
    ASSERT_TRUE(none.error);
    EXPECT_EQ(none.error->code, net::kURLErrorBadURL);
}

TEST_F(URLConnectionTest, TheTimeOutIsAnInactivityLimitOnTheLoopsClock)
{
    SilentServer silent;
    auto clock = std::make_shared<fnd::ManualClock>(100.0);
    auto& loop = fnd::RunLoop::main();
    loop.setClock(clock);
    auto r = request("http://127.0.0.1:" + std::to_string(silent.port) + "/");
    r.setTimeoutInterval(5);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto connection = URLConnection::connectionWithRequest(r, delegate);
    loop.runFor(0.2);  // connected and sent; the server never answers
    clock->advance(4.9);
    loop.wake();
    loop.runFor(0.1);
    EXPECT_FALSE(delegate->error) << "still within the interval";
    clock->advance(0.2);
    loop.wake();
    loop.runUntil([&] { return delegate->ended(); }, 5);
    loop.setClock(fnd::Clock::monotonic());
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->code, net::kURLErrorTimedOut);
    EXPECT_EQ(delegate->names(), std::vector<std::string>{"fail"});
}

TEST_F(URLConnectionTest, NothingIsCalledAfterCancel)
{
    auto& loop = fnd::RunLoop::main();
    // Cancelled from another thread while the server takes its time.
    auto delegate = std::make_shared<RecordingDelegate>();
    auto connection = URLConnection::connectionWithRequest(request(httpURL("/sleep")), delegate);
    loop.runFor(0.05);
    std::thread([&] { connection->cancel(); }).join();
    loop.runFor(0.5);
    EXPECT_TRUE(delegate->calls.empty()) << delegate->calls.front().name;

    // Cancelled by the delegate itself, on its first call.
    serve("c.txt", std::string(200'000, 'c'));
    auto inside = std::make_shared<RecordingDelegate>();
    inside->onResponse = [](URLConnection& c) { c.cancel(); };
    URLConnection::connectionWithRequest(request(httpURL("/files/c.txt")), inside);
    loop.runFor(0.5);
    EXPECT_EQ(inside->names(), std::vector<std::string>{"response"});
}

TEST_F(URLConnectionTest, TheConnectionKeepsItsDelegateUntilTheLoadEnds)
{
    bool finished = false;
    struct Flagging final : net::URLConnectionDelegate {
        bool& finished;
        explicit Flagging(bool& f) : finished(f) {}
        void connectionDidFinishLoading(URLConnection&) override { finished = true; }
    };
    std::weak_ptr<URLConnection> weakConnection;
    {
        auto delegate = std::make_shared<Flagging>(finished);
        weakConnection = URLConnection::connectionWithRequest(request(httpURL("/connection")), delegate);
    }
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return finished; }, 10));
    fnd::RunLoop::main().runFor(0.05);
    EXPECT_TRUE(weakConnection.expired()) << "the connection lets itself go once the load ended";
}

TEST_F(URLConnectionTest, APACScriptIsFetchedAndRun)
{
    serve("proxy.pac",
          "function FindProxyForURL(url, host) {\n"
          "  return host == \"via.test\" ? \"PROXY 127.0.0.1:3128; DIRECT\" : \"DIRECT\";\n}\n");
    serve("broken.pac", "function FindProxyForURL(url, host) { return ; ((( }");
    auto resolver = std::make_shared<KnownNamesResolver>();
    auto list = net::proxiesForURLFromPAC(url("http://via.test/"), url(httpURL("/files/proxy.pac")), resolver);
    ASSERT_TRUE(list) << list.error().localizedDescription();
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].description(), "HTTP 127.0.0.1:3128");
    EXPECT_TRUE((*list)[1].isDirect());

    auto unreachable = net::proxiesForURLFromPAC(url("http://via.test/"), url(httpURL("/files/missing.pac")), resolver);
    ASSERT_TRUE(unreachable);
    EXPECT_TRUE(unreachable->empty()) << "a script that cannot be fetched means direct";
    EXPECT_FALSE(net::proxiesForURLFromPAC(url("http://via.test/"), url(httpURL("/files/broken.pac")), resolver));
}

// A script that fails costs a load its proxy, not the load: it goes direct
// (nginx answers /via with the Via field a proxy would add, none here), and
// the failure is logged once however many loads ask.
TEST_F(URLConnectionTest, AFailingPACScriptMeansDirectAndIsLoggedOnce)
{
    const std::pair<std::string, std::string> scripts[] = {
        {"throws.pac", "function FindProxyForURL(url, host) { throw new Error('no proxy for you'); }"},
        {"runs-out.pac", "function FindProxyForURL(url, host) { return 'x'.repeat(1e9); }"},
    };
    for (const auto& [name, body] : scripts) {
        // A text of its own, so that no earlier failure in this process was logged for it.
        auto unique = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
        serve(name, body + "\n// " + unique + "\n");
        URLConnection::setProxySettings(net::ProxySettings::fromEnvironment({}, httpURL("/files/" + name)));
        testing_support::LogCapture log;
        for (int load = 0; load < 3; ++load) {
            auto delegate = ::load(request(httpURL("/via")));
            ASSERT_FALSE(delegate->error) << name << ": " << delegate->error->localizedDescription();
            EXPECT_EQ(delegate->response->statusCode(), 200) << name;
            EXPECT_EQ(text(delegate->data), "") << name << " went through a proxy";
        }
        EXPECT_EQ(log.count("cannot be used"), 1u) << log.text();
        EXPECT_TRUE(log.contains(name)) << log.text();
    }
}

// The evaluation of a cancelled load stops, well before its own bound: the
// resolver it holds is let go once it has.
TEST_F(URLConnectionTest, CancellingALoadStopsItsPACEvaluation)
{
    struct SignallingResolver final : net::Resolver {
        std::atomic<bool> asked{false};
        fnd::Result<std::vector<net::SocketAddress>> resolve(const std::string&, int port) override
        {
            asked = true;
            return std::vector<net::SocketAddress>{net::SocketAddress::ipv4("127.0.0.1", port)};
        }
    };
    serve("endless.pac", "function FindProxyForURL(url, host) { dnsResolve('endless.test'); while (true) {} }");
    URLConnection::setProxySettings(net::ProxySettings::fromEnvironment({}, httpURL("/files/endless.pac")));
    auto resolver = std::make_shared<SignallingResolver>();
    URLConnection::setResolver(resolver);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto connection = URLConnection::connectionWithRequest(request(httpURL("/via")), delegate);
    URLConnection::setResolver(std::make_shared<KnownNamesResolver>());
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return resolver->asked.load(); }, 10));
    std::weak_ptr<net::Resolver> held = resolver;
    resolver.reset();
    connection->cancel();
    connection.reset();
    // Within the evaluation's own 5 s it would end anyway; a cancel ends it at once.
    EXPECT_TRUE(fnd::RunLoop::current().runUntil([&] { return held.expired(); }, 4));
    EXPECT_TRUE(delegate->calls.empty());
}

// A cancelled load's script download stops with it, long before the
// download's own time-out of 60 s: the server holding the script's request
// sees the connection closed.
TEST_F(URLConnectionTest, CancellingALoadStopsItsPACDownload)
{
    auto silent = testing_support::PythonResponder::start("silent");
    URLConnection::setProxySettings(
        net::ProxySettings::fromEnvironment({}, "http://127.0.0.1:" + std::to_string(silent->port) + "/held.pac"));
    auto delegate = std::make_shared<RecordingDelegate>();
    auto connection = URLConnection::connectionWithRequest(request(httpURL("/via")), delegate);
    auto fileHolds = [](const std::string& path, const std::string& part) {
        return testing_support::readFileText(path).find(part) != std::string::npos;
    };
    ASSERT_TRUE(
        fnd::RunLoop::current().runUntil([&] { return fileHolds(silent->folder + "/requests", "held.pac"); }, 10));
    connection->cancel();
    connection.reset();
    EXPECT_TRUE(fnd::RunLoop::current().runUntil([&] { return fileHolds(silent->folder + "/closed", "closed"); }, 10))
        << "the script's download went on";
    EXPECT_TRUE(delegate->calls.empty());
}

}  // namespace
