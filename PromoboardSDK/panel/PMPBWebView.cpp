#include "PromoboardSDK/panel/PMPBWebView.h"

#include "PromoboardSDK/client/PMPromoBoardNotificationTableDelegate.h"
#include "PromoboardSDK/client/PMPromoBoardSDK.h"
#include "PromoboardSDK/panel/PMSDKiTunesOpener.h"
#include "PromoboardSDK/service/PMSDKCache.h"
#include "PromoboardSDK/service/PMSDKConfig.h"
#include "PromoboardSDK/service/PMSDKWebService.h"
#include "PromoboardSDK/service/PMTranslator.h"

#include "services/Pasteboard.h"
#include "uikit/Application.h"
#include "uikit/Device.h"
#include "webview/WebViewNotifications.h"

#include "network/RequestFailure.h"

#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/StringUtils.h"
#include "foundation/URL.h"

#include <utility>

namespace {

constexpr ui::Float kSpinnerSide = 40;

std::string hostOf(std::string_view setting)
{
    const auto url = fnd::URL::parse(fnd::Settings::shared().string(setting));
    return url ? url->host() : std::string();
}

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The text after the "=" of one query pair ("" without one).
std::string valueOf(const std::string& pair)
{
    const auto equals = pair.find('=');
    return equals == std::string::npos ? std::string() : pair.substr(equals + 1);
}

std::string unescaped(const std::string& text) { return fnd::percentDecode(text).value_or(text); }

// The status-bar orientation: the interface turns with the device, and the
// interface's numbering of the two landscapes is the device's mirrored
// (device left is interface right), which gives the same numbers 1 to 4.
// Face up or down keeps the last one.
int statusBarOrientation(int last)
{
    const int device = static_cast<int>(ui::Device::currentDevice().orientation());
    return device >= 1 && device <= 4 ? device : last;
}

}  // namespace

std::shared_ptr<PMPBWebView> PMPBWebView::sharedInstance()
{
    static const std::shared_ptr<PMPBWebView> instance = [] {
        auto view = std::make_shared<PMPBWebView>(ui::Rect(0, 0, 320, 480));
        view->setDelegate(std::static_pointer_cast<PMPBWebView>(view->shared_from_this()));
        view->addObserversForWebView();
        return view;
    }();
    return instance;
}

PMPBWebView::PMPBWebView(const ui::Rect& frame)
    : ui::WebView(frame),
      webviewSpinner_(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray))
{
    webviewSpinner_->setFrame(ui::Rect(0, 0, kSpinnerSide, kSpinnerSide));
    webviewSpinner_->setCenter(ui::Point{frame.size.width / 2, frame.size.height / 2});
    addSubview(webviewSpinner_);
    bringSubviewToFront(webviewSpinner_.get());
    orientation_ = statusBarOrientation(1);
}

PMPBWebView::~PMPBWebView() { removeObserversForWebView(); }

std::string PMPBWebView::injectJavascript(const std::string& script)
{
    return sharedInstance()->stringByEvaluatingJavaScriptFromString(script);
}

void PMPBWebView::addObserversForWebView()
{
    removeObserversForWebView();
    auto& center = fnd::NotificationCenter::defaultCenter();
    observers_.push_back(center.observe(ui::kDeviceOrientationDidChangeNotification, nullptr,
                                        [this](const fnd::Notification&) { deviceOrientationDidChange(); }));
    observers_.push_back(center.observe(ui::kMoviePlayerDidEnterFullscreenNotification, nullptr,
                                        [this](const fnd::Notification&) { moveWillEnterFullScreen(); }));
    observers_.push_back(center.observe(ui::kMoviePlayerDidExitFullscreenNotification, nullptr,
                                        [this](const fnd::Notification&) { moveWillExitFullScreen(); }));
}

void PMPBWebView::removeObserversForWebView() { observers_.clear(); }

