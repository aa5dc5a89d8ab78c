#include "webview/WebViewEngine.h"

#include "webview/FieldFocusContext.h"
#include "webview/GLibMainContextParticipant.h"
#include "webview/ScriptDialogAlert.h"
#include "webview/WebKitCertificateCheck.h"
#include "webview/WebKitContext.h"
#include "webview/WebKitCookieMirror.h"
#include "webview/WebKitLoadErrors.h"
#include "webview/WebView.h"
#include "webview/WebViewErrors.h"
#include "webview/WebViewNotifications.h"

#include "uikit/Application.h"

#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"

#include <algorithm>
#include <wayland-server.h>
#include <wpe/fdo.h>

namespace ui {

namespace {

// How often a load WebKit cancelled unasked starts again. On a busy machine
// a retry is at times cancelled the same way; a few more let the page's own
// request reach its certificate check, and a load cancelled that often is
// reported as cancelled.
constexpr int kCancelledLoadRetries = 3;

// Schemes the page itself loads; an allowed navigation to any other is the
// application's to open.
bool pageLoadsScheme(const std::string& scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "about" || scheme == "data" || scheme == "blob";
}

// A request as the delegate sees it; a URL WebKit accepted that ours does
// not read stays a request without a URL.
net::URLRequest requestForWebKit(WebKitURIRequest* request)
{
    net::URLRequest result;
    const char* uri = webkit_uri_request_get_uri(request);
    result.setURL(fnd::URL::parse(uri ? uri : ""));
    if (const char* method = webkit_uri_request_get_http_method(request))
        result.setHTTPMethod(method);
    return result;
}

// The host of a page's address, "" for one that does not parse.
std::string hostOf(const std::string& url)
{
    const auto parsed = fnd::URL::parse(url);
    return parsed ? parsed->host() : std::string();
}

// The certificate and the issuers WebKit got with it, as PEM text, leaf first.
std::string certificateChainPEM(GTlsCertificate* certificate)
{
    std::string chain;
    for (GTlsCertificate* c = certificate; c; c = g_tls_certificate_get_issuer(c)) {
        gchar* pem = nullptr;
        g_object_get(c, "certificate-pem", &pem, nullptr);
        if (pem)
            chain += pem;
        g_free(pem);
    }
    return chain;
}

std::string textOfScriptResult(JSCValue* value)
{
    if (!value || jsc_value_is_undefined(value) || jsc_value_is_null(value))
        return {};
    gchar* text = jsc_value_to_string(value);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

}  // namespace

WebViewEngine::WebViewEngine(WebView& owner) : owner_(owner), frames_(owner.layer())
{
    WebKitWebContext* context = sharedWebKitContext();
    if (!context)
        return;
    static const wpe_view_backend_exportable_fdo_client client = {nullptr, nullptr, &WebViewEngine::onFrame, nullptr,
                                                                  nullptr};
    const Size size = owner.bounds().size;
    export_ = new FrameExport{this};
    export_->exportable = wpe_view_backend_exportable_fdo_create(
        &client, export_, uint32_t(std::max<Float>(1, size.width)), uint32_t(std::max<Float>(1, size.height)));
    wpe_view_backend* backend = wpe_view_backend_exportable_fdo_get_view_backend(export_->exportable);
    wpe_view_backend_set_fullscreen_handler(backend, &WebViewEngine::onFullscreen, export_);
    WebKitWebViewBackend* viewBackend = webkit_web_view_backend_new(
        backend,
        [](gpointer data) {
            auto* frameExport = static_cast<FrameExport*>(data);
            wpe_view_backend_exportable_fdo_destroy(frameExport->exportable);
            delete frameExport;
        },
        export_);
    page_ = WEBKIT_WEB_VIEW(
        g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", viewBackend, "web-context", context, nullptr)));
    wpe_view_backend_add_activity_state(
        backend, wpe_view_activity_state_visible | wpe_view_activity_state_focused | wpe_view_activity_state_in_window);

    WebKitCookieMirror::shared();  // the shared storage's cookies go to WebKit from now on

    WebKitSettings* settings = webkit_web_view_get_settings(page_);
    const fnd::Bundle& bundle = fnd::Bundle::main();
    const std::string name = bundle.objectForInfoDictionaryKey("CFBundleName").string();
    const std::string version = bundle.objectForInfoDictionaryKey("CFBundleShortVersionString").string();
    webkit_settings_set_user_agent_with_application_details(settings, name.c_str(), version.c_str());
    webkit_settings_set_enable_fullscreen(settings, TRUE);

    WebKitInputMethodContext* focus = makeFieldFocusContext([this](bool focused) { fieldFocusChanged(focused); });
    webkit_web_view_set_input_method_context(page_, focus);
    g_object_unref(focus);

    g_signal_connect(page_, "decide-policy", G_CALLBACK(&WebViewEngine::onDecidePolicy), this);
    g_signal_connect(page_, "load-changed", G_CALLBACK(&WebViewEngine::onLoadChanged), this);
    g_signal_connect(page_, "load-failed", G_CALLBACK(&WebViewEngine::onLoadFailed), this);
    g_signal_connect(page_, "notify::estimated-load-progress", G_CALLBACK(&WebViewEngine::onProgress), this);
    g_signal_connect(page_, "web-process-terminated", G_CALLBACK(&WebViewEngine::onWebProcessTerminated), this);
    g_signal_connect(page_, "script-dialog", G_CALLBACK(&WebViewEngine::onScriptDialog), this);
    g_signal_connect(page_, "load-failed-with-tls-errors", G_CALLBACK(&WebViewEngine::onTLSErrors), this);
}

WebViewEngine::~WebViewEngine()
{
    if (stallTimer_)
        fnd::RunLoop::main().cancelPerform(stallTimer_);
    dialogs_.clear();
    if (!page_)
        return;
    export_->engine = nullptr;
    webkit_web_view_set_input_method_context(page_, nullptr);
    g_signal_handlers_disconnect_by_data(page_, this);
    // The web process goes with its view, not whenever WebKit next tidies up.
    webkit_web_view_terminate_web_process(page_);
    g_object_unref(page_);
}

wpe_view_backend* WebViewEngine::backend() const
{
    return export_ ? wpe_view_backend_exportable_fdo_get_view_backend(export_->exportable) : nullptr;
}

// ---- loading

namespace {

// A page's address as the log may carry it: queries and fragments carry
// keys and tokens (a feedback form's key, a sign-in's verifier).
std::string addressForLog(std::string_view address)
{
    return std::string(address.substr(0, address.find_first_of("?#")));
}

}  // namespace

void WebViewEngine::loadRequest(const net::URLRequest& request)
{
    if (!request.url()) {
        fail(webViewLoadError(net::kURLErrorDomain, net::kURLErrorBadURL, "a request without a URL", {}));
        return;
    }
    if (request.HTTPMethod() != "GET" || !request.HTTPBody().empty() || request.HTTPBodyStream())
        fnd::log("WebView: only GET is sent; the " + request.HTTPMethod() + " and body of " +
                 addressForLog(request.url()->absoluteString()) + " are not");
    if (!page_) {
        fail(webViewLoadError(net::kURLErrorDomain, net::kURLErrorCannotConnectToHost, "WebKit could not start",
                              request.url()->absoluteString()));
        return;
    }
    WebKitURIRequest* uriRequest = webkit_uri_request_new(request.url()->absoluteString().c_str());
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(uriRequest)) {
        for (const auto& [name, value] : request.allHTTPHeaderFields().all())
            soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    startLoad([held = std::shared_ptr<WebKitURIRequest>(uriRequest, g_object_unref)](WebKitWebView* page) {
        webkit_web_view_load_request(page, held.get());
    });
}

void WebViewEngine::loadHTML(const std::string& html, const std::optional<std::string>& baseURL)
{
    if (!page_)
        return;
    startLoad([html, baseURL](WebKitWebView* page) {
        webkit_web_view_load_html(page, html.c_str(), baseURL ? baseURL->c_str() : nullptr);
    });
}

void WebViewEngine::loadBytes(const std::vector<uint8_t>& data, const std::string& MIMEType,
                              const std::string& encoding, const std::optional<std::string>& baseURL)
{
    if (!page_)
        return;
    std::shared_ptr<GBytes> bytes(g_bytes_new(data.data(), data.size()), g_bytes_unref);
    startLoad([bytes, MIMEType, encoding, baseURL](WebKitWebView* page) {
        webkit_web_view_load_bytes(page, bytes.get(), MIMEType.empty() ? nullptr : MIMEType.c_str(),
                                   encoding.empty() ? nullptr : encoding.c_str(), baseURL ? baseURL->c_str() : nullptr);
    });
}

bool WebViewEngine::isLoading() const
{
    return awaitingLoad_ || loading_ || (page_ && webkit_web_view_is_loading(page_));
}

void WebViewEngine::stopLoading()
{
    stopAsked_ = true;
    if (page_)
        webkit_web_view_stop_loading(page_);
}

void WebViewEngine::reload()
{
    if (!page_)
        return;
    startLoad([](WebKitWebView* page) { webkit_web_view_reload(page); });
}

void WebViewEngine::goBack()
{
    if (!page_ || !webkit_web_view_can_go_back(page_))
        return;
    startLoad([](WebKitWebView* page) { webkit_web_view_go_back(page); });
}

bool WebViewEngine::canGoBack() const { return page_ && webkit_web_view_can_go_back(page_); }

int WebViewEngine::pageStatusCode() const
{
    WebKitWebResource* page = page_ ? webkit_web_view_get_main_resource(page_) : nullptr;
    WebKitURIResponse* response = page ? webkit_web_resource_get_response(page) : nullptr;
    return response ? int(webkit_uri_response_get_status_code(response)) : 0;
}

std::string WebViewEngine::userAgent() const
{
    if (!page_)
        return {};
    const char* agent = webkit_settings_get_user_agent(webkit_web_view_get_settings(page_));
    return agent ? agent : "";
}

void WebViewEngine::resize(int width, int height)
{
    if (auto* view = backend())
        wpe_view_backend_dispatch_set_size(view, uint32_t(std::max(1, width)), uint32_t(std::max(1, height)));
}

// ---- scripts

std::string WebViewEngine::evaluate(const std::string& script)
{
    if (!page_)
        return {};
    struct Evaluation {
        bool done = false;
        std::string result;
    };
    auto evaluation = std::make_shared<Evaluation>();
    GCancellable* cancellable = g_cancellable_new();
    webkit_web_view_run_javascript(
        page_, script.c_str(), cancellable,
        [](GObject* page, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<Evaluation>> held(static_cast<std::shared_ptr<Evaluation>*>(data));
            GError* error = nullptr;
            WebKitJavascriptResult* value =
                webkit_web_view_run_javascript_finish(WEBKIT_WEB_VIEW(page), result, &error);
            if (value) {
                (*held)->result = textOfScriptResult(webkit_javascript_result_get_js_value(value));
                webkit_javascript_result_unref(value);
            }
            if (error)
                g_error_free(error);
            (*held)->done = true;
        },
        new std::shared_ptr<Evaluation>(evaluation));
    ++evaluating_;
    const bool finished = fnd::RunLoop::main().runUntil([&] { return evaluation->done; }, WebView::kScriptTimeLimit,
                                                        kWebViewScriptRunLoopMode);
    --evaluating_;
    if (!finished) {
        fnd::log("WebView: a script evaluation gave no result within " +
                 std::to_string(int(WebView::kScriptTimeLimit)) + " s");
        g_cancellable_cancel(cancellable);
    }
    g_object_unref(cancellable);
    scheduleDelivery();
    return evaluation->result;
}

// ---- delegate calls

void WebViewEngine::queue(DelegateCall call)
{
    pending_.push_back(std::move(call));
    scheduleDelivery();
}

void WebViewEngine::scheduleDelivery()
{
    if (deliveryScheduled_ || evaluating_ > 0 || pending_.empty())
        return;
    deliveryScheduled_ = true;
    fnd::RunLoop::main().post(
        [weak = owner_.weakSelf<WebView>()] {
            if (auto view = weak.lock())
                view->engine_->deliver();
        },
        fnd::kCommonRunLoopModes);
}

void WebViewEngine::deliver()
{
    deliveryScheduled_ = false;
    auto keep = owner_.weakSelf<WebView>().lock();
    // One at a time, each seeing what the one before did; a call that
    // evaluates a script holds the rest back until the evaluation returned.
    while (!pending_.empty() && evaluating_ == 0) {
        DelegateCall call = std::move(pending_.front());
        pending_.pop_front();
        call(owner_);
    }
}

void WebViewEngine::fail(const fnd::Error& error)
{
    queue([error](WebView& view) {
        if (auto delegate = view.delegate())
            delegate->webViewDidFailLoadWithError(view, error);
    });
}

// ---- navigation

gboolean WebViewEngine::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                       gpointer data)
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;  // WebKit shows what it can show
    auto* self = static_cast<WebViewEngine*>(data);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!webkit_navigation_action_is_redirect(action))
        ++self->navigations_;
    if (self->approvedNavigation_ && uri && *self->approvedNavigation_ == uri) {
        self->approvedNavigation_.reset();
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    const auto navigationType = WebViewNavigationType(webkit_navigation_action_get_navigation_type(action));
    self->decide(decision, requestForWebKit(webkit_navigation_action_get_request(action)), navigationType,
                 webkit_navigation_action_is_redirect(action), type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION);
    return TRUE;
}

void WebViewEngine::decide(WebKitPolicyDecision* asked, const net::URLRequest& request, WebViewNavigationType type,
                           bool isRedirect, bool opensNewWindow)
{
    // Held until answered; one never answered (the view went first) is refused.
    struct HeldDecision {
        WebKitPolicyDecision* pending;
        bool answered = false;
        ~HeldDecision()
        {
            if (!answered)
                webkit_policy_decision_ignore(pending);
            g_object_unref(pending);
        }
    };
    std::shared_ptr<HeldDecision> held(new HeldDecision{WEBKIT_POLICY_DECISION(g_object_ref(asked))});
    // Held in pending_, so the call never outlives `this`.
    queue([this, held, request, type, isRedirect, opensNewWindow](WebView& view) {
        WebKitPolicyDecision* decision = held->pending;
        held->answered = true;
        auto delegate = view.delegate();
        const bool allowed = !delegate || delegate->webViewShouldStartLoadWithRequest(view, request, type);
        const std::string url = request.url() ? request.url()->absoluteString() : std::string();
        const std::string scheme = request.url() ? request.url()->scheme() : std::string();  // lower case
        if (!allowed || !pageLoadsScheme(scheme)) {
            // No load of this view follows from this navigation.
            if (!isRedirect)
                noLoadFollows();
        }
        if (!allowed) {
            webkit_policy_decision_ignore(decision);
            // Refused once its load is under way: that load ends here.
            if (isRedirect && !failedThisLoad_) {
                failedThisLoad_ = true;
                fail(webViewLoadError(kWebKitErrorDomain, kWebKitErrorFrameLoadInterruptedByPolicyChange,
                                      "frame load interrupted", url));
            }
        } else if (!pageLoadsScheme(scheme)) {
            webkit_policy_decision_ignore(decision);
            Application& application = Application::sharedApplication();
            if (application.canOpenURL(url)) {
                application.openURL(url);
            } else {
                failedThisLoad_ = failedThisLoad_ || isRedirect;  // a redirect's load ends here
                fail(webViewLoadError(net::kURLErrorDomain, net::kURLErrorUnsupportedURL, "unsupported URL", url));
            }
        } else if (opensNewWindow) {
            // A page asking for another window gets this one, as the platform's view does.
            webkit_policy_decision_ignore(decision);
            approvedNavigation_ = url;
            loadAsked();
            webkit_web_view_load_uri(page_, url.c_str());
        } else {
            request_ = request;
            webkit_policy_decision_use(decision);
        }
    });
}

// ---- a load's life

void WebViewEngine::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    auto* self = static_cast<WebViewEngine*>(data);
    switch (event) {
    case WEBKIT_LOAD_STARTED: self->loadStarted(); break;
    case WEBKIT_LOAD_REDIRECTED: self->armStallTimer(); break;
    case WEBKIT_LOAD_COMMITTED:
        self->armStallTimer();
        if (const char* uri = webkit_web_view_get_uri(self->page_))
            WebKitCookieMirror::shared().notePage(uri);
        break;
    case WEBKIT_LOAD_FINISHED:
        if (self->loading_ && !self->failedThisLoad_) {
            self->queue([](WebView& view) {
                if (auto delegate = view.delegate())
                    delegate->webViewDidFinishLoad(view);
            });
        }
        self->loadEnded();
        break;
    }
}

