#include "support/loopback/TestServers.h"

#include "webview/WebView.h"

#include "uikit/HeadlessDriver.h"

#include "foundation/RunLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct LoadEnd : ui::WebViewDelegate {
    void webViewDidFinishLoad(ui::WebView&) override { finished = true; }
    void webViewDidFailLoadWithError(ui::WebView&, const fnd::Error& e) override { error = e; }
    bool finished = false;
    std::optional<fnd::Error> error;
};

}  // namespace

// The system's HTTP proxy (here the environment's http_proxy) carries the pages.
TEST(WebViewProxy, PagesGoThroughTheSystemsHTTPProxy)
{
    auto proxy = testing_support::TinyproxyServer::start({});
    ASSERT_TRUE(proxy);
    auto server = testing_support::NginxServer::start();
    ASSERT_TRUE(server);
    const std::string proxyURL = "http://127.0.0.1:" + std::to_string(proxy->port);
    setenv("http_proxy", proxyURL.c_str(), 1);
    ui::HeadlessDriver driver;
    auto view = std::make_shared<ui::WebView>(ui::Rect(0, 0, 320, 240));
    auto ended = std::make_shared<LoadEnd>();
    view->setDelegate(ended);
    driver.window().addSubview(view);
    unsetenv("http_proxy");

    view->loadRequest(net::URLRequest(*fnd::URL::parse("http://127.0.0.1:" + std::to_string(server->http) + "/via")));
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return ended->finished || ended->error; }, 30));
    ASSERT_FALSE(ended->error) << ended->error->localizedDescription();
    EXPECT_THAT(view->stringByEvaluatingJavaScriptFromString("document.body.innerText"),
                testing::HasSubstr("tinyproxy"));
}
