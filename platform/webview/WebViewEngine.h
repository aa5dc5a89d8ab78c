#pragma once

#include "webview/LayerFrameSink.h"
#include "webview/WebViewDelegate.h"

#include "uikit/Types.h"

#include "network/URLRequest.h"

#include "foundation/Error.h"
#include "foundation/RunLoop.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <wpe/webkit.h>

struct wpe_view_backend_exportable_fdo;
struct wpe_fdo_shm_exported_buffer;

namespace ui {

class WebView;
class ScriptDialogAlert;

// The WebKit side of a WebView: the engine's view and its frame export, and
// the translation of WebKit's signals into the view's delegate calls. WebKit
// calls in only from GLib's main context, which the main run loop drives;
// nothing here calls the delegate from inside those callbacks: every call is
// queued and delivered on a later turn in the common modes, and none while a
// synchronous script evaluation runs. Navigation decisions are kept and
// answered when the delegate has been asked.
class WebViewEngine {
public:
    // `owner` owns this engine and outlives it.
    explicit WebViewEngine(WebView& owner);
    ~WebViewEngine();
    WebViewEngine(const WebViewEngine&) = delete;
    WebViewEngine& operator=(const WebViewEngine&) = delete;

    void loadRequest(const net::URLRequest& request);
    void loadHTML(const std::string& html, const std::optional<std::string>& baseURL);
    void loadBytes(const std::vector<uint8_t>& data, const std::string& MIMEType, const std::string& encoding,
                   const std::optional<std::string>& baseURL);
    const std::optional<net::URLRequest>& request() const { return request_; }
    bool isLoading() const;
    int pageStatusCode() const;
    void stopLoading();
    void reload();
    void goBack();
    bool canGoBack() const;
    std::string evaluate(const std::string& script);
    std::string userAgent() const;

    // Whether a field of the page has the focus (the keyboard is up for it).
    bool hasFocusedField() const { return focusedField_; }
    // Takes the focus from the page's field (the view resigned first responder).
    void blurField();

    void resize(int width, int height);
    WebKitWebView* page() const { return page_; }
    wpe_view_backend* backend() const;

private:
    using DelegateCall = std::function<void(WebView&)>;

    // ---- WebKit's signals
    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer);
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer);
    static void onProgress(GObject*, GParamSpec*, gpointer);
    static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer);
    static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer);
    static gboolean onTLSErrors(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags, gpointer);
    static bool onFullscreen(void* data, bool enable);
    static void onFrame(void* data, wpe_fdo_shm_exported_buffer* buffer);

    void fieldFocusChanged(bool focused);

    // ---- navigation
    void decide(WebKitPolicyDecision* decision, const net::URLRequest& request, WebViewNavigationType type,
                bool isRedirect, bool opensNewWindow);

    // ---- delegate calls
    void queue(DelegateCall call);
    void scheduleDelivery();
    void deliver();
    void fail(const fnd::Error& error);

    void retryWithCertificate(const std::string& url, const std::string& host, GTlsCertificate* certificate);
    // Whether WebKit cancelled the current load though nothing here stopped
    // or replaced it; such a load is started once more.
    bool cancelledUnasked(const GError* error) const;
    void restartCancelledLoad(const std::string& url);

    // ---- a load's life
    // Starts a load once the cookies copied into WebKit so far have landed.
    void startLoad(std::function<void(WebKitWebView*)> go);
    void loadAsked();
    void noLoadFollows();
    void loadStarted();
    void loadEnded();
    void armStallTimer();
    void stalled();

    WebView& owner_;
    LayerFrameSink frames_;
    // WebKit may keep the backend, and so the frame export, beyond the view:
    // frames then find no engine here.
    struct FrameExport {
        WebViewEngine* engine;
        wpe_view_backend_exportable_fdo* exportable = nullptr;
    };
    FrameExport* export_ = nullptr;  // owned by page_'s backend
    WebKitWebView* page_ = nullptr;
    std::optional<net::URLRequest> request_;

    std::deque<DelegateCall> pending_;
    bool deliveryScheduled_ = false;
    int evaluating_ = 0;  // synchronous script evaluations running

    bool awaitingLoad_ = false;  // a load was asked for and has not started yet
    bool loading_ = false;
    bool failedThisLoad_ = false;  // reported already; WebKit's own reports of it are dropped
    bool terminatingStalledProcess_ = false;
    // A navigation the delegate allowed already, which the view starts anew
    // (a page's new window, a page loaded again with its certificate).
    std::optional<std::string> approvedNavigation_;
    // A page whose certificate WebKit refused but the network layer's
    // verifier accepts is loaded once more, one whose load WebKit cancelled
    // unasked up to kCancelledLoadRetries times, as the same load to the
    // delegate.
    bool restarting_ = false;
    bool retriedCertificate_ = false;
    int cancelledRetries_ = 0;
    bool stopAsked_ = false;  // stopLoading() since the current load was asked for
    // Navigations begun (loads asked for here, pages' own navigations): one
    // begun after the current load started is what cancelled it.
    uint64_t navigations_ = 0;
    uint64_t navigationsAtStart_ = 0;
    fnd::RunLoop::CallId stallTimer_ = 0;
    bool focusedField_ = false;
    std::vector<std::shared_ptr<ScriptDialogAlert>> dialogs_;
};

}  // namespace ui