gboolean WebViewEngine::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data)
{
    auto* self = static_cast<WebViewEngine*>(data);
    if (uri && *uri && self->cancelledUnasked(error)) {
        self->restartCancelledLoad(uri);
        return TRUE;
    }
    if (!self->failedThisLoad_) {
        self->failedThisLoad_ = true;
        // A refused handshake (an old protocol version, a weak key exchange
        // or cipher suite) is logged here, as a refused certificate is.
        if (error && error->domain == G_TLS_ERROR)
            fnd::log("WebView: TLS handshake with " + hostOf(uri ? uri : "") + ": " + error->message);
        self->fail(errorForWebKitLoadFailure(error, uri ? uri : ""));
    }
    return TRUE;  // never WebKit's own error page
}

bool WebViewEngine::cancelledUnasked(const GError* error) const
{
    const bool cancelled = error &&
        ((error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED) ||
         (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED));
    return cancelled && loading_ && !failedThisLoad_ && !stopAsked_ && cancelledRetries_ < kCancelledLoadRetries &&
        navigations_ == navigationsAtStart_;
}

void WebViewEngine::restartCancelledLoad(const std::string& url)
{
    // WebKit opens a connection ahead of a navigation; when that connection's
    // handshake is refused (a certificate only the network layer's verifier
    // trusts), the navigation may end as cancelled before the certificate is
    // asked about, and WebKit 2.38 has no switch for that connection. Left
    // so, the page would stay blank; loaded again, its certificate is asked about.
    fnd::log("WebView: WebKit cancelled the load of " + addressForLog(url) + " unasked; it starts again");
    ++cancelledRetries_;
    failedThisLoad_ = true;  // this attempt ends here
    restarting_ = true;
    approvedNavigation_ = url;
    // On the next turn: WebKit is still inside the failed load.
    fnd::RunLoop::main().post(
        [weak = owner_.weakSelf<WebView>(), url] {
            if (auto view = weak.lock())
                webkit_web_view_load_uri(view->engine_->page_, url.c_str());
        },
        fnd::kCommonRunLoopModes);
}

