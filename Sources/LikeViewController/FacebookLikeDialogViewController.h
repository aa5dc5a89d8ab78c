#pragma once

#include "webview/WebView.h"
#include "webview/WebViewDelegate.h"

#include "uikit/View.h"
#include "uikit/ViewController.h"

#include <memory>
#include <string>

class FacebookLikeDialogViewController;

// The owner of the like dialog: told once Cancel has faded the dialog out.
class FacebookLikeDialogViewControllerDelegate {
public:
    virtual ~FacebookLikeDialogViewControllerDelegate() = default;
    virtual void on_back_touched(FacebookLikeDialogViewController& dialog) = 0;
};

// A dialog that shows a web page (meant for a Facebook like button) with a
// loading indicator until the page's load ends, and fades out on Cancel.
// It loads nothing itself: its creator loads the page into `webView`. The
// application does not open it. The page may load web addresses only; any
// other scheme is refused, so that a page cannot start another program
// through the desktop.
class FacebookLikeDialogViewController : public ui::ViewController, public ui::WebViewDelegate {
public:
    static constexpr const char* kNibName = "FacebookLikeDialogViewController";
    static constexpr const char* kStartingAnimation = "FacebookLikeDialogStarting";
    static constexpr const char* kCloseAnimation = "FaceBookLikeDialogViewControllerCloseAnimation";
    static constexpr double kFadeDuration = 0.3;

    // Registers the interface (once) before loading it.
    FacebookLikeDialogViewController();

    std::shared_ptr<FacebookLikeDialogViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<FacebookLikeDialogViewControllerDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    // The interface's views.
    ui::WebView* webView() const { return webView_.get(); }
    void setWebView(std::shared_ptr<ui::WebView> webView) { webView_ = std::move(webView); }
    ui::View* indicatorView() const { return indicatorView_.get(); }
    void setIndicatorView(std::shared_ptr<ui::View> indicatorView) { indicatorView_ = std::move(indicatorView); }

    void viewDidLoad() override;

    void cancelButtonClick();
    void animationDidStop(const std::string& animationID, bool finished, void* context);

    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                           ui::WebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const fnd::Error& error) override;

private:
    // The load has ended one way or the other: the page replaces the indicator.
    void endLoading();

    std::weak_ptr<FacebookLikeDialogViewControllerDelegate> delegate_;
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::View> indicatorView_;
};
