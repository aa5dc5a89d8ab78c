#include "NetworkTestSupport.h"

#include "foundation/Base64.h"
#include "network/NetworkErrors.h"
#include "network/ProxySettings.h"

#include <gtest/gtest.h>

using namespace network_test;

namespace {

class ProxyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { trustTestCA(); }

    static testing_support::TinyproxyServer& tinyproxy()
    {
        static auto server = testing_support::TinyproxyServer::start({nginx().https, nginx().wrongHost});
        return *server;
    }

    static Outcome through(const net::ProxyEntry& proxy, const std::string& target,
                           const std::string& proxyAuthorization = {})
    {
        auto message = net::HTTPMessage::request("GET", url(target));
        if (!proxyAuthorization.empty())
            message->setHeaderField("Proxy-Authorization", proxyAuthorization);
        auto stream = net::HTTPReadStream::create(std::move(message.value()));
        stream->setResolver(std::make_shared<LoopbackResolver>());
        stream->setProxy(proxy);
        return run(stream);
    }

    static net::ProxyEntry entry(net::ProxyType type, int port) { return {type, "127.0.0.1", port, std::nullopt}; }

    static std::string http(const std::string& path)
    {
        return "http://127.0.0.1:" + std::to_string(nginx().http) + path;
    }
    static std::string https(int port, const std::string& path)
    {
        return "https://localhost:" + std::to_string(port) + path;
    }
};

TEST_F(ProxyTest, PlainHTTPGoesToTheProxyInAbsoluteForm)
{
    auto outcome = through(entry(net::ProxyType::HTTP, tinyproxy().port), http("/via"));
    ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
    EXPECT_EQ(outcome.status(), 200);
    EXPECT_NE(outcome.body.find("tinyproxy"), std::string::npos) << "nginx saw the proxy's Via: " << outcome.body;
}

TEST_F(ProxyTest, HTTPSTunnelsWithConnectAndChecksTheOrigin)
{
    auto outcome = through(entry(net::ProxyType::HTTPS, tinyproxy().port), https(nginx().https, "/host"));
    ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
    EXPECT_EQ(outcome.body, "localhost");

    auto wrongHost = through(entry(net::ProxyType::HTTPS, tinyproxy().port), https(nginx().wrongHost, "/host"));
    ASSERT_TRUE(wrongHost.error) << "the origin's certificate is checked through the tunnel";
    EXPECT_EQ(wrongHost.error->code, net::kTLSErrorBadCertificate);
}

TEST_F(ProxyTest, ARefusedConnectIsTheResponseUntilCredentialsAreGiven)
{
    auto guarded = testing_support::TinyproxyServer::start({nginx().https}, "kestrova", "s3cret");
    auto proxy = entry(net::ProxyType::HTTPS, guarded->port);
    auto refused = through(proxy, https(nginx().https, "/host"));
    ASSERT_FALSE(refused.error) << refused.error->localizedDescription();
    EXPECT_EQ(refused.status(), 407);
    EXPECT_TRUE(refused.header->headerField("Proxy-Authenticate"));
    EXPECT_FALSE(refused.body.empty()) << "the proxy's body is the response body";

    std::string credentials = "kestrova:s3cret";
    auto allowed =
        through(proxy, https(nginx().https, "/host"),
                "Basic " + fnd::Base64::encode(std::vector<uint8_t>(credentials.begin(), credentials.end())));
    ASSERT_FALSE(allowed.error) << allowed.error->localizedDescription();
    EXPECT_EQ(allowed.status(), 200);
    EXPECT_EQ(allowed.body, "localhost");
}

