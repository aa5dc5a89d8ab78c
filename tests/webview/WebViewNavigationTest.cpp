#include "WebViewTestSupport.h"

#include "webview/WebViewErrors.h"

#include "uikit/Application.h"

using webview_test::WebViewTest;

class WebViewNavigationTest : public WebViewTest {};

// Every navigation is asked first, with the platform's type, redirects
// included; the application's scheme reaches it only when allowed.
TEST_F(WebViewNavigationTest, EveryNavigationIsAskedWithItsTypeAndTheApplicationsSchemeOnlyWhenAllowed)
{
    bool allowApplication = false;
    delegate->policy = [&](const std::string& url, ui::WebViewNavigationType) {
        return allowApplication || !url.starts_with("myapp:");
    };
    std::vector<std::string> opened;
    ui::Application::sharedApplication().registerURLScheme("myapp", [&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    const std::string page1 = pageURL("page1.html"), page2 = pageURL("page2.html");
    std::vector<std::string> expected;
    const auto loads = [&](const std::string& ask) {
        for (const std::string& call : {ask, std::string("start"), std::string("finish")})
            expected.push_back(call);
    };

    ASSERT_TRUE(load(page1));
    loads("ask " + page1 + " other");

    driver.tap(centerOfElement("next"));
    ASSERT_TRUE(waitForCalls("finish", 2));
    loads("ask " + page2 + " link");

    driver.tap(centerOfElement("go"));
    ASSERT_TRUE(waitForCalls("finish", 3));
    loads("ask " + page1 + "?q=x form");

    view->goBack();
    ASSERT_TRUE(waitForCalls("finish", 4));
    loads("ask " + page2 + " back");

    view->reload();
    ASSERT_TRUE(waitForCalls("finish", 5));
    loads("ask " + page2 + " reload");

    // A redirect to the application's callback is asked again and refused:
    // that load fails, and nothing reaches the application.
    ASSERT_TRUE(load(serverURL("redirect/app-callback")));
    for (const std::string& call :
         {"ask " + serverURL("redirect/app-callback") + " other", std::string("start"),
          std::string("ask myapp://callback?x=1 other"), std::string("fail WebKitErrorDomain 102")})
        expected.push_back(call);
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "Second page");

    // A refused link to the application: the page stays, nothing fails.
    driver.tap(centerOfElement("app"));
    ASSERT_TRUE(waitForCalls("ask myapp://link", 1));
    expected.push_back("ask myapp://link?y=2 link");

    // Allowed: the application opens it once, and the page stays.
    allowApplication = true;
    driver.tap(centerOfElement("app"));
    ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
    expected.push_back("ask myapp://link?y=2 link");

    // Allowed, but nobody opens that scheme: unsupported URL.
    driver.tap(centerOfElement("nowhere"));
    ASSERT_TRUE(waitForCalls("fail", 2));
    expected.push_back("ask nothere://x link");
    expected.push_back("fail NSURLErrorDomain -1002");

    // A last load shows that nothing else came in between.
    view->reload();
    ASSERT_TRUE(waitForCalls("finish", 6));
    loads("ask " + page2 + " reload");

    EXPECT_EQ(delegate->calls, expected);
    EXPECT_EQ(opened, (std::vector<std::string>{"myapp://link?y=2"}));
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "Second page");
}
