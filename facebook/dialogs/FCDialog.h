#pragma once

#include "webview/WebView.h"
#include "webview/WebViewDelegate.h"

#include "uikit/View.h"

#include "foundation/Error.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/URL.h"
#include "foundation/Value.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ui {
class ActivityIndicatorView;
class Button;
}  // namespace ui

class FCDialog;

// Hears how a dialog ends. Every message is optional.
class FCDialogDelegate {
public:
    virtual ~FCDialogDelegate() = default;
    // The dialog ended on a success callback, with that address.
    virtual void dialogCompleteWithUrl(const fnd::URL& /*url*/) {}
    // The dialog was cancelled: with the cancel callback's address, or none for the close button.
    virtual void dialogDidNotCompleteWithUrl(const std::optional<fnd::URL>& /*url*/) {}
    virtual void dialogDidComplete(FCDialog& /*dialog*/) {}
    virtual void dialogDidNotComplete(FCDialog& /*dialog*/) {}
    virtual void dialogDidFailWithError(FCDialog& /*dialog*/, const fnd::Error& /*error*/) {}
    // A tapped link to an address outside the dialog goes to the browser unless this answers false.
    virtual bool dialogShouldOpenURLInExternalBrowser(FCDialog& /*dialog*/, const fnd::URL& /*url*/) { return true; }
};

// What a request dialog may hand the recipients it sent to without asking
// them again; nothing in the application sets one yet.
class FCFrictionlessSettings {
public:
    virtual ~FCFrictionlessSettings() = default;
    virtual bool enabled() const = 0;
    // The parsed "frictionless_recipients" list of a success callback.
    virtual void updateRecipientCacheWithRecipients(const fnd::Value& recipients) = 0;
};

// True on the pad interface idiom, which this device always reports.
bool FCIsDeviceIPad();

// A Facebook web page in a modal frame over the key window: a grey border
// holding a web view, a spinner while the page loads and a close button.
// The page ends on an "fbconnect:" address, which is never loaded but read
// as success, cancel or failure. Make it with std::make_shared and show it;
// it keeps itself on screen (its background view holds it) until dismissed.
class FCDialog : public ui::View, public ui::WebViewDelegate {
public:
    using Params = std::map<std::string, std::string, std::less<>>;

    FCDialog();
    FCDialog(std::string serverURL, Params params, bool isViewInvisible,
             std::shared_ptr<FCFrictionlessSettings> frictionlessSettings, std::weak_ptr<FCDialogDelegate> delegate);
    ~FCDialog() override;

    std::shared_ptr<FCDialogDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<FCDialogDelegate> delegate) { delegate_ = std::move(delegate); }
    const Params& params() const { return params_; }
    const std::string& serverURL() const { return serverURL_; }
    const std::optional<fnd::URL>& loadingURL() const { return loadingURL_; }
    ui::WebView& webView() const { return *webView_; }
    ui::ActivityIndicatorView& spinner() const { return *spinner_; }
    ui::Button& closeButton() const { return *closeButton_; }
    ui::InterfaceOrientation orientation() const { return orientation_; }
    bool showingKeyboard() const { return showingKeyboard_; }
    bool isViewInvisible() const { return isViewInvisible_; }
    const std::shared_ptr<FCFrictionlessSettings>& frictionlessSettings() const { return frictionlessSettings_; }
    // The view covering the window that holds the dialog while it shows.
    const std::shared_ptr<ui::View>& modalBackgroundView() const { return modalBackgroundView_; }

    // Loads the page; a visible dialog appears at once with its spinner, an
    // invisible one 0.05 s after its page has loaded.
    void show();
    void load();
    void loadURL(const std::string& url, const Params& getParams);
    // "url?k=v&..." with the values percent-encoded; without parameters the address as it is.
    static std::string generateURL(const std::string& baseURL, const Params& params);

    void dismissWithSuccess(bool success, bool animated);
    void dismissWithError(const fnd::Error& error, bool animated);
    // The close button: a cancel without a callback address.
    void cancel();
    void dismiss(bool animated);

    void sizeToFitOrientation(bool transform);
    void showWebView();

    static std::optional<std::string> getStringFromUrl(std::string_view url, std::string_view needle);
    static bool testBoolUrlParam(std::string_view url, std::string_view param);
    void dialogSuccessHandleFrictionlessResponses(std::string_view url);

    // ---- View
    void layoutSubviews() override;
    void drawRect(const ui::Rect& rect) override;

    // ---- Web view
    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                           ui::WebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const fnd::Error& error) override;

protected:
    virtual void dialogWillAppear() {}
    virtual void dialogWillDisappear() {}
    // A success callback: tells the delegate, then dismisses with success.
    virtual void dialogDidSucceed(const fnd::URL& url);
    // A cancel (a callback address, or none for the close button): tells the
    // delegate, then dismisses without success.
    virtual void dialogDidCancel(const std::optional<fnd::URL>& url);
    // A failure the dialog cannot go on from (a cancel callback with an error
    // code, a failed load): dismisses with the error.
    virtual void dialogDidFail(const fnd::Error& error);

private:
    void makeSubviews();
    void bounce();
    void startObserving();
    void stopObserving();
    void deviceOrientationDidChange();
    void keyboardWillShow();
    void keyboardWillHide();
    void tellPageTheOrientation();
    void removeFromScreen();
    // Logs the page's failure (without the address's query) and ends the dialog with it.
    void failPage(const fnd::Error& error);
    ui::Window* presentingWindow() const;

    std::weak_ptr<FCDialogDelegate> delegate_;
    Params params_;
    std::string serverURL_;
    std::optional<fnd::URL> loadingURL_;
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    std::shared_ptr<ui::Button> closeButton_;
    ui::InterfaceOrientation orientation_ = ui::InterfaceOrientation::LandscapeRight;
    bool showingKeyboard_ = false;
    bool isViewInvisible_ = false;
    std::shared_ptr<FCFrictionlessSettings> frictionlessSettings_;
    std::shared_ptr<ui::View> modalBackgroundView_;
    // The window never turns; the status bar follows the device between the two landscape sides.
    ui::InterfaceOrientation statusBarOrientation_ = ui::InterfaceOrientation::LandscapeRight;
    bool dismissing_ = false;
    fnd::ObservationToken orientationObservation_;
    fnd::ObservationToken keyboardShowObservation_;
    fnd::ObservationToken keyboardHideObservation_;
};
