#pragma once

#include "webview/SignInPageStatusView.h"
#include "webview/WebView.h"
#include "webview/WebViewDelegate.h"

#include "uikit/View.h"
#include "uikit/ViewController.h"

#include <functional>
#include <memory>
#include <string>

// Tumblr's authorisation page in a web view, with Cancel on a black
// navigation bar. The page may go to http(s) addresses; a navigation to the
// application's callback scheme is handed to the application (which routes
// it back to the Tumblr manager) and closes the screen. Any other scheme the
// application could open is refused unopened, so the page cannot start
// another program; a scheme nobody handles is left to the web view.
class TumblrAuthorizationViewController : public ui::ViewController, public ui::WebViewDelegate {
public:
    static constexpr const char* kNibName = "TumblrAuthorizationViewController";
    static constexpr double kRevealDuration = 0.3;

    // Registers the interface (once) before loading it.
    TumblrAuthorizationViewController();

    ui::WebView* webView() const { return webView_.get(); }
    // The page's status: loading, or why it cannot be loaded.
    ui::SignInPageStatusView* activityIndicator() const { return activityIndicator_.get(); }
    void setOutlets(std::shared_ptr<ui::WebView> webView, std::shared_ptr<ui::SignInPageStatusView> activityIndicator);

    // Runs when the screen is done: Cancel, or the callback handed over.
    void setCloseBlock(std::function<void()> block) { closeBlock_ = std::move(block); }
    // The scheme of the sign-in's callback (lower case).
    void setCallbackScheme(std::string scheme) { callbackScheme_ = std::move(scheme); }

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;

    void onCancelButtonTouch();
    // Stops loading, then runs the close block.
    void evaluateCloseBlock();

    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                           ui::WebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const fnd::Error& error) override;

private:
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::SignInPageStatusView> activityIndicator_;
    std::function<void()> closeBlock_;
    std::string callbackScheme_;
};