void WebViewEngine::onProgress(GObject*, GParamSpec*, gpointer data)
{
    auto* self = static_cast<WebViewEngine*>(data);
    if (self->loading_)
        self->armStallTimer();
}

void WebViewEngine::startLoad(std::function<void(WebKitWebView*)> go)
{
    loadAsked();
    // The shared storage's latest cookies reach WebKit before the request does.
    WebKitCookieMirror::shared().whenSettled([weak = owner_.weakSelf<WebView>(), go = std::move(go)] {
        if (auto view = weak.lock())
            go(view->engine_->page_);
    });
}

void WebViewEngine::loadAsked()
{
    awaitingLoad_ = true;
    retriedCertificate_ = false;
    cancelledRetries_ = 0;
    stopAsked_ = false;
    ++navigations_;
    armStallTimer();
}

void WebViewEngine::noLoadFollows()
{
    awaitingLoad_ = false;
    if (!loading_ && stallTimer_)
        fnd::RunLoop::main().cancelPerform(std::exchange(stallTimer_, 0));
}

void WebViewEngine::loadStarted()
{
    awaitingLoad_ = false;
    loading_ = true;
    failedThisLoad_ = false;
    navigationsAtStart_ = navigations_;
    armStallTimer();
    if (std::exchange(restarting_, false))
        return;  // the delegate heard this load start the first time
    queue([](WebView& view) {
        if (auto delegate = view.delegate())
            delegate->webViewDidStartLoad(view);
    });
}

