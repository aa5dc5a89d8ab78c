#include "WebViewTestSupport.h"

#include "support/loopback/LoopbackServer.h"
#include "support/loopback/TestServers.h"

using webview_test::WebViewTest;

class WebViewContentTest : public WebViewTest {};

TEST_F(WebViewContentTest, DataAndHTMLStringsLoadWithAndWithoutABaseURL)
{
    // Bytes with a type, an encoding and a base URL: the relative image
    // comes from the server beside the base.
    const std::string html = "<html><body><p>caf\xe9</p><img id='pic' src='square.png'></body></html>";
    view->loadData(std::vector<uint8_t>(html.begin(), html.end()), "text/html", "iso-8859-1",
                   fnd::URL::parse(pageURL("base.html")));
    ASSERT_TRUE(waitForCalls("finish", 1));
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.getElementById('pic').naturalWidth"), "64");
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.body.innerText.trim()"), "caf\xc3\xa9");

    // The panel's blank page: no base URL at all.
    view->loadHTMLString("<html><body></body></html>", std::nullopt);
    ASSERT_TRUE(waitForCalls("finish", 2));
    EXPECT_EQ(delegate->count("fail"), 0);
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.body.children.length"), "0");
}

TEST_F(WebViewContentTest, FailuresComeInThePlatformsDomainsAndCodes)
{
    // Nothing listens: the network layer's code for a refused connection.
    const int closedPort = testing_support::freeLoopbackPort();
    ASSERT_TRUE(load("http://127.0.0.1:" + std::to_string(closedPort) + "/"));
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0].domain, "NSURLErrorDomain");
    EXPECT_EQ(delegate->errors[0].code, -1004);
    EXPECT_EQ(delegate->errors[0].userInfo["NSErrorFailingURLStringKey"].string(),
              "http://127.0.0.1:" + std::to_string(closedPort) + "/");

    // Stopped, and replaced by another load: both -999, the second load
    // finishes. The responder answers nothing until told, so the loads are
    // still under way whenever the view is asked.
    auto silent = testing_support::PythonResponder::start("slow-reader");
    ASSERT_TRUE(silent);
    const std::string silentURL = "http://127.0.0.1:" + std::to_string(silent->port) + "/";
    view->loadRequest(net::URLRequest(*fnd::URL::parse(silentURL)));
    ASSERT_TRUE(waitForCalls("start", 2));
    view->stopLoading();
    ASSERT_TRUE(waitForCalls("fail", 2));
    EXPECT_EQ(delegate->calls.back(), "fail NSURLErrorDomain -999");

    view->loadRequest(net::URLRequest(*fnd::URL::parse(silentURL)));
    ASSERT_TRUE(waitForCalls("start", 3));
    ASSERT_TRUE(load(pageURL("page2.html")));
    ASSERT_TRUE(waitForCalls("finish", 1));
    EXPECT_EQ(delegate->count("fail NSURLErrorDomain -999"), 2);
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "Second page");
    EXPECT_EQ(delegate->count("finish"), 1);
}
