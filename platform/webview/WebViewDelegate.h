#pragma once

#include "network/URLRequest.h"

#include "foundation/Error.h"

namespace ui {

class WebView;

// What started a navigation, numbered as the platform numbers it (WebKit's
// own numbering is the same, one to one).
enum class WebViewNavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
};

// The web view's delegate (every message optional). The view never calls it
// from inside the engine's own callbacks: calls are queued and delivered on
// a later turn of the main loop, in the order the page caused them, and none
// while a synchronous script evaluation is running.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Asked before every navigation, redirects included; NO leaves the page
    // where it is (a refused redirect fails the load under way).
    virtual bool webViewShouldStartLoadWithRequest(WebView& /*webView*/, const net::URLRequest& /*request*/,
                                                   WebViewNavigationType /*navigationType*/)
    {
        return true;
    }
    virtual void webViewDidStartLoad(WebView& /*webView*/) {}
    virtual void webViewDidFinishLoad(WebView& /*webView*/) {}
    virtual void webViewDidFailLoadWithError(WebView& /*webView*/, const fnd::Error& /*error*/) {}
};

}  // namespace ui
