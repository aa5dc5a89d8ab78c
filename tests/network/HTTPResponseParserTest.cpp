#include "network/HTTPResponseParser.h"
#include "network/NetworkErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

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

// How a response ends: at the length its framing gives, at the close, or
// refused as malformed (-1017).
enum class Ends { Framed, AtClose, Refused };

struct FramingRow {
    const char* name;
    std::string raw;
    Ends ends;
    std::string body = {};  // what the body is read as
    bool reusable = true;   // allowsReuse() once the response is complete
    int status = 200;
    const char* method = "GET";  // of the request the response answers
    // Bytes after the response's end, offered as a socket would: never
    // consumed, and never reused.
    std::string after = {};
};

std::string chunkedHead(const std::string& fields = "Transfer-Encoding: chunked\r\n")
{
    return "HTTP/1.1 200 OK\r\n" + fields + "\r\n";
}

// A literal with NUL bytes in it, whole.
template <size_t N>
std::string withNul(const char (&text)[N])
{
    return std::string(text, N - 1);
}

// A forged response that an early end would hand to the next request.
const std::string kForged = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nforged";

const FramingRow kFramingRows[] = {
    // Well framed.
    {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-A: 1\r\n\r\nhello", Ends::Framed, "hello"},
    {"chunked with extensions and trailers",
     chunkedHead() +
         "5;name=value\r\nhello\r\n1A ; a = \"q \\\" t\" ;b\r\nabcdefghijklmnopqrstuvwxyz\r\n000\r\n"
         "X-Trailer: t\r\n\r\n",
     Ends::Framed, "helloabcdefghijklmnopqrstuvwxyz"},
    {"close-delimited", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\nuntil the end", Ends::AtClose, "until the end", false},
    {"HEAD with a length", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", Ends::Framed, "", true, 200, "HEAD"},
    {"204", "HTTP/1.1 204 No Content\r\n\r\n", Ends::Framed, "", true, 204},
    {"304 with a length", "HTTP/1.1 304 Not Modified\r\nContent-Length: 99\r\n\r\n", Ends::Framed, "", true, 304},
    {"100 then 200", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", Ends::Framed, "ok"},
    {"103 with fields then 200",
     "HTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", Ends::Framed,
     "ok"},
    {"an empty line before the status line", "\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", Ends::Framed, "ok"},
    // A recipient may take a bare LF for a header line's end (RFC 9112 section 2.2).
    {"1.0 keep-alive, bare LF header lines", "HTTP/1.0 200 OK\nConnection: keep-alive\nContent-Length: 3\n\nabc",
     Ends::Framed, "abc"},
    {"1.0 without keep-alive", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc", Ends::Framed, "abc", false},
    {"1.1 close", "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 1\r\n\r\nx", Ends::Framed, "x", false,
     404},
    {"close in a second Connection field",
     "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nConnection: x, close\r\nContent-Length: 1\r\n\r\nx", Ends::Framed,
     "x", false},
    {"1.0 keep-alive beside close", "HTTP/1.0 200 OK\r\nConnection: keep-alive, close\r\nContent-Length: 1\r\n\r\nx",
     Ends::Framed, "x", false},
    {"a later minor version reads as 1.1", "HTTP/1.7 200 OK\r\nContent-Length: 1\r\n\r\nx", Ends::Framed, "x"},
    {"no reason phrase", "HTTP/1.1 200\r\nContent-Length: 1\r\n\r\nx", Ends::Framed, "x"},
    {"a tab and bytes from 0x80 in the reason and a value",
     "HTTP/1.1 200 \tOK \xC3\xA9\r\nX-Name: caf\xC3\xA9\t!\r\nContent-Length: 1\r\n\r\nx", Ends::Framed, "x"},
    {"an obs-fold reads as a space", "HTTP/1.1 200 OK\r\nX-Long: one\r\n \t two\r\nContent-Length: 1\r\n\r\nx",
     Ends::Framed, "x"},
    {"a list of equal lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\nContent-Length: 2\r\n\r\nok", Ends::Framed,
     "ok"},
    {"leading zeros in a length", "HTTP/1.1 200 OK\r\nContent-Length: 002\r\n\r\nok", Ends::Framed, "ok"},
    {"chunked in another case", chunkedHead("Transfer-Encoding: Chunked\r\n") + "2\r\nok\r\n0\r\n\r\n", Ends::Framed,
     "ok"},
    {"bytes past the end are never the next response", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", Ends::Framed,
     "ok", false, 200, "GET", kForged},
    {"100s that stay within the header's bound",
     [] {
         std::string interims;
         for (int i = 0; i < 16; ++i)
             interims += "HTTP/1.1 100 Continue\r\n\r\n";
         return interims;
     }() +
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
     Ends::Framed, "ok"},

    // Transfer-Encoding fields combine in order; the one coding read is
    // chunked, once and last. We ask for no other (no TE field) and decode
    // none, so a body in any other coding is refused, never handed up.
    {"a coding before chunked, in two fields",
     chunkedHead("Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n") + "2\r\nok\r\n0\r\n\r\n", Ends::Refused},
    {"gzip before chunked", chunkedHead("Transfer-Encoding: gzip, chunked\r\n") + "2\r\nok\r\n0\r\n\r\n",
     Ends::Refused},
    {"x-gzip alone, to the close", chunkedHead("Transfer-Encoding: x-gzip\r\n") + "ok", Ends::Refused},
    {"deflate alone, to the close", chunkedHead("Transfer-Encoding: deflate\r\n") + "ok", Ends::Refused},
    {"a coding nobody knows", chunkedHead("Transfer-Encoding: x-rot13, chunked\r\n") + "2\r\nok\r\n0\r\n\r\n",
     Ends::Refused},
    {"chunked then identity",
     chunkedHead("Transfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n") + "0\r\n\r\n" + kForged,
     Ends::Refused},
    {"chunked twice", chunkedHead("Transfer-Encoding: chunked, chunked\r\n") + "0\r\n\r\n", Ends::Refused},
    {"chunked with a parameter", chunkedHead("Transfer-Encoding: chunked;x=1\r\n") + "0\r\n\r\n", Ends::Refused},
    {"an empty coding list", chunkedHead("Transfer-Encoding: ,\r\n") + "0\r\n\r\n", Ends::Refused},
    {"a coding we do not decode, to HEAD", chunkedHead("Transfer-Encoding: gzip, chunked\r\n"), Ends::Framed, "", true,
     200, "HEAD"},
    {"a coding we do not decode, on a 304", "HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
     Ends::Framed, "", true, 304},
    // Transfer-Encoding wins over Content-Length, and the connection goes.
    {"Transfer-Encoding beside Content-Length",
     chunkedHead("Content-Length: 40\r\nTransfer-Encoding: chunked\r\n") + "2\r\nok\r\n0\r\n\r\n", Ends::Framed, "ok",
     false},
    {"Transfer-Encoding to HEAD beside Content-Length",
     chunkedHead("Content-Length: 40\r\nTransfer-Encoding: chunked\r\n"), Ends::Framed, "", false, 200, "HEAD"},

    // A 2xx to CONNECT ends at its header: the tunnel begins there, whatever
    // its framing fields say, and any byte after it is past its end.
    {"a 2xx to CONNECT", "HTTP/1.1 200 Connection established\r\n\r\n", Ends::Framed, "", false, 200, "CONNECT"},
    {"a 2xx to CONNECT reads no Transfer-Encoding", chunkedHead(), Ends::Framed, "", false, 200, "CONNECT",
     "0\r\n\r\n"},
    {"an unfinished chunk line after a 2xx to CONNECT", chunkedHead(), Ends::Framed, "", false, 200, "CONNECT", "5"},
    {"a 2xx to CONNECT reads no Content-Length, malformed or not",
     "HTTP/1.1 200 OK\r\nContent-Length: x\r\nContent-Length: 5\r\nTransfer-Encoding: gzip\r\n\r\n", Ends::Framed, "",
     false, 200, "CONNECT", "hello"},
    {"an HTTP/1.0 2xx to CONNECT with Transfer-Encoding",
     "HTTP/1.0 200 Connection established\r\nTransfer-Encoding: chunked\r\n\r\n", Ends::Framed, "", false, 200,
     "CONNECT"},
    {"100 then a 2xx to CONNECT", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n",
     Ends::Framed, "", false, 200, "CONNECT", "abc"},
    {"a 407 to CONNECT is read as usual", "HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 4\r\n\r\ndeny",
     Ends::Framed, "deny", true, 407, "CONNECT"},
    {"a chunked 407 to CONNECT", "HTTP/1.1 407 No\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nno\r\n0\r\n\r\n",
     Ends::Framed, "no", true, 407, "CONNECT"},
    {"a 407 to CONNECT with a bad length", "HTTP/1.1 407 No\r\nContent-Length: x\r\n\r\n", Ends::Refused, "", true, 407,
     "CONNECT"},
    {"a 101 to CONNECT", "HTTP/1.1 101 Switching Protocols\r\n\r\n", Ends::Refused, "", true, 101, "CONNECT"},

    // A CR not followed by LF.
    {"a CR hides Content-Length in the reason", "HTTP/1.1 200 OK\rContent-Length: 0\r\n\r\n", Ends::Refused},
    {"two CRs hide Content-Length in the reason", "HTTP/1.1 200 OK\r\rContent-Length: 4\r\n\r\nEvil", Ends::Refused},
    {"a CR inside a field line", "HTTP/1.1 200 OK\r\nFoo: 1\rBar: 2\r\nContent-Length: 0\r\n\r\n", Ends::Refused},
    {"a CR before CRLF", "HTTP/1.1 200 OK\r\nFoo: 1\r\r\nContent-Length: 0\r\n\r\n", Ends::Refused},
    {"a CR as the header's end", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\r\n", Ends::Refused},
    {"a CR inside a chunk line", chunkedHead() + "2\r;a\r\nok\r\n0\r\n\r\n", Ends::Refused},
    {"a CR after chunk data", chunkedHead() + "2\r\nok\r\r\n0\r\n\r\n", Ends::Refused},

    // Bytes outside the field syntax.
    {"a NUL in a value", withNul("HTTP/1.1 200 OK\r\nLocation: /a\0b\r\nContent-Length: 0\r\n\r\n"), Ends::Refused},
    {"a control byte in a value", "HTTP/1.1 200 OK\r\nSet-Cookie: a=\x01\r\nContent-Length: 0\r\n\r\n", Ends::Refused},
    {"a DEL in a value", "HTTP/1.1 200 OK\r\nSet-Cookie: a=\x7f\r\nContent-Length: 0\r\n\r\n", Ends::Refused},
    {"an escape in a folded value", "HTTP/1.1 200 OK\r\nX: a\r\n \x1b[2J\r\nContent-Length: 0\r\n\r\n", Ends::Refused},
    {"white space before the colon", "HTTP/1.1 200 OK\r\nContent-Length : 5\r\n\r\nhello", Ends::Refused},
    {"an indented Content-Length continues the field before it",
     "HTTP/1.1 200 OK\r\nX: 1\r\n\tContent-Length: 5\r\n\r\nhello", Ends::AtClose, "hello", false},
    {"a separator in a field name", "HTTP/1.1 200 OK\r\nContent(Length): 0\r\n\r\n", Ends::Refused},
    {"a byte from 0x80 in a field name", "HTTP/1.1 200 OK\r\nX-\xC3\xA9: 1\r\nContent-Length: 0\r\n\r\n",
     Ends::Refused},
    {"an empty field name", "HTTP/1.1 200 OK\r\n: 1\r\nContent-Length: 0\r\n\r\n", Ends::Refused},
    {"a field line without a colon", "HTTP/1.1 200 OK\r\nnocolon\r\n\r\n", Ends::Refused},
    {"a fold before any field", "HTTP/1.1 200 OK\r\n Content-Length: 0\r\n\r\n", Ends::Refused},

    // The status line.
    {"an unknown version", "HTTP/1.x 200 OK\r\nContent-Length: 0\r\n\r\n", Ends::Refused},
    {"HTTP/2 on an HTTP/1 connection", "HTTP/2.0 200 OK\r\nContent-Length: 0\r\n\r\n", Ends::Refused},
    {"a version in lower case", "http/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", Ends::Refused},
    {"two spaces before the code", "HTTP/1.1  200 OK\r\nContent-Length: 0\r\n\r\n", Ends::Refused},
    {"a two-digit code", "HTTP/1.1 20 OK\r\nContent-Length: 0\r\n\r\n", Ends::Refused},
    {"a code below 100", "HTTP/1.1 099 OK\r\nContent-Length: 0\r\n\r\n", Ends::Refused},
    {"a NUL in the reason", withNul("HTTP/1.1 200 O\0K\r\nContent-Length: 0\r\n\r\n"), Ends::Refused},
    {"101 nobody asked for", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n" + kForged, Ends::Refused},

    // Content-Length.
    {"a signed length", "HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\nhello", Ends::Refused},
    {"a hexadecimal length", "HTTP/1.1 200 OK\r\nContent-Length: 0x5\r\n\r\nhello", Ends::Refused},
    {"a list of different lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5, 6\r\n\r\nhello", Ends::Refused},
    {"two different length fields", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 0\r\n\r\nhello",
     Ends::Refused},
    {"two numbers in one element", "HTTP/1.1 200 OK\r\nContent-Length: 5 5\r\n\r\nhello", Ends::Refused},
    {"a folded length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n 5\r\n\r\nhello", Ends::Refused},
    {"an empty length", "HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\n", Ends::Refused},

    // Transfer-Encoding in HTTP/1.0, whose readers frame by length or close.
    {"Transfer-Encoding in HTTP/1.0", "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n",
     Ends::Refused},
    {"Transfer-Encoding beside Content-Length in HTTP/1.0",
     "HTTP/1.0 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", Ends::Refused},

    // Chunk lines end in CRLF, their size is bare hexadecimal.
    {"a chunk size line ending in LF", chunkedHead() + "2\nok\r\n0\r\n\r\n", Ends::Refused},
    {"chunk data ending in LF", chunkedHead() + "2\r\nok\n0\r\n\r\n", Ends::Refused},
    {"the last chunk ending in LF", chunkedHead() + "2\r\nok\r\n0\n\r\n", Ends::Refused},
    {"the body's end in LF", chunkedHead() + "2\r\nok\r\n0\r\n\n", Ends::Refused},
    {"a trailer line ending in LF", chunkedHead() + "2\r\nok\r\n0\r\nX: 1\n\r\n", Ends::Refused},
    {"chunk data longer than its size", chunkedHead() + "1\r\nab\r\n0\r\n\r\n", Ends::Refused},
    {"a space after the chunk size", chunkedHead() + "2 \r\nok\r\n0\r\n\r\n", Ends::Refused},
    {"a space before the chunk size", chunkedHead() + " 2\r\nok\r\n0\r\n\r\n", Ends::Refused},
    {"a 0x chunk size", chunkedHead() + "0x2\r\nok\r\n0\r\n\r\n", Ends::Refused},
    {"a signed chunk size", chunkedHead() + "+2\r\nok\r\n0\r\n\r\n", Ends::Refused},
    {"an empty chunk size", chunkedHead() + "\r\nok\r\n0\r\n\r\n", Ends::Refused},
    {"a chunk extension without a name", chunkedHead() + "2;\r\nok\r\n0\r\n\r\n", Ends::Refused},
    {"a chunk extension with an empty value", chunkedHead() + "2;a=\r\nok\r\n0\r\n\r\n", Ends::Refused},
    {"an unterminated quoted extension", chunkedHead() + "2;a=\"ok\r\nok\r\n0\r\n\r\n", Ends::Refused},
    {"a control byte in an extension", chunkedHead() + "2;a=\"\x01\"\r\nok\r\n0\r\n\r\n", Ends::Refused},
    {"a control byte in a trailer", chunkedHead() + "2\r\nok\r\n0\r\nX: \x01\r\n\r\n", Ends::Refused},
    {"a trailer name that is not a token", chunkedHead() + "2\r\nok\r\n0\r\nX Y: 1\r\n\r\n", Ends::Refused},
    {"a folded trailer", chunkedHead() + "2\r\nok\r\n0\r\nX: 1\r\n 2\r\n\r\n", Ends::Refused},
};

// What the parser made of a response delivered in pieces of the given sizes
// (the rest in one piece), fed on after its end as a stream would find it.
struct Parsed {
    std::optional<fnd::Error> error;
    bool complete = false;
    std::string body;
    int status = 0;
    bool reusable = false;
};

// The response and what follows it, as a socket offers them.
std::string offered(const FramingRow& row) { return row.raw + row.after; }

Parsed parseInPieces(const FramingRow& row, const std::vector<size_t>& pieces)
{
    HTTPResponseParser parser(row.method);
    BodyCollector sink;
    Parsed parsed;
    const std::string input = offered(row);
    size_t offset = 0;
    for (size_t i = 0; offset < input.size(); ++i) {
        const size_t size = std::min(i < pieces.size() ? pieces[i] : input.size(), input.size() - offset);
        auto used = parser.feed(bytes(input) + offset, size, sink);
        if (!used) {
            parsed.error = used.error();
            return parsed;
        }
        offset += size;
    }
    if (row.ends == Ends::AtClose && !parser.isComplete()) {
        if (auto end = parser.finish(); !end) {
            parsed.error = end.error();
            return parsed;
        }
    }
    parsed.complete = parser.isComplete();
    parsed.body = sink.body;
    parsed.status = parser.response().statusCode();
    parsed.reusable = parser.allowsReuse();
    return parsed;
}

void expectRead(const FramingRow& row, const std::vector<size_t>& pieces, const std::string& how)
{
    const Parsed parsed = parseInPieces(row, pieces);
    const std::string where = std::string(row.name) + ", " + how;
    if (row.ends == Ends::Refused) {
        ASSERT_TRUE(parsed.error) << where << ": accepted";
        EXPECT_EQ(parsed.error->domain, net::kCFNetworkErrorDomain) << where;
        EXPECT_EQ(parsed.error->code, net::kCFErrorCannotParseResponse) << where;
        return;
    }
    ASSERT_FALSE(parsed.error) << where << ": " << parsed.error->localizedDescription();
    EXPECT_TRUE(parsed.complete) << where;
    EXPECT_EQ(parsed.status, row.status) << where;
    EXPECT_EQ(parsed.body, row.body) << where;
    EXPECT_EQ(parsed.reusable, row.reusable) << where;
}

TEST(HTTPResponseParserTest, ReadsEachFramingAsTheRFCSaysOrRefusesIt)
{
    for (const auto& row : kFramingRows) {
        expectRead(row, {}, "whole");
        expectRead(row, std::vector<size_t>(offered(row).size(), 1), "a byte at a time");
    }
}

TEST(HTTPResponseParserTest, EveryFramingSplitAtEveryBytePosition)
{
    for (const auto& row : kFramingRows) {
        for (size_t split = 1; split < offered(row).size(); ++split)
            expectRead(row, {split}, "split at " + std::to_string(split));
    }
}

TEST(HTTPResponseParserTest, AFramedResponseEndsWhereItsFramingSays)
{
    // Nothing past the end is consumed, whatever the framing.
    for (const auto& row : kFramingRows) {
        if (row.ends != Ends::Framed)
            continue;
        HTTPResponseParser parser(row.method);
        BodyCollector sink;
        const std::string input = offered(row);
        auto used = parser.feed(bytes(input), input.size(), sink);
        ASSERT_TRUE(used) << row.name;
        EXPECT_EQ(*used, row.raw.size()) << row.name;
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

TEST(HTTPResponseParserTest, TheResponsesLengthIsTheOneItsBodyIsFramedBy)
{
    // The layers above read HTTPMessage::contentLength() of the parsed
    // response, never a length of their own.
    struct Case {
        const char* name;
        std::string raw;
        std::optional<uint64_t> length;
        const char* method = "GET";
    };
    const std::string stray = "Content-Length: 40\r\nTransfer-Encoding: chunked\r\n";
    const Case cases[] = {
        {"one length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 5},
        {"a list of equal lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5, 5\r\n\r\nhello", 5},
        {"equal lengths in two fields", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 005\r\n\r\nhello", 5},
        {"chunked beside a stray length", chunkedHead(stray) + "5\r\nhello\r\n0\r\n\r\n", std::nullopt},
        {"chunked to HEAD beside a stray length", chunkedHead(stray), std::nullopt, "HEAD"},
        {"a length to HEAD, the GET's", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", 1000, "HEAD"},
        {"to the close", "HTTP/1.1 200 OK\r\n\r\nhello", std::nullopt},
    };
    for (const auto& c : cases) {
        HTTPResponseParser parser(c.method);
        BodyCollector sink;
        ASSERT_TRUE(parser.feed(bytes(c.raw), c.raw.size(), sink)) << c.name;
        ASSERT_TRUE(parser.finish()) << c.name;
        EXPECT_EQ(parser.response().contentLength(), c.length) << c.name;
        if (parser.response().headerFields().contains("Transfer-Encoding")) {
            EXPECT_FALSE(parser.response().headerFields().contains("Content-Length"))
                << c.name << ": the parser removes a length that frames nothing";
        }
    }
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
        {"interim responses past the header's bound",
         [] {
             // Each interim response counts, so that a peer cannot hold a
             // request by sending them for ever.
             std::string interims;
             while (interims.size() <= HTTPResponseParser::kMaxHeaderBytes)
                 interims += "HTTP/1.1 100 Continue\r\n\r\n";
             return interims;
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
