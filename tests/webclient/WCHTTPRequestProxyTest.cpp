#include "WCHTTPRequestTestSupport.h"

#include "webclient/WCHTTPRequestErrors.h"

#include "network/ProxySettings.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/loopback/LoopbackServer.h"

#include <chrono>
#include <fstream>

using namespace wc_request_test;

namespace {

class WCHTTPRequestProxyTest : public WCHTTPRequestTest {
protected:
    void SetUp() override
    {
        WCHTTPRequestTest::SetUp();
        WCHTTPRequest::setReadStreamFactory(loopbackStreams(log));
    }

    static testing_support::TinyproxyServer& tinyproxy()
    {
        static auto server = testing_support::TinyproxyServer::start({nginx().https});
        return *server;
    }

    static std::shared_ptr<WCHTTPRequest> run(std::shared_ptr<WCHTTPRequest> request)
    {
        request->startSynchronous();
        return request;
    }
    static std::shared_ptr<WCHTTPRequest> fetch(const std::string& target)
    {
        return run(WCHTTPRequest::requestWithURL(url(target)));
    }

    static void useSystemProxy(const std::string& proxy)
    {
        WCHTTPRequest::setSystemProxySettings(
            net::ProxySettings::fromEnvironment({{"http_proxy", proxy}, {"https_proxy", proxy}}));
    }