void WebViewEngine::loadEnded()
{
    loading_ = false;
    // A load that starts again is still under way to those who ask, and
    // still watched for progress.
    awaitingLoad_ = restarting_;
    if (!restarting_ && stallTimer_)
        fnd::RunLoop::main().cancelPerform(std::exchange(stallTimer_, 0));
}

void WebViewEngine::armStallTimer()
{
    auto& loop = fnd::RunLoop::main();
    if (stallTimer_)
        loop.cancelPerform(stallTimer_);
    stallTimer_ = loop.performAfterDelay(
        WebView::kStallTimeLimit, owner_.weakSelf<WebView>(), [](WebView& view) { view.engine_->stalled(); }, {},
        fnd::kCommonRunLoopModes);
}

void WebViewEngine::stalled()
{
    stallTimer_ = 0;
    if (!loading_ && !awaitingLoad_)
        return;
    const char* uri = webkit_web_view_get_uri(page_);
    fnd::log("WebView: no progress for " + std::to_string(int(WebView::kStallTimeLimit)) + " s loading " +
             (uri ? addressForLog(uri) : "a page") + "; its web process is ended");
    if (!failedThisLoad_) {
        failedThisLoad_ = true;
        fail(webViewLoadError(net::kURLErrorDomain, net::kURLErrorTimedOut, "the request timed out", uri ? uri : ""));
    }
    loadEnded();
    terminatingStalledProcess_ = true;
    webkit_web_view_terminate_web_process(page_);
}