bool PMPBWebView::isCommandHost(const std::string& host)
{
    if (host.empty())
        return false;
    const std::string configured = fnd::Settings::shared().string(kCommandHostsSetting);
    if (configured.empty())
        return host == hostOf(kWebURLSetting) || host == hostOf(PMSDKWebService::kServiceURLSetting);
    for (const auto& entry : fnd::componentsSeparatedByString(configured, ","))
        if (fnd::trimWhitespace(entry) == host)
            return true;
    return false;
}

std::string PMPBWebView::reviewExcerpt(const std::string& review)
{
    std::string excerpt;
    for (size_t i = 0; i < review.size(); ++i) {
        if (review[i] == '\r' && i + 1 < review.size() && review[i + 1] == '\n')
            continue;  // one line break, one blank
        excerpt += (review[i] == '\n' || review[i] == '\r') ? ' ' : review[i];
    }
    // Counted and cut by code points: a cut inside a UTF-8 sequence would
    // leave the alert's text invalid.
    size_t codePoints = 0, cut = std::string::npos;
    for (size_t i = 0; i < excerpt.size(); ++i) {
        if ((static_cast<unsigned char>(excerpt[i]) & 0xC0) == 0x80)
            continue;
        if (codePoints++ == kExcerptLength)
            cut = i;
    }
    if (codePoints > kExcerptLength - 1)
        excerpt = excerpt.substr(0, cut) + "...";
    return "\"" + excerpt + "\"";
}

// The panel's listeners act before the poster goes on (it may be a worker).
void PMPBWebView::postAndWait(std::string_view name)
{
    fnd::NotificationCenter::defaultCenter().postOnMainThread(fnd::Notification(std::string(name)), true);
}

void PMPBWebView::postCloseWebView() { postAndWait(kCloseWebViewNotification); }

void PMPBWebView::showAlert(const std::string& titleKey, const std::string& textKey)
{
    const auto& translator = PMTranslator::sharedInstance();
    auto title = translator.localizedStringForKey(titleKey);
    auto text = translator.localizedStringForKey(textKey);
    if (title.empty()) {
        title = translator.localizedStringForKey("PROMPT_UNABLE_TO_ACCESS_PAGE_TITLE");
        text = translator.localizedStringForKey("PROMPT_UNABLE_TO_ACCESS_PAGE_TEXT");
    }
    fnd::DispatchQueue::main()->async([title, text] {
        ui::AlertView::create(title, text, {}, PMTranslator::sharedInstance().localizedStringForKey("OK"))->show();
    });
}

void PMPBWebView::startLoadingURLRequest(const net::URLRequest& request, PageOutcome outcome)
{
    if (!request.url()) {
        if (outcome)
            outcome(false);
        return;
    }
    const std::string text = request.url()->absoluteString();
    if (contains(text, "viewContentsUserReviews")) {
        const bool opened = ui::Application::sharedApplication().openURL(text);
        if (outcome)
            outcome(opened);
        return;
    }
    const std::string referralRoot = fnd::Settings::shared().string(kShortLinkURLSetting);
    if (!referralRoot.empty() && contains(text, referralRoot)) {
        PMSDKiTunesOpener::sharedInstance()->openReferralURL(*request.url());
        if (outcome)
            outcome(true);
        return;
    }
    // The application's own call: nothing is fetched or shown.
    if (contains(text, "appcall")) {
        if (outcome)
            outcome(false);
        return;
    }
    net::URLRequest fetch = request;
    fetch.setValueForHTTPHeaderField(userAgent(), "User-Agent");
    currentRequest_ = fetch;
    // The page before, still coming, gives way; a link that fetches nothing
    // leaves it loading.
    if (connection_)
        connection_->cancel();
    receivedData_.clear();
    endPage(false);
    pageOutcome_ = std::move(outcome);
    webviewSpinner_->startAnimating();
    connection_ =
        net::URLConnection::connectionWithRequest(fetch, std::static_pointer_cast<PMPBWebView>(shared_from_this()));
}