    std::shared_ptr<StreamLog> log = std::make_shared<StreamLog>();
};

TEST_F(WCHTTPRequestProxyTest, WithoutASystemProxyTheStreamGoesDirect)
{
    auto request = fetch(httpURL("/via"));
    ASSERT_FALSE(request->error()) << errorText(*request);
    EXPECT_FALSE(request->proxyHost());
    EXPECT_EQ(request->proxyPort(), 0);
    ASSERT_EQ(log->proxies().size(), 1u);
    EXPECT_TRUE(log->proxies()[0].isDirect());
}

TEST_F(WCHTTPRequestProxyTest, ASystemProxyIsNamedForTheURLsScheme)
{
    const int port = testing_support::freeLoopbackPort();
    useSystemProxy("http://127.0.0.1:" + std::to_string(port));
    auto secure = fetch(httpsURL("/host"));
    auto plain = fetch(httpURL("/host"));
    EXPECT_EQ(secure->proxyHost(), "127.0.0.1");
    EXPECT_EQ(secure->proxyPort(), port);
    const auto proxies = log->proxies();
    ASSERT_EQ(proxies.size(), 2u);
    EXPECT_EQ(proxies[0], (net::ProxyEntry{net::ProxyType::HTTPS, "127.0.0.1", port, std::nullopt}));
    EXPECT_EQ(proxies[1], (net::ProxyEntry{net::ProxyType::HTTP, "127.0.0.1", port, std::nullopt}));
    EXPECT_EQ(errorCode(*plain), WCConnectionFailureErrorType) << "nothing listens there";
}

TEST_F(WCHTTPRequestProxyTest, TheCallersProxyWinsAndNeedsAPort)
{
    useSystemProxy("http://127.0.0.1:" + std::to_string(tinyproxy().port));
    auto portless = WCHTTPRequest::requestWithURL(url(httpURL("/via")));
    portless->setProxyHost("127.0.0.1");
    run(portless);
    EXPECT_EQ(bodyOf(*portless), "") << "a proxy host without a port: direct, and the system is not asked";
    EXPECT_EQ(portless->proxyPort(), 0);

    auto microsocks = testing_support::MicrosocksServer::start();
    auto socks = WCHTTPRequest::requestWithURL(url(httpURL("/host", "localhost")));
    socks->setProxyHost("127.0.0.1");
    socks->setProxyPort(microsocks->port);
    socks->setProxyType(net::ProxyType::SOCKS);
    run(socks);
    ASSERT_FALSE(socks->error()) << errorText(*socks);
    EXPECT_EQ(bodyOf(*socks), "localhost") << "the SOCKS proxy resolved the name itself";
    EXPECT_EQ(log->proxies().back().type, net::ProxyType::SOCKS);
}

TEST_F(WCHTTPRequestProxyTest, ARedirectKeepsTheProxyFoundFirst)
{
    useSystemProxy("http://127.0.0.1:" + std::to_string(tinyproxy().port));
    auto request = fetch(httpURL("/redirect/302"));
    ASSERT_FALSE(request->error()) << errorText(*request);
    // (tinyproxy may close the kept connection: the next hop then retries once.)
    const auto proxies = log->proxies();
    ASSERT_GE(proxies.size(), 2u);
    for (const auto& proxy : proxies)
        EXPECT_EQ(proxy, proxies[0]);
    EXPECT_EQ(proxies[0].port, tinyproxy().port);
    EXPECT_EQ(request->redirectCount(), 1);
}

TEST_F(WCHTTPRequestProxyTest, APACScriptChoosesPerHost)
{
    const std::string script = "function FindProxyForURL(url, host) {\n"
                               "  if (host == \"localhost\") return \"PROXY 127.0.0.1:" +
        std::to_string(tinyproxy().port) + "\";\n  return \"DIRECT\";\n}\n";
    std::ofstream(nginx().root + "/proxy.pac") << script;
    std::ofstream(nginx().root + "/broken.pac") << "function FindProxyForURL(url, host) { return ";
    auto withPAC = [&](const std::string& target, const std::string& pac) {
        auto request = WCHTTPRequest::requestWithURL(url(target));
        request->setPACurl(url(httpURL(pac)));
        return run(request);
    };
    auto named = withPAC(httpURL("/via", "localhost"), "/files/proxy.pac");
    ASSERT_FALSE(named->error()) << errorText(*named);
    EXPECT_NE(bodyOf(*named).find("tinyproxy"), std::string::npos) << bodyOf(*named);
    EXPECT_EQ(named->proxyPort(), tinyproxy().port);
    auto other = withPAC(httpURL("/via"), "/files/proxy.pac");
    EXPECT_EQ(bodyOf(*other), "") << "another host goes direct";
    EXPECT_FALSE(other->proxyHost());

    auto broken = withPAC(httpURL("/via"), "/files/broken.pac");
    EXPECT_FALSE(broken->error()) << "a script that cannot be run means direct: " << errorText(*broken);
    EXPECT_EQ(bodyOf(*broken), "");
    auto missing = withPAC(httpURL("/via"), "/files/no-such.pac");
    EXPECT_FALSE(missing->error()) << "a script that cannot be loaded means direct";

    WCHTTPRequest::setSystemProxySettings(net::ProxySettings::fromEnvironment({}, httpURL("/files/proxy.pac")));
    auto system = fetch(httpURL("/via", "localhost"));
    EXPECT_NE(bodyOf(*system), "") << "the system's settings may name a script too";
}

// The rule URLConnection follows too: a script that fails costs a request
// its proxy, not the request. Each goes direct (nginx answers /via with the
// Via field a proxy would add, none here), synchronous or queued, and the
// failure is logged once however many requests ask.
TEST_F(WCHTTPRequestProxyTest, AFailingPACScriptMeansDirectAndIsLoggedOnce)
{
    const std::pair<std::string, std::string> scripts[] = {
        {"throws.pac", "function FindProxyForURL(url, host) { throw new Error('no proxy for you'); }"},
        {"runs-out.pac", "function FindProxyForURL(url, host) { return 'x'.repeat(1e9); }"},
        {"unfinished.pac", "function FindProxyForURL(url, host) { return "},
    };
    for (const auto& [name, body] : scripts) {
        // A text of its own, so that no earlier failure in this process was logged for it.
        auto unique = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
        std::ofstream(nginx().root + "/" + name) << body << "\n// " << unique << "\n";
        testing_support::LogCapture capture;
        std::vector<std::shared_ptr<WCHTTPRequest>> requests;
        for (int i = 0; i < 3; ++i) {
            auto request = WCHTTPRequest::requestWithURL(url(httpURL("/via")));
            request->setPACurl(url(httpURL("/files/" + name)));
            requests.push_back(request);
        }
        run(requests[0]);
        requests[1]->startAsynchronous();
        requests[2]->startAsynchronous();
        ASSERT_TRUE(fnd::RunLoop::current().runUntil(
            [&] { return requests[1]->isFinished() && requests[2]->isFinished(); }, 20));
        for (const auto& request : requests) {
            ASSERT_FALSE(request->error()) << name << ": " << errorText(*request);
            EXPECT_EQ(request->responseStatusCode(), 200) << name;
            EXPECT_EQ(bodyOf(*request), "") << name << " went through a proxy";
            EXPECT_FALSE(request->proxyHost()) << name;
        }
        for (const auto& proxy : log->proxies())
            EXPECT_TRUE(proxy.isDirect()) << name;
        EXPECT_EQ(capture.count("cannot be used"), 1u) << capture.text();
        EXPECT_TRUE(capture.contains(name)) << capture.text();
    }
}

// A cancelled request's script download stops with it, long before the
// download's own time-out of 60 s: the server holding the script's request
// sees the connection closed.
TEST_F(WCHTTPRequestProxyTest, CancellingARequestStopsItsPACDownload)
{
    auto silent = testing_support::PythonResponder::start("silent");
    auto request = WCHTTPRequest::requestWithURL(url(httpURL("/via")));
    request->setPACurl(url("http://127.0.0.1:" + std::to_string(silent->port) + "/held.pac"));
    WorkerRun run(request);
    auto fileHolds = [](const std::string& path, const std::string& part) {
        return testing_support::readFileText(path).find(part) != std::string::npos;
    };
    ASSERT_TRUE(
        fnd::RunLoop::current().runUntil([&] { return fileHolds(silent->folder + "/requests", "held.pac"); }, 10));
    request->cancel();
    ASSERT_TRUE(run.waitUntilDone(10)) << "the request's wait ended";
    EXPECT_EQ(errorCode(*request), WCRequestCancelledErrorType);
    EXPECT_TRUE(fnd::RunLoop::current().runUntil([&] { return fileHolds(silent->folder + "/closed", "closed"); }, 10))
        << "the script's download went on";
    EXPECT_TRUE(log->proxies().empty()) << "no stream was opened";
}

TEST_F(WCHTTPRequestProxyTest, ChallengesWithoutCredentialsEndTheRequest)
{
    auto canned = testing_support::PythonResponder::start("canned");
    auto reply = [&](const std::string& name, const std::string& field) {
        testing_support::writeTextFile(canned->folder + "/reply_" + name,
                                       "HTTP/1.1 401 Unauthorized\r\n" + field + "Content-Length: 0\r\n\r\n");
        return fetch("http://127.0.0.1:" + std::to_string(canned->port) + "/" + name);
    };
    auto unsupported = reply("oauth", "WWW-Authenticate: OAuth realm=\"x\"\r\n");
    EXPECT_EQ(errorCode(*unsupported), WCAuthenticationErrorType);
    EXPECT_EQ(errorText(*unsupported), "Authentication needed");
    auto bare = reply("bare", "");
    EXPECT_EQ(errorCode(*bare), WCInternalErrorWhileApplyingCredentialsType);
    EXPECT_EQ(errorText(*bare), "Failed to get authentication object from response headers");
    auto basic = reply("basic", "WWW-Authenticate: Basic realm=\"photos\"\r\n");
    EXPECT_EQ(errorCode(*basic), WCAuthenticationErrorType) << "a 401 never ends as a success";
    EXPECT_EQ(basic->authenticationScheme(), "Basic");
    EXPECT_EQ(basic->authenticationRealm(), "photos");
    EXPECT_EQ(basic->responseStatusCode(), 401);

    auto guarded = testing_support::TinyproxyServer::start({}, "user", "secret");
    auto proxied = WCHTTPRequest::requestWithURL(url(httpURL("/via")));
    proxied->setProxyHost("127.0.0.1");
    proxied->setProxyPort(guarded->port);
    run(proxied);
    EXPECT_EQ(proxied->responseStatusCode(), 407);
    EXPECT_EQ(errorCode(*proxied), WCAuthenticationErrorType);
    EXPECT_EQ(proxied->proxyAuthenticationScheme(), "Basic");
}

}  // namespace
