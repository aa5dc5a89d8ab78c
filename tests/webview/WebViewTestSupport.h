#pragma once

#include "support/ScreenTest.h"
#include "support/loopback/TestServers.h"

#include "webview/WebView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace webview_test {

// The delegate's calls as lines, in order: "ask <url> <type>", "start",
// "finish", "fail <domain> <code>". `policy` answers the asks (all allowed
// unless set); `onFinish` runs inside webViewDidFinishLoad.
class RecordingDelegate : public ui::WebViewDelegate {
public:
    bool webViewShouldStartLoadWithRequest(ui::WebView& view, const net::URLRequest& request,
                                           ui::WebViewNavigationType type) override;
    void webViewDidStartLoad(ui::WebView& view) override;
    void webViewDidFinishLoad(ui::WebView& view) override;
    void webViewDidFailLoadWithError(ui::WebView& view, const fnd::Error& error) override;

    int count(const std::string& prefix) const;

    std::vector<std::string> calls;
    std::vector<fnd::Error> errors;
    std::function<bool(const std::string& url, ui::WebViewNavigationType type)> policy;
    std::function<void(ui::WebView&)> onFinish;
};

// A web view filling the top of a headless window, its recording delegate,
// and nginx on 127.0.0.1 serving the test pages under /files/ (started once
// per test program, stopped by process id at its end).
class WebViewTest : public testing_support::ScreenTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static std::string pageURL(const std::string& path);    // "http://127.0.0.1:PORT/files/<path>"
    static std::string serverURL(const std::string& path);  // "http://127.0.0.1:PORT/<path>"
    static testing_support::NginxServer& server();

    // Turns the main loop (WebKit works in real time) until the condition
    // holds or `seconds` of real time have passed.
    static bool waitFor(const std::function<bool()>& condition, double seconds = 30);
    // Loads the URL and waits until the delegate has heard it finish or fail.
    bool load(const std::string& url);
    // Waits until the delegate has heard `count` calls starting with `prefix`.
    bool waitForCalls(const std::string& prefix, int count, double seconds = 30);
    // The centre of the page's element of that id, in window coordinates.
    ui::Point centerOfElement(const std::string& id);

    std::shared_ptr<ui::WebView> view;
    std::shared_ptr<RecordingDelegate> delegate;
};

}  // namespace webview_test
