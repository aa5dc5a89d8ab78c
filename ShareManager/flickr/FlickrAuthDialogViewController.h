#pragma once

#include "webview/SignInPageStatusView.h"
#include "webview/WebView.h"
#include "webview/WebViewDelegate.h"

#include "uikit/View.h"
#include "uikit/ViewController.h"

#include <memory>
#include <string>

class FlickrAuthDialogViewController;

// The owner of the sign-in dialog: told once the user has cancelled and the
// dialog has faded out.
class FlickrAuthDialogViewControllerDelegate {
public:
    virtual ~FlickrAuthDialogViewControllerDelegate() = default;
    virtual void viewControllerDidFinish(FlickrAuthDialogViewController& dialog) = 0;
};

// Flickr's sign-in page in a web view, shown full screen in a navigation
// controller whose bar it hides. The page's status ("Loading...", or why the
// page cannot be loaded, naming Flickr) stands in for the page until a load
// ends well. The page may go to http(s) addresses and hand
// over to the application the URL schemes the application declares (the
// sign-in's callback); every other scheme is refused, so a page cannot start
// another program through the desktop.
class FlickrAuthDialogViewController : public ui::ViewController, public ui::WebViewDelegate {
public:
    static constexpr const char* kNibName = "FlickrAuthDialogViewController";
    static constexpr const char* kHideLoadingIndicatorAnimation = "FlickrAuthDialogViewControllerHideLoadingIndicator";
    static constexpr const char* kHidingAnimation = "FlickrAuthDialogViewHidingAnimation";
    static constexpr double kHideLoadingIndicatorDuration = 0.3;
    static constexpr double kHidingDuration = 0.5;

    // Registers the interface (once) before loading it.
    FlickrAuthDialogViewController();

    std::shared_ptr<FlickrAuthDialogViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<FlickrAuthDialogViewControllerDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    // The interface's outlets.
    ui::WebView* webView() const { return webView_.get(); }
    ui::SignInPageStatusView* indicatorView() const { return indicatorView_.get(); }
    void setOutlets(std::shared_ptr<ui::WebView> webView, std::shared_ptr<ui::SignInPageStatusView> indicatorView);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void cancelButtonClick();
    void animationDidStop(const std::string& animationID, bool finished, void* context);

    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                           ui::WebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const fnd::Error& error) override;

private:
    void revealPage();

    std::weak_ptr<FlickrAuthDialogViewControllerDelegate> delegate_;
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::SignInPageStatusView> indicatorView_;
};
