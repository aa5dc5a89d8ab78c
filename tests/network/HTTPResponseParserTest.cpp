#include "network/HTTPResponseParser.h"
#include "network/NetworkErrors.h"

#include <gtest/gtest.h>

#include <string>

using net::HTTPResponseParser;

namespace {

struct BodyCollector final : net::HTTPBodySink {
    std::string body;
    void bodyBytes(const uint8_t* data, size_t size) override
    {
        body.append(reinterpret_cast<const char*>(data), size);
    }
};

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

struct ParseCase {
    const char* name;
    std::string raw;
    bool head;
    bool needsClose;  // the body runs to the end of the connection
    int status;
    std::string body;
    bool reusable;
};

const ParseCase kCases[] = {
    {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-A: 1\r\n\r\nhello", false, false, 200, "hello", true},
    {"chunked with extensions and trailers",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;name=value\r\nhello\r\n1A \r\n"
     "abcdefghijklmnopqrstuvwxyz\r\n0\r\nX-Trailer: t\r\n\r\n",
     false, false, 200, "helloabcdefghijklmnopqrstuvwxyz", true},
    {"close-delimited", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\nuntil the end", false, true, 200, "until the end", false},
    {"HEAD with a length", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", true, false, 200, "", true},
    {"204", "HTTP/1.1 204 No Content\r\n\r\n", false, false, 204, "", true},
    {"304 with a length", "HTTP/1.1 304 Not Modified\r\nContent-Length: 99\r\n\r\n", false, false, 304, "", true},
    {"100 then 200", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false, false, 200,
     "ok", true},
    {"1.0 keep-alive, bare LF", "HTTP/1.0 200 OK\nConnection: keep-alive\nContent-Length: 3\n\nabc", false, false, 200,
     "abc", true},
    {"1.1 close", "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 1\r\n\r\nx", false, false, 404, "x",
     false},
};

TEST(HTTPResponseParserTest, EveryCaseSplitAtEveryBytePosition)
{
    for (const auto& c : kCases) {
        for (size_t split = 0; split <= c.raw.size(); ++split) {
            HTTPResponseParser parser(c.head);
            BodyCollector sink;
            auto first = parser.feed(bytes(c.raw), split, sink);
            ASSERT_TRUE(first) << c.name << " at " << split << ": " << first.error().localizedDescription();
            auto second = parser.feed(bytes(c.raw) + split, c.raw.size() - split, sink);
            ASSERT_TRUE(second) << c.name << " at " << split;
            EXPECT_EQ(*first + *second, c.raw.size()) << c.name << " at " << split;
            EXPECT_EQ(parser.isComplete(), !c.needsClose) << c.name << " at " << split;
            if (c.needsClose) {
                ASSERT_TRUE(parser.finish()) << c.name;
            }
            EXPECT_TRUE(parser.isComplete()) << c.name;
            EXPECT_EQ(parser.response().statusCode(), c.status) << c.name;
            EXPECT_EQ(sink.body, c.body) << c.name << " at " << split;
            EXPECT_EQ(parser.allowsReuse(), c.reusable) << c.name;
        }
    }
}

TEST(HTTPResponseParserTest, KeepsRepeatedFieldsAndTheStatusLine)
{
    std::string raw = "HTTP/1.1 302 Found\r\nSet-Cookie: a=1, b\r\nset-cookie: c=2\r\nX-Long: one\r\n two\r\n"
                      "Content-Length: 0\r\n\r\nHTTP/1.1 200 OK\r\n";
    HTTPResponseParser parser;
    BodyCollector sink;
    auto used = parser.feed(bytes(raw), raw.size(), sink);
    ASSERT_TRUE(used);
    EXPECT_EQ(raw.substr(*used), "HTTP/1.1 200 OK\r\n") << "the next response is not consumed";
    const auto& response = parser.response();
    EXPECT_EQ(response.statusLine(), "HTTP/1.1 302 Found");
    EXPECT_EQ(response.version(), "HTTP/1.1");
    EXPECT_EQ(response.headerFields().values("SET-COOKIE"), (std::vector<std::string>{"a=1, b", "c=2"}));
    EXPECT_EQ(response.headerField("x-long"), "one two");
}

TEST(HTTPResponseParserTest, HostileResponsesAreStreamErrors)
{
    const std::pair<const char*, std::string> cases[] = {
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n"},
        {"overflowing length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n"},
        {"conflicting lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n"},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"},
        {"overflowing chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nfffffffffffffffff\r\n"},
        {"chunk longer than its size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n"},
        {"header line over 64 KiB", "HTTP/1.1 200 OK\r\nX: " + std::string(70'000, 'a')},
        {"header over 256 KiB",
         "HTTP/1.1 200 OK\r\n" +
             [] {
                 std::string many;
                 for (int i = 0; i < 300; ++i)
                     many += "X-" + std::to_string(i) + ": " + std::string(1000, 'v') + "\r\n";
                 return many;
             }()},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n"},
        {"bad status code", "HTTP/1.1 2x0 OK\r\n"},
        {"header without colon", "HTTP/1.1 200 OK\r\nnocolon\r\n"},
    };
    for (const auto& [name, raw] : cases) {
        HTTPResponseParser parser;
        BodyCollector sink;
        auto used = parser.feed(bytes(raw), raw.size(), sink);
        ASSERT_FALSE(used) << name;
        EXPECT_EQ(used.error().domain, net::kCFNetworkErrorDomain) << name;
        EXPECT_EQ(used.error().code, net::kCFErrorCannotParseResponse) << name;
        EXPECT_FALSE(parser.feed(bytes(raw), 1, sink)) << name << ": a failed parser stays failed";
    }
}

TEST(HTTPResponseParserTest, ACloseBeforeTheEndIsALostConnection)
{
    for (std::string raw : {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", "HTTP/1.1 200 OK\r\nTransfer-Enc",
                            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", ""}) {
        HTTPResponseParser parser;
        BodyCollector sink;
        ASSERT_TRUE(parser.feed(bytes(raw), raw.size(), sink));
        auto end = parser.finish();
        ASSERT_FALSE(end) << raw;
        EXPECT_EQ(end.error().code, net::kCFErrorNetworkConnectionLost) << raw;
    }
}

TEST(HTTPMessageTest, RequestsNeedAnHTTPURLWithAHost)
{
    EXPECT_TRUE(net::HTTPMessage::request("GET", *fnd::URL::parse("https://a.test/x")));
    EXPECT_FALSE(net::HTTPMessage::request("GET", *fnd::URL::parse("ftp://a.test/x")));
    EXPECT_FALSE(net::HTTPMessage::request("GET", *fnd::URL::parse("http:///x")));
    EXPECT_FALSE(net::HTTPMessage::request("GET", *fnd::URL::parse("/relative")));
    EXPECT_FALSE(net::HTTPMessage::request("GET", *fnd::URL::parse("http://a.test/"), "HTTP/2"));
    auto request = net::HTTPMessage::request("POST", *fnd::URL::parse("http://a.test/"), net::kHTTPVersion1_0);
    ASSERT_TRUE(request);
    request->setHeaderField("X-Field", "1");
    request->setHeaderField("x-field", "2");
    EXPECT_EQ(request->headerFields().all().size(), 1u);
    EXPECT_EQ(request->headerField("X-FIELD"), "2");
}

}  // namespace