TEST_F(ProxyTest, TheTunnelBeginsRightAfterTheProxysTwoHundred)
{
    // A proxy that answers CONNECT with the test's bytes, then relays.
    auto proxy = testing_support::PythonResponder::start("tunnel");
    const std::string reply = proxy->folder + "/reply";
    const std::string framed = "HTTP/1.1 200 Connection established\r\nContent-Length: many\r\n"
                               "Transfer-Encoding: chunked\r\n\r\n";

    // The framing fields of a 2xx to CONNECT mean nothing: TLS begins after its header.
    testing_support::writeTextFile(reply, framed);
    auto tunnelled = through(entry(net::ProxyType::HTTPS, proxy->port), https(nginx().https, "/host"));
    EXPECT_FALSE(tunnelled.error) << tunnelled.error->localizedDescription();
    EXPECT_EQ(tunnelled.status(), 200);
    EXPECT_EQ(tunnelled.body, "localhost");

    // Whatever follows the header came from the proxy before our TLS hello,
    // read as a chunked body's end or not: it is refused, never skipped.
    for (const std::string after : {"0\r\n\r\n", "5"}) {
        testing_support::writeTextFile(reply, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + after);
        auto outcome = through(entry(net::ProxyType::HTTPS, proxy->port), https(nginx().https, "/host"));
        EXPECT_EQ(outcome.error.value_or(fnd::Error{}).code, net::kCFErrorCannotParseResponse)
            << "after " << after << ": " << (outcome.error ? outcome.error->localizedDescription() : "accepted");
    }
}

TEST_F(ProxyTest, SOCKS5ByName)
{
    auto socks = testing_support::MicrosocksServer::start();
    // microsocks resolves names itself, so the names here are real ones.
    auto plain = through(entry(net::ProxyType::SOCKS, socks->port),
                         "http://localhost:" + std::to_string(nginx().http) + "/host");
    ASSERT_FALSE(plain.error) << plain.error->localizedDescription();
    EXPECT_EQ(plain.body, "localhost");
    auto secure = through(entry(net::ProxyType::SOCKS, socks->port), https(nginx().https, "/host"));
    ASSERT_FALSE(secure.error) << secure.error->localizedDescription();
    EXPECT_EQ(secure.body, "localhost");
}

TEST(ProxySettingsTest, ChoosesFromTheEnvironment)
{
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env environment;
        const char* url;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "http://a.test/", "DIRECT"},
        {{{"http_proxy", "http://p:3128"}}, "http://a.test/", "HTTP p:3128"},
        {{{"HTTP_PROXY", "p:3128"}}, "http://a.test/", "HTTP p:3128"},
        {{{"http_proxy", "http://lower:1"}, {"HTTP_PROXY", "http://upper:2"}}, "http://a.test/", "HTTP lower:1"},
        {{{"http_proxy", "http://p:3128"}}, "https://a.test/", "DIRECT"},
        {{{"https_proxy", "http://p:3128"}}, "https://a.test/", "HTTPS p:3128"},
        {{{"HTTPS_PROXY", "socks5://s:1080"}}, "https://a.test/", "SOCKS s:1080"},
        {{{"http_proxy", "http://p"}}, "http://a.test/", "HTTP p:1080"},
        {{{"http_proxy", "http://p:1"}, {"no_proxy", "a.test"}}, "http://a.test/", "DIRECT"},
        {{{"http_proxy", "http://p:1"}, {"NO_PROXY", ".test"}}, "http://www.a.test/", "DIRECT"},
        {{{"http_proxy", "http://p:1"}, {"no_proxy", "a.test"}}, "http://aa.test/", "HTTP p:1"},
        {{{"http_proxy", "http://p:1"}, {"no_proxy", "x, *"}}, "http://a.test/", "DIRECT"},
        {{{"http_proxy", "ftp://p:1"}}, "http://a.test/", "DIRECT"},
    };
    for (const auto& c : cases) {
        auto list = net::ProxySettings::fromEnvironment(c.environment)->proxiesForURL(url(c.url));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list.front().description(), c.expected) << c.url;
    }
    auto pac = net::ProxySettings::fromEnvironment({{"http_proxy", "http://p:1"}}, "http://127.0.0.1/proxy.pac");
    EXPECT_EQ(pac->proxiesForURL(url("http://a.test/")).front().description(), "PAC http://127.0.0.1/proxy.pac");
}

}  // namespace