void WebViewEngine::onWebProcessTerminated(WebKitWebView* page, WebKitWebProcessTerminationReason reason, gpointer data)
{
    auto* self = static_cast<WebViewEngine*>(data);
    const bool ours = std::exchange(self->terminatingStalledProcess_, false);
    if (ours || reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
        return;
    fnd::log(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "WebView: the web process ran out of memory"
                                                                : "WebView: the web process ended unexpectedly");
    // WebKit reports no load failure for this: the load under way would
    // otherwise wait for ever.
    if (self->loading_ && !self->failedThisLoad_) {
        self->failedThisLoad_ = true;
        const char* uri = webkit_web_view_get_uri(page);
        self->fail(webViewLoadError(net::kURLErrorDomain, net::kURLErrorNetworkConnectionLost, "the web process ended",
                                    uri ? uri : ""));
    }
    self->loadEnded();
}

// ---- certificates

gboolean WebViewEngine::onTLSErrors(WebKitWebView*, gchar* uri, GTlsCertificate* certificate,
                                    GTlsCertificateFlags errors, gpointer data)
{
    auto* self = static_cast<WebViewEngine*>(data);
    const std::string url = uri ? uri : "";
    const std::string host = hostOf(url);
    // WebKit trusts only the system's roots; the network layer's verifier
    // may add the trust of the CA of `network_ca_file`, and nothing more.
    auto verified = checkRefusedCertificate(errors, certificateChainPEM(certificate), host);
    self->failedThisLoad_ = true;  // this attempt ends here either way
    if (verified.ok() && !host.empty() && !self->retriedCertificate_) {
        self->retryWithCertificate(url, host, certificate);
    } else {
        const std::string reason = verified.ok()
            ? "TLS with " + host + ": certificate rejected: WebKit refused it again once allowed"
            : verified.error().localizedDescription();
        fnd::log("WebView: " + reason);
        self->fail(webViewLoadError(net::kURLErrorDomain, net::kURLErrorServerCertificateUntrusted,
                                    "the server's certificate is not trusted (" + reason + ")", url));
    }
    return TRUE;
}

void WebViewEngine::retryWithCertificate(const std::string& url, const std::string& host, GTlsCertificate* certificate)
{
    WebKitWebContext* context = sharedWebKitContext();
    webkit_web_context_allow_tls_certificate_for_host(context, certificate, host.c_str());
    retriedCertificate_ = true;
    restarting_ = true;
    approvedNavigation_ = url;
    // The exception travels to WebKit's network process on the context's own
    // channel, the retried load through the page's web process: on a busy
    // machine the load can come first and be refused again. The network
    // process answers the context's questions in the order they were sent,
    // so the load waits for the answer to one asked after the exception.
    struct Retry {
        std::weak_ptr<WebView> view;
        std::string url;
    };
    webkit_cookie_manager_get_accept_policy(
        webkit_web_context_get_cookie_manager(context), nullptr,
        [](GObject* manager, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<Retry> retry(static_cast<Retry*>(data));
            webkit_cookie_manager_get_accept_policy_finish(WEBKIT_COOKIE_MANAGER(manager), result, nullptr);
            if (auto view = retry->view.lock())
                webkit_web_view_load_uri(view->engine_->page_, retry->url.c_str());
        },
        new Retry{owner_.weakSelf<WebView>(), url});
}

// ---- dialogs

gboolean WebViewEngine::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data)
{
    auto* self = static_cast<WebViewEngine*>(data);
    if (!ScriptDialogAlert::shows(dialog)) {
        // prompt() has no alert with a text field here: it answers null.
        // Leaving a page is always confirmed.
        if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
            webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        return TRUE;
    }
    auto alert = std::make_shared<ScriptDialogAlert>(dialog, [self](ScriptDialogAlert& closed) {
        // Let go on a later turn: the alert is still inside its own call.
        fnd::RunLoop::main().post(
            [weak = self->owner_.weakSelf<WebView>(), closed = &closed] {
                if (auto view = weak.lock())
                    std::erase_if(view->engine_->dialogs_, [&](const auto& held) { return held.get() == closed; });
            },
            fnd::kCommonRunLoopModes);
    });
    self->dialogs_.push_back(alert);
    self->queue([weak = std::weak_ptr<ScriptDialogAlert>(alert)](WebView&) {
        if (auto shown = weak.lock())
            shown->show();
    });
    return TRUE;
}

