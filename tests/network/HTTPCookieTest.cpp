#include "network/HTTPCookie.h"
#include "network/CookieDate.h"
#include "network/HTTPCookieStorage.h"

#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using net::HTTPCookie;
using net::HTTPCookieStorage;

fnd::URL cookieURL(const std::string& text) { return *fnd::URL::parse(text); }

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
        // Public suffixes, ICANN's and private ones: refused from below,
        // host-only from the suffix itself; a registrable domain under one is fine.
        {"a=1; Domain=co.uk", "http://www.example.co.uk/", ""},
        {"a=1; Domain=.CO.UK", "http://example.co.uk/", ""},
        {"a=1; Domain=github.io", "https://someone.github.io/", ""},
        {"a=1; Domain=github.io", "https://github.io/", "github.io"},
        {"a=1; Domain=example.co.uk", "http://www.example.co.uk/", ".example.co.uk"},
        {"a=1; Domain=someone.github.io", "https://x.someone.github.io/", ".someone.github.io"},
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
        auto cookies = HTTPCookie::cookiesWithResponseHeaderFields(fields, cookieURL(c.url), kNow);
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
    EXPECT_EQ(HTTPCookie::cookiesWithResponseHeaderFields(two, cookieURL("http://h.test/"), kNow).size(), 2u)
        << "each Set-Cookie field is one cookie, commas in dates notwithstanding";
    two.add("Set-Cookie", "c=3; Max-Age=0");
    auto withDeletion = HTTPCookie::cookiesWithResponseHeaderFields(two, cookieURL("http://h.test/"), kNow);
    ASSERT_EQ(withDeletion.size(), 3u);
    EXPECT_TRUE(withDeletion[2].isExpired(kNow)) << "Max-Age 0 is already expired";
}