void PMPBWebView::stopFetching()
{
    if (const auto connection = std::exchange(connection_, nullptr)) {
        connection->cancel();
        webviewSpinner_->stopAnimating();
    }
    receivedData_.clear();
    endPage(false);
}

void PMPBWebView::endPage(bool shown)
{
    if (PageOutcome outcome = std::exchange(pageOutcome_, nullptr))
        outcome(shown);
}

void PMPBWebView::connectionDidReceiveResponse(net::URLConnection&, const net::HTTPURLResponse& response)
{
    receivedData_.clear();
    mimeType_ = response.MIMEType().value_or("");
    textEncoding_ = response.textEncodingName().value_or("");
    // Any error status fails the page: the body is the server's error text,
    // not the promotion the user asked for.
    const int status = response.statusCode();
    if (status < 400)
        return;
    logPageFailure(net::requestFailureCause(status));
    // The error body never reaches the view.
    stopFetching();
    if (status == 404)
        showAlert("PROMPT_PAGE_NOT_FOUND_TITLE", "PROMPT_PAGE_NOT_FOUND_TEXT");
    else if (status == 502)
        showAlert("PROMPT_SERVER_TOO_BUSY_TITLE", "PROMPT_SERVER_TOO_BUSY_TEXT");
    else
        showAlert("PROMPT_UNABLE_TO_ACCESS_PAGE_TITLE", "PROMPT_UNABLE_TO_ACCESS_PAGE_TEXT");
    postCloseWebView();
}

void PMPBWebView::connectionDidReceiveData(net::URLConnection&, const fnd::Data& data)
{
    receivedData_.insert(receivedData_.end(), data.begin(), data.end());
}

void PMPBWebView::connectionDidFailWithError(net::URLConnection&, const fnd::Error& error)
{
    logPageFailure(net::requestFailureCause(error));
    showAlert("PROMPT_UNABLE_TO_ACCESS_PAGE_TITLE", "PROMPT_UNABLE_TO_ACCESS_PAGE_TEXT");
    connection_.reset();
    receivedData_.clear();
    endPage(false);
    postCloseWebView();
}

void PMPBWebView::logPageFailure(std::string_view cause) const
{
    if (currentRequest_ && currentRequest_->url())
        net::logRequestFailure("Promotion page", *currentRequest_->url(), cause);
    else
        fnd::log("the promotion page failed to load: " + std::string(cause));
}

void PMPBWebView::connectionDidFinishLoading(net::URLConnection&)
{
    webviewSpinner_->stopAnimating();
    std::optional<fnd::URL> base;
    if (currentRequest_)
        base = currentRequest_->url();
    // The engine takes no empty bytes: an empty answer is an empty page.
    if (receivedData_.empty())
        loadHTMLString("", base);
    else
        loadData(receivedData_, mimeType_, textEncoding_, base);
    connection_.reset();
    receivedData_.clear();
    endPage(true);
}

bool PMPBWebView::webViewShouldStartLoadWithRequest(ui::WebView&, const net::URLRequest& request,
                                                    ui::WebViewNavigationType)
{
    if (!request.url())
        return false;
    const std::string text = request.url()->absoluteString();
    if (contains(text, "viewContentsUserReviews")) {
        ui::Application::sharedApplication().openURL(text);
        webviewSpinner_->stopAnimating();
        return false;
    }
    // Only the service's own pages may drive the client; any other page
    // navigates as a browser's would.
    if (!isCommandHost(request.url()->host()))
        return true;
    const auto pieces = fnd::componentsSeparatedByString(text, "?");
    if (pieces.size() < 2)
        return true;
    const auto pairs = fnd::componentsSeparatedByString(pieces[1], "&");
    std::vector<std::string> arguments;
    for (size_t i = 1; i < pairs.size(); ++i)
        arguments.push_back(valueOf(pairs[i]));
    const bool goesOn = performCommand(pairs.empty() ? std::string() : valueOf(pairs[0]), arguments);
    if (!goesOn && valueOf(pairs[0]) != "showSpinner")
        webviewSpinner_->stopAnimating();
    return goesOn;
}