bool WebViewEngine::onFullscreen(void* data, bool enable)
{
    // There is no screen to fill: the page's full screen is this view, and
    // entering and leaving it is done at once.
    auto* frameExport = static_cast<FrameExport*>(data);
    wpe_view_backend* backend = wpe_view_backend_exportable_fdo_get_view_backend(frameExport->exportable);
    if (enable)
        wpe_view_backend_dispatch_did_enter_fullscreen(backend);
    else
        wpe_view_backend_dispatch_did_exit_fullscreen(backend);
    if (WebViewEngine* self = frameExport->engine) {
        const std::string name(enable ? kMoviePlayerDidEnterFullscreenNotification
                                      : kMoviePlayerDidExitFullscreenNotification);
        self->queue([name](WebView& view) { fnd::NotificationCenter::defaultCenter().post(name, &view); });
    }
    return true;
}

// ---- fields of the page

void WebViewEngine::fieldFocusChanged(bool focused)
{
    if (focusedField_ == focused)
        return;
    focusedField_ = focused;
    queue([focused](WebView& view) {
        if (focused)
            view.becomeFirstResponder();
        else if (view.isFirstResponder())
            view.resignFirstResponder();
    });
}

void WebViewEngine::blurField()
{
    if (page_ && focusedField_)
        webkit_web_view_run_javascript(page_, "if (document.activeElement) document.activeElement.blur();", nullptr,
                                       nullptr, nullptr);
}

// ---- frames

void WebViewEngine::onFrame(void* data, wpe_fdo_shm_exported_buffer* buffer)
{
    auto* frameExport = static_cast<FrameExport*>(data);
    wl_shm_buffer* shm = wpe_fdo_shm_exported_buffer_get_shm_buffer(buffer);
    if (frameExport->engine && shm && wl_shm_buffer_get_format(shm) == WL_SHM_FORMAT_ARGB8888) {
        wl_shm_buffer_begin_access(shm);
        frameExport->engine->frames_.present(static_cast<const uint8_t*>(wl_shm_buffer_get_data(shm)),
                                             wl_shm_buffer_get_width(shm), wl_shm_buffer_get_height(shm),
                                             size_t(wl_shm_buffer_get_stride(shm)));
        wl_shm_buffer_end_access(shm);
    }
    wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(frameExport->exportable, buffer);
    wpe_view_backend_exportable_fdo_dispatch_frame_complete(frameExport->exportable);
}

}  // namespace ui
