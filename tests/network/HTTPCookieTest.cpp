#include "network/HTTPCookie.h"
#include "network/CookieDate.h"
#include "network/HTTPCookieStorage.h"

#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using net::HTTPCookie;
using net::HTTPCookieStorage;

fnd::URL url(const std::string& text) { return *fnd::URL::parse(text); }

const fnd::Date kNow = fnd::Date::fromTimeIntervalSince1970(1'800'000'000);  // 2027-01-15

TEST(HTTPCookieTest, ResponseFieldsGiveTheCookiesTheURLMaySet)
{
    struct Case {
        const char* setCookie;
        const char* url;
        // Empty domain: refused.
        std::string domain;
        std::string path = "/";
        std::optional<double> expiresIn1970 = std::nullopt;
        bool secure = false;
        bool httpOnly = false;
    };
    const double maxAge60 = 1'800'000'060;
    const Case cases[] = {
        {"a=1", "http://www.example.test/dir/page", "www.example.test", "/dir"},
        {"a=1", "http://www.example.test/page", "www.example.test", "/"},
        {"a=1", "http://www.example.test", "www.example.test", "/"},
        {"a=1; Domain=example.test", "http://www.example.test/", ".example.test"},
        {"a=1; domain=.Example.TEST", "http://www.example.test/", ".example.test"},
        {"a=1; Domain=www.example.test", "http://www.example.test/", ".www.example.test"},
        {"a=1; Domain=other.test", "http://www.example.test/", ""},
        {"a=1; Domain=ample.test", "http://www.example.test/", ""},
        {"a=1; Domain=sub.www.example.test", "http://www.example.test/", ""},
        {"a=1; Domain=test", "http://www.example.test/", ""},
        {"a=1; Domain=.test", "http://www.example.test/", ""},
        {"a=1; Domain=localhost", "http://localhost/", "localhost"},
        {"a=1; Domain=0.2.1", "http://192.0.2.1/", ""},
        {"a=1; Path=/a", "http://h.test/x/y", "h.test", "/a"},
        {"a=1; Path=a", "http://h.test/x/y", "h.test", "/x"},
        {"a=1; Max-Age=60; Expires=Wed, 09 Jun 2100 10:18:14 GMT", "http://h.test/", "h.test", "/", maxAge60},
        {"a=1; Expires=Wed, 09 Jun 2100 10:18:14 GMT", "http://h.test/", "h.test", "/", 4116219494},
        {"a=1; Max-Age=soon; Expires=Wed, 09 Jun 2100 10:18:14 GMT", "http://h.test/", "h.test", "/", 4116219494},
        {"a=1; Expires=not a date", "http://h.test/", "h.test", "/"},
        {"a=1; Secure; HttpOnly", "https://h.test/", "h.test", "/", std::nullopt, true, true},
        {"noequals", "http://h.test/", ""},
        {"=1", "http://h.test/", ""},
    };
    for (const auto& c : cases) {
        net::HTTPHeaderFields fields;
        fields.add("Set-Cookie", c.setCookie);
        auto cookies = HTTPCookie::cookiesWithResponseHeaderFields(fields, url(c.url), kNow);
        if (c.domain.empty()) {
            EXPECT_TRUE(cookies.empty()) << c.setCookie << " from " << c.url << " is refused";
            continue;
        }
        ASSERT_EQ(cookies.size(), 1u) << c.setCookie;
        const auto& cookie = cookies[0];
        EXPECT_EQ(cookie.name(), "a");
        EXPECT_EQ(cookie.value(), "1");
        EXPECT_EQ(cookie.domain(), c.domain) << c.setCookie;
        EXPECT_EQ(cookie.path(), c.path) << c.setCookie;
        EXPECT_EQ(cookie.isSessionOnly(), !c.expiresIn1970) << c.setCookie;
        if (c.expiresIn1970 && cookie.expiresDate()) {
            EXPECT_EQ(cookie.expiresDate()->timeIntervalSince1970(), *c.expiresIn1970) << c.setCookie;
        }
        EXPECT_EQ(cookie.isSecure(), c.secure);
        EXPECT_EQ(cookie.isHTTPOnly(), c.httpOnly);
    }

    net::HTTPHeaderFields two;
    two.add("Set-Cookie", "a=1; Expires=Wed, 09 Jun 2100 10:18:14 GMT");
    two.add("Set-Cookie", "b=2");
    EXPECT_EQ(HTTPCookie::cookiesWithResponseHeaderFields(two, url("http://h.test/"), kNow).size(), 2u)
        << "each Set-Cookie field is one cookie, commas in dates notwithstanding";
    two.add("Set-Cookie", "c=3; Max-Age=0");
    auto withDeletion = HTTPCookie::cookiesWithResponseHeaderFields(two, url("http://h.test/"), kNow);
    ASSERT_EQ(withDeletion.size(), 3u);
    EXPECT_TRUE(withDeletion[2].isExpired(kNow)) << "Max-Age 0 is already expired";
}

TEST(HTTPCookieTest, CookieDatesAreReadTheLenientWay)
{
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    const Case cases[] = {
        {"Wed, 09 Jun 2100 10:18:14 GMT", 4116219494},
        {"Wednesday, 09-Jun-00 10:18:14 GMT", 960545894},
        {"Wed Jun  9 10:18:14 2100", 4116219494},
        {"09 jun 1999 10:18:14", 928923494},
        {"Wed, 09 Jun 2100", std::nullopt},
        {"Wed, 31 Feb 2100 10:18:14 GMT", std::nullopt},
        {"Wed, 09 Jun 2100 25:18:14 GMT", std::nullopt},
        {"Wed, 09 Jun 1500 10:18:14 GMT", std::nullopt},
    };
    for (const auto& c : cases) {
        auto date = net::parseCookieDate(c.text);
        ASSERT_EQ(date.has_value(), c.seconds.has_value()) << c.text;
        if (date) {
            EXPECT_EQ(date->timeIntervalSince1970(), *c.seconds) << c.text;
        }
    }
}

TEST(HTTPCookieTest, ACookieGoesToTheDomainsAndPathsItCovers)
{
    HTTPCookie hostOnly("h", "1", "www.example.test", "/a");
    HTTPCookie domain("d", "1", ".example.test", "/");
    HTTPCookie secure("s", "1", "www.example.test", "/", std::nullopt, true);
    HTTPCookie slashPath("p", "1", "www.example.test", "/a/");
    struct Case {
        const HTTPCookie& cookie;
        const char* url;
        bool goes;
    };
    const Case cases[] = {
        {hostOnly, "http://www.example.test/a", true},    {hostOnly, "http://www.example.test/a/b", true},
        {hostOnly, "http://WWW.Example.test/a/b", true},  {hostOnly, "http://www.example.test/ab", false},
        {hostOnly, "http://www.example.test/", false},    {hostOnly, "http://sub.www.example.test/a", false},
        {domain, "http://example.test/", true},           {domain, "http://deep.sub.example.test/x", true},
        {domain, "http://badexample.test/", false},       {secure, "http://www.example.test/", false},
        {secure, "https://www.example.test/", true},      {slashPath, "http://www.example.test/a/", true},
        {slashPath, "http://www.example.test/a/b", true}, {slashPath, "http://www.example.test/a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.cookie.matches(url(c.url)), c.goes) << c.cookie.name() << " to " << c.url;

    EXPECT_EQ(HTTPCookie::requestHeaderFieldsWithCookies({HTTPCookie("a", "1", "h"), HTTPCookie("b", "2", "h")})
                  .value("Cookie"),
              "a=1; b=2");
    EXPECT_FALSE(HTTPCookie::requestHeaderFieldsWithCookies({}).contains("Cookie"));
}

class HTTPCookieStorageTest : public testing::Test {
protected:
    void SetUp() override { restart(); }
    void TearDown() override
    {
        std::filesystem::remove(HTTPCookieStorage::cookieFilePath());
        std::filesystem::remove(HTTPCookieStorage::cookieFilePath() + ".corrupt");
        HTTPCookieStorage::resetSharedForTesting();
    }

    // As a new launch: the file read again, session cookies gone.
    void restart() { HTTPCookieStorage::resetSharedForTesting(); }
    HTTPCookieStorage& storage() { return HTTPCookieStorage::sharedHTTPCookieStorage(); }

    void respond(const std::string& to, std::initializer_list<const char*> setCookies)
    {
        net::HTTPHeaderFields fields;
        for (const auto* value : setCookies)
            fields.add("Set-Cookie", value);
        storage().setCookies(HTTPCookie::cookiesWithResponseHeaderFields(fields, url(to)), url(to));
    }

    std::string header(const std::string& to)
    {
        return HTTPCookie::requestHeaderFieldsWithCookies(storage().cookiesForURL(url(to)))
            .value("Cookie")
            .value_or("");
    }
};

TEST_F(HTTPCookieStorageTest, StoresReplacesOrdersAndDeletes)
{
    respond("http://www.example.test/a/b/page",
            {"old=1; Path=/", "deep=1", "mid=1; Path=/a", "d=1; Domain=example.test; Path=/"});
    respond("https://www.example.test/", {"sec=1; Secure", "gone=1; Max-Age=-5"});
    respond("http://other.test/", {"x=1"});
    EXPECT_EQ(header("http://www.example.test/a/b/c"), "deep=1; mid=1; old=1; d=1") << "longer paths, then older";
    EXPECT_EQ(header("https://www.example.test/a/b/c"), "deep=1; mid=1; old=1; d=1; sec=1");
    EXPECT_EQ(header("http://example.test/"), "d=1");
    EXPECT_EQ(header("http://www.example.test/ab"), "old=1; d=1");

    respond("http://www.example.test/", {"old=2; Path=/"});
    EXPECT_EQ(header("http://www.example.test/"), "old=2; d=1") << "replaced in place, keeping its age";
    respond("http://www.example.test/", {"old=3; Path=/; Max-Age=0"});
    EXPECT_EQ(header("http://www.example.test/"), "d=1") << "Max-Age 0 deletes";
    respond("http://www.example.test/", {"d=1; Domain=evil.test", "z=1; Domain=test"});
    EXPECT_EQ(storage().cookiesForURL(url("http://evil.test/")).size(), 0u);

    auto all = storage().cookies();
    ASSERT_EQ(all.size(), 5u);
    storage().deleteCookie(all[0]);
    EXPECT_EQ(storage().cookies().size(), 4u);

    // A cookie for a domain the URL is not within is refused.
    storage().setCookies({HTTPCookie("y", "1", ".example.test")}, url("http://other.test/"));
    EXPECT_EQ(storage().cookies().size(), 4u);
}

TEST_F(HTTPCookieStorageTest, CookiesWithAnExpiryOutliveTheLaunchInAPrivateFile)
{
    respond("http://h.test/",
            {"token=abc; Max-Age=3600", "session=1", "later=2; Expires=Wed, 09 Jun 2100 10:18:14 GMT"});
    auto attributes = fnd::FileManager::attributesOfItem(HTTPCookieStorage::cookieFilePath());
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->posixPermissions, 0600u);
    restart();
    EXPECT_EQ(header("http://h.test/"), "token=abc; later=2") << "session cookies do not outlive the launch";
    respond("http://h.test/", {"token=abc; Max-Age=0"});
    restart();
    EXPECT_EQ(header("http://h.test/"), "later=2") << "the deletion reached the file";
}

TEST_F(HTTPCookieStorageTest, ADamagedFileIsMovedAsideAndTheJarStartsEmpty)
{
    std::string path = HTTPCookieStorage::cookieFilePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    for (const char* content : {"<?xml version=\"1.0\"?><plist><array><dict><key>Na", "<plist><dict/></plist>"}) {
        std::ofstream(path) << content;
        testing_support::LogCapture log;
        restart();
        EXPECT_TRUE(storage().cookies().empty());
        EXPECT_TRUE(log.contains(path + ".corrupt")) << log.text();
        EXPECT_FALSE(std::filesystem::exists(path));
        std::ifstream aside(path + ".corrupt");
        std::string kept((std::istreambuf_iterator<char>(aside)), {});
        EXPECT_EQ(kept, content) << "the damaged file is kept for inspection";
    }
    respond("http://h.test/", {"a=1; Max-Age=60"});
    restart();
    EXPECT_EQ(header("http://h.test/"), "a=1") << "the jar works again after starting empty";
}

TEST_F(HTTPCookieStorageTest, EachChangePostsTheNotificationOnce)
{
    int posts = 0;
    auto token = fnd::NotificationCenter::defaultCenter().observe(
        HTTPCookieStorage::kCookiesChangedNotification, &storage(), [&](const fnd::Notification&) { ++posts; });
    respond("http://h.test/", {"a=1", "b=2; Max-Age=60"});
    EXPECT_EQ(posts, 1) << "one store of two cookies";
    respond("http://h.test/", {"a=1; Domain=evil.test"});
    EXPECT_EQ(posts, 1) << "nothing stored, nothing posted";
    storage().deleteCookie(storage().cookies()[0]);
    EXPECT_EQ(posts, 2);
    storage().deleteCookie(HTTPCookie("missing", "1", "h.test"));
    EXPECT_EQ(posts, 2) << "deleting what is not there changes nothing";
    storage().setCookie(HTTPCookie("c", "3", "h.test"));
    EXPECT_EQ(posts, 3);
}

}  // namespace