bool PMPBWebView::performCommand(const std::string& command, const std::vector<std::string>& arguments)
{
    const auto argument = [&](size_t n) { return n < arguments.size() ? arguments[n] : std::string(); };
    if (command == "cancel") {
        postCloseWebView();
        return true;
    }
    if (command == "call" || command == "logMessage" || command == "hideSpinner")
        return false;
    if (command == "saveEmail") {
        PMSDKCache::saveToCacheUsingFilename(fnd::Value(unescaped(argument(0))), PMPromoBoardSDK::kUserEmailFile);
        return false;
    }
    if (command == "showSpinner") {
        // Stays on until the page hides it or its load ends.
        webviewSpinner_->startAnimating();
        return false;
    }
    if (command == "ref") {
        fnd::DispatchQueue::global()->async(
            [] { PMPromoBoardNotificationTableDelegate::loadNotificationsWithForceRefresh(true, false); });
        stringByEvaluatingJavaScriptFromString("forceAlert();");
        return false;
    }
    if (command == "clipboard") {
        copyReviewToClipboard(arguments);
        return false;
    }
    if (command == "gotoreview") {
        PMSDKiTunesOpener::sharedInstance()->openReviewPageForAppId(PMSDKConfig::sharedInstance().appid());
        postCloseWebView();
        return false;
    }
    return true;
}

void PMPBWebView::copyReviewToClipboard(const std::vector<std::string>& arguments)
{
    const auto argument = [&](size_t n) { return n < arguments.size() ? unescaped(arguments[n]) : std::string(); };
    PMSDKConfig::sharedInstance().setAppid(argument(0));
    const std::string review = argument(1);
    svc::Pasteboard::generalPasteboard()->setString(review);
    const auto& translator = PMTranslator::sharedInstance();
    const std::string title = translator.localizedStringForKey("THANKYOU") + "!";
    const std::string message =
        translator.localizedStringForKey("PROMPT_REVIEW_SAVED_TO_CLIPBOARD", reviewExcerpt(review));
    const std::weak_ptr<PMPBWebView> self = std::static_pointer_cast<PMPBWebView>(shared_from_this());
    fnd::DispatchQueue::main()->async([self, title, message] {
        std::weak_ptr<ui::AlertViewDelegate> delegate;
        if (auto view = self.lock())
            delegate = std::static_pointer_cast<ui::AlertViewDelegate>(view);
        ui::AlertView::create(title, message, delegate, PMTranslator::sharedInstance().localizedStringForKey("OK"))
            ->show();
    });
}

void PMPBWebView::alertViewClickedButtonAtIndex(ui::AlertView& alert, int)
{
    if (alert.numberOfButtons() <= 1)
        return;
    if (const auto link = PMSDKiTunesOpener::latestReviewsPageLink(PMSDKConfig::sharedInstance().appid()))
        if (const auto url = fnd::URL::parse(*link))
            loadRequest(net::URLRequest(*url));
    postCloseWebView();
}

void PMPBWebView::webViewDidFinishLoad(ui::WebView&) { webviewSpinner_->stopAnimating(); }

void PMPBWebView::webViewDidFailLoadWithError(ui::WebView&, const fnd::Error&) { webviewSpinner_->stopAnimating(); }

void PMPBWebView::deviceOrientationDidChange()
{
    orientation_ = statusBarOrientation(orientation_);
    stringByEvaluatingJavaScriptFromString(orientation_ <= 2 ? "setOrientation(0);" : "setOrientation(90);");
}

void PMPBWebView::moveWillEnterFullScreen() { postAndWait(kForceHideWindowNotification); }

void PMPBWebView::moveWillExitFullScreen() { postAndWait(kForceReShowWindowNotification); }
