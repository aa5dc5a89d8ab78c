#include "WebViewTestSupport.h"

#include "support/SettingsFile.h"

#include "network/HTTPCookieStorage.h"

#include "webview/WebKitProxySettings.h"

using webview_test::WebViewTest;

class WebViewNetworkSettingsTest : public WebViewTest {
protected:
    std::string bodyText() { return view->stringByEvaluatingJavaScriptFromString("document.body.innerText.trim()"); }
    // The value the shared storage holds for the test server under that name, or "".
    std::string storedCookie(const std::string& name)
    {
        for (const auto& cookie :
             net::HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(*fnd::URL::parse(serverURL(""))))
            if (cookie.name() == name)
                return cookie.value();
        return std::string();
    }
};

// WebKit trusts only the system's roots; the network layer's verifier, with
// the test CA of `network_ca_file`, decides. (By address: a name that also
// resolves to ::1, where nothing listens, races two connections, and GLib may
// then report the refused handshake as a cancelled one.) Each judgement is the
// first page its process loads, in a suite of its own, as ctest runs a suite
// to a process: a later load in the same process meets the connection WebKit
// opens ahead of a navigation, whose refused handshake fails about one load in
// four as cancelled (-999) before the certificate is asked about, and WebKit
// 2.38 has no switch for that connection.
class WebViewCertificateTest : public WebViewNetworkSettingsTest {
protected:
    void SetUp() override
    {
        WebViewNetworkSettingsTest::SetUp();
        testing_support::writeSettingsFile("network_ca_file = " + testing_support::testCertificatesFolder() +
                                           "/ca.pem\n");
    }
    std::string pageOn(int port) { return "https://127.0.0.1:" + std::to_string(port) + "/files/page2.html"; }
};

class WebViewTrustedCertificateTest : public WebViewCertificateTest {};
class WebViewRefusedCertificateTest : public WebViewCertificateTest {};

TEST_F(WebViewTrustedCertificateTest, AServerSignedByTheNetworkLayersCAIsTrusted)
{
    const std::string trusted = pageOn(server().https);
    ASSERT_TRUE(load(trusted));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"ask " + trusted + " other", "start", "finish"}));
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "Second page");
}

TEST_F(WebViewRefusedCertificateTest, AServerSignedByAnotherIsRefused)
{
    ASSERT_TRUE(load(pageOn(server().untrusted)));
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0].domain, "NSURLErrorDomain");
    EXPECT_EQ(delegate->errors[0].code, -1202) << testing::PrintToString(delegate->calls);
}

TEST_F(WebViewNetworkSettingsTest, CookiesGoBothWaysBetweenTheSharedStorageAndThePages)
{
    auto& storage = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    const net::HTTPCookie shared("shared", "1", "127.0.0.1");
    storage.setCookie(shared);
    ASSERT_TRUE(load(serverURL("cookie/show")));
    EXPECT_EQ(bodyText(), "shared=1");

    // A page's Set-Cookie lands in the shared storage.
    ASSERT_TRUE(load(serverURL("cookie/set")));
    EXPECT_TRUE(waitFor([&] { return storedCookie("k") == "v"; }));

    // Deleted from the storage (a sign-out): no longer sent.
    storage.deleteCookie(shared);
    ASSERT_TRUE(load(serverURL("cookie/show")));
    EXPECT_EQ(bodyText(), "k=v");
}

// The first page of an origin: WebKit stores the cookie its response sets
// before the page is shown, so only copying on the page's arrival catches it.
class WebViewFirstPageCookieTest : public WebViewNetworkSettingsTest {};

TEST_F(WebViewFirstPageCookieTest, ACookieTheFirstPageOfAnOriginSetsReachesTheSharedStorage)
{
    ASSERT_TRUE(load(serverURL("cookie/set")));
    EXPECT_TRUE(waitFor([&] { return storedCookie("k") == "v"; }));
}

// A page sets a cookie, so WebKit is asked for the page's cookies, and the
// storage gains one of its own before the answer comes: the answer lacks it,
// which must not read as the page deleting it.
class WebViewCookieCrossingTest : public WebViewNetworkSettingsTest {};

TEST_F(WebViewCookieCrossingTest, ACookieStoredWhileAPagesCookiesAreReadIsKept)
{
    auto& storage = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    ASSERT_TRUE(load(serverURL("cookie/show")));
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const std::string index = std::to_string(i);
        view->stringByEvaluatingJavaScriptFromString("document.cookie = 'page" + index + "=1; path=/'");
        storage.setCookie(net::HTTPCookie("stored" + index, "1", "127.0.0.1"));
        ASSERT_TRUE(waitFor([&] { return storedCookie("page" + index) == "1"; }));
        EXPECT_EQ(storedCookie("stored" + index), "1");
    }
}

TEST(WebKitProxySettings, HTTPAndSOCKSEntriesGoToWebKitAndAPACURLDoesNot)
{
    const struct {
        std::map<std::string, std::string> environment;
        std::string pac, scheme;
        std::optional<std::string> expected;
    } cases[] = {
        {{{"http_proxy", "http://127.0.0.1:3128"}}, "", "http", "http://127.0.0.1:3128"},
        {{{"https_proxy", "socks5://127.0.0.1:1080"}}, "", "https", "socks5://127.0.0.1:1080"},
        {{{"http_proxy", "127.0.0.1:8080"}}, "", "https", std::nullopt},
        {{}, "", "http", std::nullopt},
        {{{"http_proxy", "http://127.0.0.1:3128"}}, "http://127.0.0.1/proxy.pac", "http", std::nullopt},
    };
    for (const auto& c : cases) {
        auto settings = net::ProxySettings::fromEnvironment(c.environment, c.pac);
        EXPECT_EQ(ui::webKitProxyURI(*settings, c.scheme), c.expected) << c.scheme << " " << c.pac;
    }
}
