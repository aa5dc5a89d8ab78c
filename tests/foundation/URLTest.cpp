#include "foundation/URL.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using fnd::URL;

namespace {

// RFC 3986 section 5.4: every example reference resolved against its base.
TEST(URLTest, ResolvesTheReferenceExamples)
{
    const auto base = URL::parse("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    const std::pair<const char*, const char*> cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    };
    for (const auto& [reference, expected] : cases) {
        auto resolved = URL::parse(reference, *base);
        ASSERT_TRUE(resolved) << reference;
        EXPECT_EQ(resolved->absoluteString(), expected) << reference;
    }
}

TEST(URLTest, SplitsComponents)
{
    struct Case {
        const char* text;
        const char* scheme;
        const char* host;
        std::optional<int> port;
        int effectivePort;
        const char* target;
    };
    const Case cases[] = {
        {"HTTP://Example.com/a?b#c", "http", "Example.com", std::nullopt, 80, "/a?b"},
        {"https://u:p@h:8443", "https", "h", 8443, 8443, "/"},
        {"http://[::1]:81/x", "http", "::1", 81, 81, "/x"},
        {"https://[2001:db8::7]/", "https", "2001:db8::7", std::nullopt, 443, "/"},
        {"http://h:/p", "http", "h", std::nullopt, 80, "/p"},
        {"ftp://h:0/", "ftp", "h", 0, 0, "/"},
        {"http://h/%7Euser/a%20b", "http", "h", std::nullopt, 80, "/%7Euser/a%20b"},
    };
    for (const auto& c : cases) {
        auto url = URL::parse(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->scheme(), c.scheme) << c.text;
        EXPECT_EQ(url->host(), c.host) << c.text;
        EXPECT_EQ(url->port(), c.port) << c.text;
        EXPECT_EQ(url->effectivePort(), c.effectivePort) << c.text;
        EXPECT_EQ(url->pathAndQuery(), c.target) << c.text;
    }
    auto ipv6 = URL::parse("http://[::1]:81/x");
    EXPECT_EQ(ipv6->absoluteString(), "http://[::1]:81/x");
    auto withUser = URL::parse("https://u:p@h:8443");
    EXPECT_EQ(withUser->user(), "u");
    EXPECT_EQ(withUser->password(), "p");
}

TEST(URLTest, RejectsMalformedReferences)
{
    for (const char* text : {"http://h:65536/", "http://h:8x/", "http://[::1/", "http://[::1]x/", "http://h/a b",
                             "http://h/\x01", "http://h:-1/"}) {
        EXPECT_FALSE(URL::parse(text)) << text;
    }
}

TEST(URLTest, PercentEncodesAndDecodes)
{
    EXPECT_EQ(fnd::percentEncode("a b/ü~"), "a%20b%2F%C3%BC~");
    EXPECT_EQ(fnd::percentEncode("a b/c", "/"), "a%20b/c");
    EXPECT_EQ(fnd::percentDecode("a%20b%2f%C3%BC"), "a b/\xC3\xBC");
    EXPECT_FALSE(fnd::percentDecode("%2"));
    EXPECT_FALSE(fnd::percentDecode("%zz"));
    EXPECT_FALSE(fnd::percentDecode("a%"));
}

TEST(URLTest, AQueryValueIsFoundByNameAndDecoded)
{
    const struct {
        const char* url;
        const char* name;
        std::optional<std::string> value;
    } cases[] = {
        {"app://auth?frob=F", "frob", "F"},
        {"app://auth?x=1&frob=F", "frob", "F"},
        {"app://auth?frob=a%20b%26c&frob=second", "frob", "a b&c"},
        {"app://auth?fr%6Fb=F", "frob", "F"},
        {"app://auth?frob=a+b", "frob", "a+b"},
        {"app://auth?frob", "frob", ""},
        {"app://auth?frob=", "frob", ""},
        {"app://auth?frob=F=G", "frob", "F=G"},
        {"app://auth?xfrob=F&frobx=G", "frob", std::nullopt},
        {"app://auth?frob=%zz", "frob", std::nullopt},
        {"app://auth?%zz=1&frob=F", "frob", "F"},
        {"app://auth#frob=F", "frob", std::nullopt},
        {"app://auth", "frob", std::nullopt},
        {"app://auth?", "frob", std::nullopt},
        {"app://auth?&&frob=F&", "frob", "F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = URL::parse(c.url);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->queryValue(c.name), c.value);
    }
}

TEST(URLTest, FileURLsRoundTripAndOnlyLocalFileURLsGiveAPath)
{
    URL url = URL::fileURLWithPath("/home/me/Pictures/a b#1%.jpg");
    EXPECT_EQ(url.absoluteString(), "file:///home/me/Pictures/a%20b%231%25.jpg");
    auto parsed = URL::parse(url.absoluteString());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->filePath(), "/home/me/Pictures/a b#1%.jpg");

    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"file://localhost/etc/passwd", "/etc/passwd"},
        {"file:///lib/../etc/./passwd", "/etc/passwd"},
        {"file:///lib/%2E%2E/etc/passwd", "/etc/passwd"},
        {"file://server/share/a.jpg", std::nullopt},
        {"http://h/a.jpg", std::nullopt},
        {"file:///a%00.jpg", std::nullopt},
        {"file:///a%zz.jpg", std::nullopt},
        {"file:relative.jpg", std::nullopt},
    };
    for (const auto& [text, path] : cases) {
        auto reference = URL::parse(text);
        ASSERT_TRUE(reference) << text;
        EXPECT_EQ(reference->filePath(), path) << text;
    }
}

}  // namespace