TEST(HTTPCookieTest, ACookieOverItsSizeBoundsIsRefusedWhole)
{
    const size_t nameAndValue = HTTPCookie::kMaxNameAndValueBytes;
    const std::string longPath = "/" + std::string(HTTPCookie::kMaxDomainOrPathBytes, 'p');
    struct Case {
        std::string setCookie;
        bool kept;
    };
    const Case cases[] = {
        {"n=" + std::string(nameAndValue - 1, 'v'), true},
        {"n=" + std::string(nameAndValue, 'v'), false},
        {std::string(nameAndValue, 'n') + "=v", false},
        {"n=v; Path=" + longPath.substr(1), true},
        {"n=v; Path=" + longPath, false},
    };
    for (const auto& c : cases) {
        net::HTTPHeaderFields fields;
        fields.add("Set-Cookie", c.setCookie);
        EXPECT_EQ(HTTPCookie::cookiesWithResponseHeaderFields(fields, cookieURL("http://h.test/"), kNow).size(),
                  c.kept ? 1u : 0u)
            << c.setCookie.size() << " bytes: " << c.setCookie.substr(0, 40);
    }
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
        EXPECT_EQ(c.cookie.matches(cookieURL(c.url)), c.goes) << c.cookie.name() << " to " << c.url;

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
        storage().setCookies(HTTPCookie::cookiesWithResponseHeaderFields(fields, cookieURL(to)), cookieURL(to));
    }

    // The names of the jar's cookies, oldest first.
    std::vector<std::string> names()
    {
        std::vector<std::string> result;
        for (const auto& cookie : storage().cookies())
            result.push_back(cookie.name());
        return result;
    }

    std::string header(const std::string& to)
    {
        return HTTPCookie::requestHeaderFieldsWithCookies(storage().cookiesForURL(cookieURL(to)))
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
    EXPECT_EQ(storage().cookiesForURL(cookieURL("http://evil.test/")).size(), 0u);

    auto all = storage().cookies();
    ASSERT_EQ(all.size(), 5u);
    storage().deleteCookie(all[0]);
    EXPECT_EQ(storage().cookies().size(), 4u);

    // A cookie for a domain the URL is not within is refused.
    storage().setCookies({HTTPCookie("y", "1", ".example.test")}, cookieURL("http://other.test/"));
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

TEST_F(HTTPCookieStorageTest, NoCookieIsKeptForEveryoneUnderAPublicSuffix)
{
    respond("http://www.example.co.uk/", {"suffix=1; Domain=co.uk", "site=1; Domain=example.co.uk"});
    respond("https://someone.github.io/", {"pages=1; Domain=github.io"});
    EXPECT_EQ(names(), std::vector<std::string>{"site"});
    EXPECT_EQ(header("http://other.example.co.uk/"), "site=1");
    EXPECT_EQ(header("http://elsewhere.co.uk/"), "");

    // Handed in directly, or from a file, the same cookie is refused too.
    storage().setCookie(HTTPCookie("direct", "1", ".co.uk"));
    storage().setCookies({HTTPCookie("given", "1", ".github.io")}, cookieURL("https://someone.github.io/"));
    EXPECT_EQ(names(), std::vector<std::string>{"site"});
    HTTPCookie big("big", std::string(HTTPCookie::kMaxNameAndValueBytes, 'v'), "h.test");
    storage().setCookie(big);
    EXPECT_EQ(names(), std::vector<std::string>{"site"}) << "an oversized cookie is refused";
}

TEST_F(HTTPCookieStorageTest, ASiteKeepsItsMostRecentlyUsedCookies)
{
    const size_t perSite = HTTPCookieStorage::kMaxCookiesPerSite;
    // One response setting 200 cookies, then 200 responses of one each: the
    // newest 50 stay either way.
    net::HTTPHeaderFields fields;
    for (int i = 0; i < 200; ++i)
        fields.add("Set-Cookie", "a" + std::to_string(i) + "=1");
    storage().setCookies(HTTPCookie::cookiesWithResponseHeaderFields(fields, cookieURL("http://www.example.test/")),
                         cookieURL("http://www.example.test/"));
    std::vector<std::string> newest;
    for (size_t i = 200 - perSite; i < 200; ++i)
        newest.push_back("a" + std::to_string(i));
    EXPECT_EQ(names(), newest);
    for (int i = 0; i < 200; ++i)
        respond("http://www.example.test/", {("a" + std::to_string(i) + "=2").c_str()});
    EXPECT_EQ(names(), newest) << "replacing keeps the creation order";

    // The bound is per site, not per host: other hosts of example.test share it.
    for (int i = 0; i < 20; ++i)
        respond("http://h" + std::to_string(i) + ".example.test/", {"b=1"});
    EXPECT_EQ(storage().cookies().size(), perSite);
    EXPECT_EQ(header("http://www.example.test/").find("a169="), std::string::npos) << "the least recent went";

    // A cookie sent with a request counts as used and outlives newer ones.
    ASSERT_EQ(header("http://h0.example.test/"), "b=1");
    for (size_t i = 0; i + 1 < perSite; ++i)
        respond("http://www.example.test/", {("c" + std::to_string(i) + "=1").c_str()});
    auto kept = names();
    EXPECT_EQ(kept.size(), perSite);
    EXPECT_EQ(kept.front(), "b");
    EXPECT_EQ(header("http://h0.example.test/"), "b=1") << "the cookie just sent stays";
    EXPECT_EQ(header("http://h1.example.test/"), "") << "set after it but unused, it went";

    // Another site's cookies are not touched.
    respond("http://other.test/", {"o=1"});
    EXPECT_EQ(header("http://other.test/"), "o=1");
}

TEST_F(HTTPCookieStorageTest, ExpiredCookiesGoBeforeAnyOther)
{
    const size_t perSite = HTTPCookieStorage::kMaxCookiesPerSite;
    for (size_t i = 0; i + 1 < perSite; ++i)
        respond("http://h.test/", {("a" + std::to_string(i) + "=1").c_str()});
    auto expiry = fnd::Date::now().addingTimeInterval(0.5);
    storage().setCookie(HTTPCookie("brief", "1", "h.test", "/", expiry));
    // The jar is full while the brief cookie lives; on a slow enough machine it
    // has expired before the count, which then cannot say so.
    const size_t stored = storage().cookies().size();
    if (fnd::Date::now().timeIntervalSince(expiry) < 0) {
        ASSERT_EQ(stored, perSite);
    }
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return fnd::Date::now().timeIntervalSince(expiry) > 0; }, 5));
    respond("http://h.test/", {"new=1"});
    auto kept = names();
    EXPECT_EQ(kept.size(), perSite);
    EXPECT_EQ(kept.front(), "a0") << "the expired cookie went, not the least recently used";
    EXPECT_EQ(kept.back(), "new");
}

TEST_F(HTTPCookieStorageTest, TheJarKeepsItsMostRecentlyUsedCookiesAcrossSites)
{
    // Session cookies, so that the file is not written 5,000 times.
    const int sites = 5000;
    for (int i = 0; i < sites; ++i)
        storage().setCookie(HTTPCookie("c", std::to_string(i), "site" + std::to_string(i) + ".test"));
    auto all = storage().cookies();
    ASSERT_EQ(all.size(), HTTPCookieStorage::kMaxCookies);
    EXPECT_EQ(all.front().value(), std::to_string(sites - HTTPCookieStorage::kMaxCookies));
    EXPECT_EQ(all.back().value(), std::to_string(sites - 1));
    EXPECT_EQ(header("http://site1999.test/"), "");
    EXPECT_EQ(header("http://site2000.test/"), "c=2000");
}

