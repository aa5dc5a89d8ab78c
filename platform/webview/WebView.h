#pragma once

#include "webview/WebViewDelegate.h"

#include "uikit/View.h"

#include "network/URLRequest.h"

#include "foundation/URL.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class WebViewEngine;

// What the platform's web view may turn into links; this one turns nothing.
enum DataDetectorTypes : unsigned {
    DataDetectorTypeNone = 0,
    DataDetectorTypePhoneNumber = 1 << 0,
    DataDetectorTypeLink = 1 << 1,
    DataDetectorTypeAddress = 1 << 2,
    DataDetectorTypeCalendarEvent = 1 << 3,
    DataDetectorTypeAll = ~0u,
};

// The platform's web view: web pages, drawn into this view's layer like any
// other content, on WPE WebKit (see docs/webview.md). Main thread only;
// make it with std::make_shared like every view.
//
// Loads report to the delegate on later turns of the main loop. An allowed
// navigation to a scheme other than http, https, about and data goes to
// ui::Application::openURL when the application can open it (the page
// stays), and fails with NSURLErrorDomain -1002 otherwise. A stopped or
// replaced load fails with -999; a load without progress for
// kStallTimeLimit seconds on the loop's clock fails with -1001; a web
// process that dies fails the load under way with -1005.
class WebView : public View {
public:
    explicit WebView(const Rect& frame = Rect());
    ~WebView() override;

    // Loads the request's URL with its header fields (the engine sends GET:
    // a method or body other than that is logged and not sent).
    void loadRequest(const net::URLRequest& request);
    // Without a base URL the page is "about:blank" and cannot load relative resources.
    void loadHTMLString(const std::string& html, const std::optional<fnd::URL>& baseURL);
    void loadData(const std::vector<uint8_t>& data, const std::string& MIMEType, const std::string& textEncodingName,
                  const std::optional<fnd::URL>& baseURL);
    // The request of the page shown or being loaded; nothing before the first load.
    const std::optional<net::URLRequest>& request() const;
    bool isLoading() const;
    // The HTTP status the shown page's server answered with: 0 before the
    // first page, and for a page that came from no HTTP server (data, about).
    // An error status is no load failure here (a browser shows the server's
    // error page); a view that only wants the page it asked for checks it
    // when the load finishes.
    int pageStatusCode() const;
    void stopLoading();
    void reload();
    void goBack();
    bool canGoBack() const;

    // Kept for the screens that set it: the engine lays every page out at
    // the view's width already, which is what fitting the page means here.
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool on) { scalesPageToFit_ = on; }
    unsigned dataDetectorTypes() const { return dataDetectorTypes_; }
    // Only DataDetectorTypeNone is supported; other types are logged and ignored.
    void setDataDetectorTypes(unsigned types);

    // Runs a script in the page and waits for it (at most kScriptTimeLimit
    // seconds of real time), turning the main loop in a private mode
    // meanwhile: the result as text, "" for an error, undefined or null.
    // Delegate calls the script causes come after this returns.
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // The User-Agent the page and its server see: the engine's, then the
    // application's name and version from the bundle.
    std::string userAgent() const;

    static constexpr double kStallTimeLimit = 30;
    static constexpr double kScriptTimeLimit = 10;

    // ---- View and responder
    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    // The wheel scrolls the page by lines at the pointer, as a drag there does.
    bool scrollWheel(const ScrollWheel& wheel) override;
    // First responder while a field of the page has the focus.
    bool canBecomeFirstResponder() const override;
    // The keyboard comes up and goes down as for a text input.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(const std::string& text) override;
    bool keyDown(const KeyPress& key) override;

private:
    friend class WebViewEngine;

    std::weak_ptr<WebViewDelegate> delegate_;
    bool scalesPageToFit_ = false;
    unsigned dataDetectorTypes_ = DataDetectorTypeNone;
    Point touchStart_, lastTouch_;
    bool dragging_ = false;
    std::unique_ptr<WebViewEngine> engine_;  // declared last: it reaches the members above while it goes
};

}  // namespace ui
