#include "WCHTTPRequestTestSupport.h"

#include "webclient/WCHTTPRequestErrors.h"

#include "network/HTTPCookieStorage.h"

#include "support/loopback/CannedServer.h"

using namespace wc_request_test;

namespace {

using testing_support::CannedServer;

std::string redirectTo(int status, const std::string& location)
{
    return "HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n";
}

const std::string kOK = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

bool has(const std::string& head, const std::string& line) { return head.find(line + "\r\n") != std::string::npos; }

std::shared_ptr<WCHTTPRequest> run(std::shared_ptr<WCHTTPRequest> request)
{
    request->startSynchronous();
    return request;
}

std::shared_ptr<WCHTTPRequest> withBody(const std::string& target, const std::string& method)
{
    auto request = WCHTTPRequest::requestWithURL(url(target));
    request->setRequestMethod(method);
    request->setPostBody(std::make_shared<fnd::Data>(fnd::Data{'x'}));
    request->addRequestHeader("Authorization", "Basic c2VjcmV0");
    request->addRequestHeader("X-Mine", "1");
    request->addRequestHeader("User-Agent", "Mine/1");
    return request;
}

using WCHTTPRequestRedirectTest = WCHTTPRequestTest;

TEST_F(WCHTTPRequestRedirectTest, A302BecomesAPlainGetWithOnlyTheUserAgentKept)
{
    CannedServer server;
    server.reply("/start", redirectTo(302, "/next"));
    server.reply("/next", kOK);
    auto request = run(withBody(server.url("/start"), "POST"));
    ASSERT_FALSE(request->error()) << errorText(*request);
    EXPECT_EQ(request->url(), url(server.url("/next")));
    EXPECT_EQ(request->originalURL(), url(server.url("/start")));
    const auto heads = server.requests();
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_TRUE(heads[0].starts_with("POST /start "));
    EXPECT_TRUE(has(heads[0], "Authorization: Basic c2VjcmV0"));
    EXPECT_TRUE(heads[1].starts_with("GET /next ")) << heads[1];
    EXPECT_TRUE(has(heads[1], "User-Agent: Mine/1"));
    EXPECT_TRUE(has(heads[1], "Accept-Encoding: gzip")) << "the automatic headers are made again";
    for (const char* gone : {"Authorization", "X-Mine", "Content-Length"})
        EXPECT_EQ(heads[1].find(gone), std::string::npos) << gone;
}

TEST_F(WCHTTPRequestRedirectTest, WhichRedirectsKeepTheMethodAndHeaders)
{
    struct Case {
        int status;
        bool rfc2616;
        std::string method;
        std::string expected;
    };
    // (A DELETE goes without a body: a body would make it a POST.)
    const std::vector<Case> cases = {
        {307, false, "POST", "POST"}, {301, true, "DELETE", "DELETE"}, {302, true, "PUT", "PUT"},
        {303, true, "DELETE", "GET"}, {301, false, "PUT", "GET"},
    };
    for (const auto& c : cases) {
        CannedServer server;
        server.reply("/start", redirectTo(c.status, "/next"));
        server.reply("/next", kOK);
        auto request = withBody(server.url("/start"), c.method);
        const bool body = c.method != "DELETE";
        if (!body)
            request->setPostBody(nullptr);
        request->setShouldUseRFC2616RedirectBehaviour(c.rfc2616);
        run(request);
        const auto heads = server.requests();
        ASSERT_EQ(heads.size(), 2u) << c.status;
        EXPECT_TRUE(heads[1].starts_with(c.expected + " /next ")) << c.status << " " << c.method << ": " << heads[1];
        const bool kept = c.expected == c.method;
        EXPECT_EQ(has(heads[1], "X-Mine: 1"), kept) << c.status;
        EXPECT_EQ(has(heads[1], "Authorization: Basic c2VjcmV0"), kept) << "same origin, " << c.status;
        EXPECT_EQ(has(heads[1], "Content-Length: 1"), kept && body) << c.status;
    }
}

TEST_F(WCHTTPRequestRedirectTest, RedirectEndsAndLimits)
{
    CannedServer server;
    server.reply("/nowhere", "HTTP/1.1 302 Found\r\nContent-Length: 4\r\n\r\nhere");
    auto final = run(WCHTTPRequest::requestWithURL(url(server.url("/nowhere"))));
    EXPECT_FALSE(final->error()) << "a 302 without Location is the answer";
    EXPECT_EQ(final->responseStatusCode(), 302);
    EXPECT_EQ(bodyOf(*final), "here");

    class StartCounter final : public WCHTTPRequestDelegate {
    public:
        void requestStarted(WCHTTPRequest&) override { ++starts; }
        int starts = 0;
    };
    auto counter = std::make_shared<StartCounter>();
    auto loop = WCHTTPRequest::requestWithURL(url(httpURL("/redirect/loop")));
    loop->setDelegate(counter);
    run(loop);
    EXPECT_EQ(errorCode(*loop), WCTooMuchRedirectionErrorType);
    EXPECT_EQ(errorText(*loop), "The request failed because it redirected too many times");
    EXPECT_EQ(loop->redirectCount(), 6) << "five followed; the sixth fails";
    EXPECT_EQ(counter->starts, 6) << "one started call per attempt";

    auto file = run(WCHTTPRequest::requestWithURL(url(httpURL("/redirect/file"))));
    EXPECT_EQ(errorCode(*file), WCUnableToCreateRequestErrorType) << "a file: Location is never followed";
}

TEST_F(WCHTTPRequestRedirectTest, ACrossOriginRedirectCarriesNoCredentialsOfTheOriginLeft)
{
    CannedServer server;
    server.reply("/go", redirectTo(307, server.url("/landing", "b.test")));
    server.reply("/landing", kOK);
    auto& storage = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    storage.setCookie(net::HTTPCookie("fromA", "1", "a.test"));
    storage.setCookie(net::HTTPCookie("fromB", "2", "b.test"));
    auto request = withBody(server.url("/go", "a.test"), "POST");
    run(request);
    ASSERT_FALSE(request->error()) << errorText(*request);
    const auto heads = server.requests();
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_TRUE(has(heads[0], "Cookie: fromA=1"));
    EXPECT_TRUE(has(heads[0], "Authorization: Basic c2VjcmV0"));
    EXPECT_TRUE(heads[1].starts_with("POST /landing ")) << heads[1];
    EXPECT_TRUE(has(heads[1], "Cookie: fromB=2")) << heads[1];
    EXPECT_EQ(heads[1].find("fromA"), std::string::npos) << heads[1];
    EXPECT_EQ(heads[1].find("Authorization"), std::string::npos) << heads[1];
    EXPECT_TRUE(has(heads[1], "X-Mine: 1")) << "the caller's other headers go on";
}

TEST_F(WCHTTPRequestRedirectTest, KeepAliveFollowsTheResponse)
{
    struct Case {
        std::string head;
        bool reusable;
        double seconds;
    };
    const std::vector<Case> cases = {
        {"HTTP/1.0 200 OK\r\n", false, 60},
        {"HTTP/1.0 200 OK\r\nConnection: keep-alive\r\n", true, 60},
        {"HTTP/1.1 200 OK\r\n", true, 60},
        {"HTTP/1.1 200 OK\r\nKeep-Alive: timeout=15, max=100\r\n", true, 15},
        {"HTTP/1.1 200 OK\r\nKeep-Alive: timeout=15, max=5\r\n", false, 60},
        {"HTTP/1.1 200 OK\r\nKeep-Alive: timeout=20\r\n", false, 60},
        {"HTTP/1.1 200 OK\r\nConnection: close\r\n", false, 60},
    };
    CannedServer server;
    for (const auto& c : cases) {
        server.reply("/alive", c.head + "Content-Length: 2\r\n\r\nok");
        auto request = run(WCHTTPRequest::requestWithURL(url(server.url("/alive"))));
        EXPECT_EQ(request->connectionCanBeReused(), c.reusable) << c.head;
        EXPECT_EQ(request->persistentConnectionTimeoutSeconds(), c.seconds) << c.head;
    }
}

TEST_F(WCHTTPRequestRedirectTest, CookiesOfResponsesAndRequests)
{
    CannedServer server;
    server.reply("/one", "HTTP/1.1 200 OK\r\nSet-Cookie: s=1; Path=/\r\nContent-Length: 0\r\n\r\n");
    server.reply("/two", "HTTP/1.1 200 OK\r\nSet-Cookie: s=2; Path=/\r\nContent-Length: 0\r\n\r\n");
    run(WCHTTPRequest::requestWithURL(url(server.url("/one"))));
    auto second = run(WCHTTPRequest::requestWithURL(url(server.url("/two"))));
    ASSERT_EQ(second->responseCookies().size(), 1u);
    const auto session = WCHTTPRequest::sessionCookies();
    ASSERT_EQ(session.size(), 1u) << "one cookie set twice is one entry";
    EXPECT_EQ(session[0].value(), "2") << "the later one";

    auto request = WCHTTPRequest::requestWithURL(url(httpURL("/cookie/show")));
    request->setUseCookiePersistence(false);
    request->setRequestCookies({net::HTTPCookie("a", "1", "127.0.0.1"), net::HTTPCookie("b", "2", "127.0.0.1")});
    run(request);
    EXPECT_EQ(bodyOf(*request), "a=1; b=2");

    auto hop = run(WCHTTPRequest::requestWithURL(url(httpURL("/cookie/set-and-redirect", "localhost"))));
    EXPECT_EQ(bodyOf(*hop), "r=1") << "a cookie set by a redirect goes with the next hop";
}

TEST_F(WCHTTPRequestRedirectTest, ALengthBeyondTwoGigabytesIsKeptWhole)
{
    CannedServer server;
    server.reply("/huge", "HTTP/1.1 200 OK\r\nContent-Length: 3000000000\r\n\r\nabc");
    auto request = run(WCHTTPRequest::requestWithURL(url(server.url("/huge"))));
    EXPECT_EQ(request->contentLength(), 3'000'000'000ull);
    EXPECT_EQ(errorCode(*request), WCConnectionFailureErrorType) << "the server hung up long before the end";
}

}  // namespace
