#pragma once

#include "network/URLConnection.h"
#include "uikit/ActivityIndicatorView.h"
#include "uikit/AlertView.h"
#include "webview/WebView.h"
#include "webview/WebViewDelegate.h"

#include "foundation/NotificationCenter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The panel's one in-panel browser, its own delegate. Pages are fetched by
// the view itself (so that error statuses become alerts and close the page)
// and then shown from the fetched bytes. Pages on the command hosts talk
// back through navigations whose first query value is a command ("cancel",
// "saveEmail", "clipboard", ...); navigations anywhere else are plain.
//
// Settings: `promotion_command_hosts` (comma-separated; by default the hosts
// of `promotion_web_url` and `promotion_service_url`) and
// `promotion_short_link_url` (the root of referral links). Main thread only.
class PMPBWebView final : public ui::WebView,
                          public ui::WebViewDelegate,
                          public net::URLConnectionDelegate,
                          public ui::AlertViewDelegate {
public:
    static constexpr std::string_view kWebURLSetting = "promotion_web_url";
    static constexpr std::string_view kCommandHostsSetting = "promotion_command_hosts";
    static constexpr std::string_view kShortLinkURLSetting = "promotion_short_link_url";
    static constexpr std::string_view kCloseWebViewNotification = "PMNotificationCloseWebView";
    static constexpr std::string_view kForceHideWindowNotification = "PMSDKforceHideWindow";
    static constexpr std::string_view kForceReShowWindowNotification = "PMSDKforceReShowWindow";
    static constexpr size_t kExcerptLength = 25;

    static std::shared_ptr<PMPBWebView> sharedInstance();
    // Evaluates a script in the shared web view.
    static std::string injectJavascript(const std::string& script);

    // How one opening ended: true once the page is shown (or handed to the
    // store or the browser it opens in), false when it failed, was stopped
    // or gave way to another page.
    using PageOutcome = std::function<void(bool shown)>;

    // Opens a page: store review links and referral links go outside, other
    // pages are fetched and shown. `outcome` hears once how it ended.
    void startLoadingURLRequest(const net::URLRequest& request, PageOutcome outcome = {});
    // Stops the page's fetch under way, if any (the page was closed before it
    // came): its bytes are never shown.
    void stopFetching();

    bool webViewShouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                           ui::WebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const fnd::Error& error) override;

    void connectionDidReceiveResponse(net::URLConnection& connection, const net::HTTPURLResponse& response) override;
    void connectionDidReceiveData(net::URLConnection& connection, const fnd::Data& data) override;
    void connectionDidFinishLoading(net::URLConnection& connection) override;
    void connectionDidFailWithError(net::URLConnection& connection, const fnd::Error& error) override;

    // A review alert (more than one button) opens the store's review page.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    void deviceOrientationDidChange();
    bool shouldRotateToOrientation(int orientation) const { return orientation != orientation_; }
    void moveWillEnterFullScreen();
    void moveWillExitFullScreen();
    void addObserversForWebView();
    void removeObserversForWebView();

    const std::shared_ptr<ui::ActivityIndicatorView>& webviewSpinner() const { return webviewSpinner_; }
    int orientation() const { return orientation_; }
    void setOrientation(int orientation) { orientation_ = orientation; }
    const std::optional<net::URLRequest>& currentRequest() const { return currentRequest_; }
    const std::string& mimeType() const { return mimeType_; }
    const std::string& textEncoding() const { return textEncoding_; }

    // Whether navigations to that host are read as commands.
    static bool isCommandHost(const std::string& host);
    // The review excerpt the clipboard alert quotes: line breaks made blanks,
    // more than 24 code points cut to 25 and "...".
    static std::string reviewExcerpt(const std::string& review);

    explicit PMPBWebView(const ui::Rect& frame);
    ~PMPBWebView() override;

private:
    // The command's answer: whether the navigation goes on.
    bool performCommand(const std::string& command, const std::vector<std::string>& arguments);
    void copyReviewToClipboard(const std::vector<std::string>& arguments);
    void showAlert(const std::string& titleKey, const std::string& textKey);
    static void postAndWait(std::string_view name);
    static void postCloseWebView();
    // One line naming the page's host, port and path, and the cause.
    void logPageFailure(std::string_view cause) const;
    // Tells the opening under way, if any, how it ended.
    void endPage(bool shown);

    std::shared_ptr<ui::ActivityIndicatorView> webviewSpinner_;
    int orientation_ = 0;
    std::vector<uint8_t> receivedData_;
    std::optional<net::URLRequest> currentRequest_;
    std::shared_ptr<net::URLConnection> connection_;
    std::string mimeType_, textEncoding_;
    PageOutcome pageOutcome_;
    std::vector<fnd::ObservationToken> observers_;
};