TEST_F(HTTPCookieStorageTest, TheJarIsTheSameAfterARestart)
{
    respond("https://www.example.test/account/page",
            {"token=abc; Expires=Wed, 09 Jun 2100 10:18:14 GMT; Secure; HttpOnly",
             "site=1; Domain=example.test; Path=/; Expires=Wed, 09 Jun 2100 10:18:14 GMT",
             "deep=2; Path=/account/page; Expires=Thu, 10 Jun 2100 10:18:14 GMT"});
    respond("http://other.test/",
            {"o=1; Expires=Wed, 09 Jun 2100 10:18:14 GMT", "q=1; Path=/q; Expires=Wed, 09 Jun 2100 10:18:14 GMT",
             "session=1; Path=/s"});
    auto before = storage().cookies();
    restart();
    auto after = storage().cookies();
    ASSERT_EQ(after.size(), before.size() - 1) << "all but the session cookie";
    std::erase_if(before, [](const HTTPCookie& cookie) { return cookie.isSessionOnly(); });
    EXPECT_EQ(after, before);
    EXPECT_EQ(header("https://www.example.test/account/page"), "deep=2; token=abc; site=1");

    // The use order lasts too: the older cookie, sent before the restart,
    // outlives the newer one not sent when the site is over its bound. The
    // use reaches the file with the next change.
    ASSERT_EQ(header("http://other.test/"), "o=1");
    respond("http://www.example.test/", {"n=1; Max-Age=600"});
    restart();
    for (size_t i = 0; i + 1 < HTTPCookieStorage::kMaxCookiesPerSite; ++i)
        respond("http://other.test/", {("p" + std::to_string(i) + "=1; Max-Age=600").c_str()});
    auto kept = names();
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "o"), 1) << "sent before the restart, it stays";
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "q"), 0) << "never sent, it went";
}

TEST_F(HTTPCookieStorageTest, AFileOfAnOlderVersionLoadsWithinTheBounds)
{
    // Written as a version without bounds would: no use order, more cookies
    // than the jar keeps, one over the size bound, one for a public suffix.
    auto list = fnd::Value::array();
    auto add = [&](const std::string& name, const std::string& value, const std::string& domain) {
        list.append(HTTPCookie(name, value, domain, "/", fnd::Date::now().addingTimeInterval(3600)).propertyList());
    };
    for (int i = 0; i < 80; ++i)
        add("busy" + std::to_string(i), "1", "www.busy.test");
    add("big", std::string(HTTPCookie::kMaxNameAndValueBytes, 'v'), "big.test");
    add("suffix", "1", ".co.uk");
    for (int i = 0; i < 3500; ++i)
        add("c", "1", "site" + std::to_string(i) + ".test");
    std::string path = HTTPCookieStorage::cookieFilePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(fnd::PropertyList::writePropertyList(list, path));

    testing_support::LogCapture log;
    restart();
    EXPECT_TRUE(log.contains("2 damaged or refused entries left out")) << log.text();
    auto all = storage().cookies();
    ASSERT_EQ(all.size(), HTTPCookieStorage::kMaxCookies);
    EXPECT_EQ(all.back().domain(), "site3499.test") << "the newest stay";
    EXPECT_EQ(header("http://site499.test/"), "");
    EXPECT_EQ(header("http://site500.test/"), "c=1");

    // The file was rewritten within the bounds.
    auto reread = fnd::PropertyList::propertyListWithContentsOfFile(path);
    ASSERT_TRUE(reread && reread->isArray());
    EXPECT_EQ(reread->arrayValue().size(), HTTPCookieStorage::kMaxCookies);
}

TEST_F(HTTPCookieStorageTest, AFileLargerThanTheJarCanWriteIsNotRead)
{
    std::string path = HTTPCookieStorage::cookieFilePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "<plist>";
    std::filesystem::resize_file(path, HTTPCookieStorage::kMaxFileBytes + 1);  // sparse: nothing is written
    testing_support::LogCapture log;
    restart();
    EXPECT_TRUE(storage().cookies().empty());
    EXPECT_TRUE(log.contains(path + ".corrupt")) << log.text();
    EXPECT_TRUE(log.contains("more than the " + std::to_string(HTTPCookieStorage::kMaxFileBytes))) << "not read at all";
    EXPECT_EQ(std::filesystem::file_size(path + ".corrupt"), HTTPCookieStorage::kMaxFileBytes + 1);
}

TEST_F(HTTPCookieStorageTest, ACookieTheFileCannotCarryDoesNotStopTheOthersBeingSaved)
{
    testing_support::LogCapture log;
    respond("http://h.test/", {"bad=\xff\xfe; Max-Age=600", "good=1; Max-Age=600"});
    EXPECT_EQ(header("http://h.test/"), "bad=\xff\xfe; good=1") << "kept in memory";
    EXPECT_TRUE(log.contains("last this launch only")) << log.text();
    restart();
    EXPECT_EQ(header("http://h.test/"), "good=1");
}

}  // namespace
