#include "facebook/dialogs/FCDialog.h"

#include "facebook/core/FCUtility.h"
#include "facebook/dialogs/FCDialogCallback.h"
#include "facebook/json/FCQJJSON.h"

#include "webview/SignInPageStatusView.h"
#include "webview/WebViewErrors.h"

#include "network/RequestFailure.h"
#include "network/URLErrors.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/Application.h"
#include "uikit/Button.h"
#include "uikit/Device.h"
#include "uikit/Keyboard.h"
#include "uikit/Screen.h"
#include "uikit/Window.h"

#include "graphics/BitmapContext.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "graphics/ImageContext.h"

#include <cmath>

namespace {

const ui::Color kBorderFill = ui::Color::rgba(0.3f, 0.3f, 0.3f, 0.8f);
const ui::Color kBorderLine = ui::Color::rgba(0.3f, 0.3f, 0.3f, 1.0f);
const ui::Color kCloseTitle = ui::Color::rgba(0.655f, 0.722f, 0.847f, 1.0f);
constexpr const char* kCloseImageName = "FacebookClientResources.bundle/FCDialog/images/close.png";
constexpr ui::Float kBorderInset = 10;
constexpr double kInvisibleAppearanceDelay = 0.05;
constexpr double kFadeDuration = 0.3;
constexpr const char* kShowWebViewSelector = "showWebView";

}  // namespace

bool FCIsDeviceIPad() { return ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad; }

FCDialog::FCDialog() { makeSubviews(); }

FCDialog::FCDialog(std::string serverURL, Params params, bool isViewInvisible,
                   std::shared_ptr<FCFrictionlessSettings> frictionlessSettings,
                   std::weak_ptr<FCDialogDelegate> delegate)
    : delegate_(std::move(delegate)), params_(std::move(params)), serverURL_(std::move(serverURL)),
      isViewInvisible_(isViewInvisible), frictionlessSettings_(std::move(frictionlessSettings))
{
    makeSubviews();
}

FCDialog::~FCDialog()
{
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    if (webView_)
        webView_->setDelegate({});
}

void FCDialog::makeSubviews()
{
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    setContentMode(ui::ContentMode::Redraw);
    setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    closeButton_ = std::make_shared<ui::Button>(ui::Rect(2, 2, 29, 29));
    closeButton_->setImage(gfx::Image::named(kCloseImageName));
    closeButton_->setTitleColor(kCloseTitle);
    closeButton_->setTitleColor(ui::Color::white(), ui::ControlStateHighlighted);
    closeButton_->titleLabel()->setFont(gfx::Font::boldSystemFont(12));
    closeButton_->setShowsTouchWhenHighlighted(true);
    closeButton_->setAutoresizingMask(ui::FlexibleRightMargin | ui::FlexibleBottomMargin);
    // The dialog keeps the keys to itself; Escape is its close button.
    setModalLayer(true);
    closeButton_->setKeyEquivalent("Escape");

    webView_ = std::make_shared<ui::WebView>();
    spinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    addSubview(webView_);
    addSubview(closeButton_);
    addSubview(spinner_);
}

void FCDialog::drawRect(const ui::Rect& /*rect*/)
{
    gfx::BitmapContext* ctx = gfx::currentContext();
    if (!ctx)
        return;
    const ui::Rect area = bounds();
    ctx->setFillColor(kBorderFill);
    ctx->fillRect(area);
    ctx->setStrokeColor(kBorderLine);
    ctx->strokeRectWithWidth(
        ui::Rect(kBorderInset, kBorderInset, area.size.width - 2 * kBorderInset, area.size.height - 2 * kBorderInset),
        1);
}

// ---- Showing

void FCDialog::show()
{
    load();
    sizeToFitOrientation(false);
    if (!isViewInvisible_) {
        spinner_->startAnimating();
        showWebView();
    }
}

void FCDialog::layoutSubviews()
{
    const ui::Size size = bounds().size;
    webView_->setFrame(ui::Rect(11, 11, size.width - 22, size.height - 21));
    spinner_->sizeToFit();
    spinner_->setCenter(webView_->center());
}

void FCDialog::load() { loadURL(serverURL_, params_); }

void FCDialog::loadURL(const std::string& url, const Params& getParams)
{
    webView_->setDelegate(weakSelf<ui::WebViewDelegate>());
    loadingURL_ = fnd::URL::parse(generateURL(url, getParams));
    if (loadingURL_)
        webView_->loadRequest(net::URLRequest(*loadingURL_));
}

std::string FCDialog::generateURL(const std::string& baseURL, const Params& params)
{
    if (params.empty())
        return baseURL;
    std::string query;
    for (const auto& [key, value] : params) {
        if (!query.empty())
            query += '&';
        query += key + '=' + FCUtility::stringByURLEncodingString(value);
    }
    return baseURL + '?' + query;
}

void FCDialog::sizeToFitOrientation(bool transform)
{
    if (transform)
        setTransform(ui::AffineTransform::identity());
    const ui::Rect frame = ui::Screen::mainScreen().applicationFrame();
    // The screen here reports its landscape size already, so the sides are never swapped.
    const ui::Float scale = FCIsDeviceIPad() ? ui::Float(0.6) : ui::Float(1);
    const ui::Size size{frame.size.width * scale, frame.size.height * scale};
    orientation_ = statusBarOrientation_;
    setBounds(ui::Rect(0, 0, size.width, size.height));
    setCenter(
        ui::Point{std::ceil(frame.origin.x + frame.size.width / 2), std::ceil(frame.origin.y + frame.size.height / 2)});
    layoutIfNeeded();
    // The window never turns with the device: the dialog stays upright in
    // it, so the orientation transform is the identity whatever the side.
    if (transform)
        setTransform(ui::AffineTransform::identity());
}

ui::Window* FCDialog::presentingWindow() const
{
    ui::Application& application = ui::Application::sharedApplication();
    if (ui::Window* key = application.keyWindow())
        return key;
    const auto windows = application.windows();
    return windows.empty() ? nullptr : windows.front().get();
}

void FCDialog::showWebView()
{
    ui::Window* window = presentingWindow();
    if (!window || modalBackgroundView_ || dismissing_)
        return;
    // The close button reaches the dialog weakly, which needs its owner: wired here, not when made.
    closeButton_->removeTarget(this);
    closeButton_->addTarget(this, &FCDialog::cancel, ui::ControlEventTouchUpInside);
    modalBackgroundView_ = std::make_shared<ui::View>(window->frame());
    modalBackgroundView_->addSubview(sharedAs<ui::View>());
    window->addSubview(modalBackgroundView_);
    dialogWillAppear();
    bounce();
}

void FCDialog::bounce()
{
    auto weak = weakSelf<FCDialog>();
    setTransform(ui::AffineTransform::makeScale(0.001f, 0.001f));
    ui::View::animate(
        0.2,
        [weak] {
            if (auto self = weak.lock())
                self->setTransform(ui::AffineTransform::makeScale(1.1f, 1.1f));
        },
        [weak](bool) {
            ui::View::animate(
                0.15,
                [weak] {
                    if (auto self = weak.lock())
                        self->setTransform(ui::AffineTransform::makeScale(0.9f, 0.9f));
                },
                [weak](bool) {
                    ui::View::animate(
                        0.15,
                        [weak] {
                            if (auto self = weak.lock())
                                self->setTransform(ui::AffineTransform::identity());
                        },
                        [weak](bool) {
                            if (auto self = weak.lock(); self && !self->dismissing_)
                                self->startObserving();
                        });
                });
        });
}

void FCDialog::startObserving()
{
    fnd::NotificationCenter& center = fnd::NotificationCenter::defaultCenter();
    orientationObservation_ = center.observe(ui::kDeviceOrientationDidChangeNotification, nullptr,
                                             [this](const fnd::Notification&) { deviceOrientationDidChange(); });
    keyboardShowObservation_ = center.observe(ui::kKeyboardWillShowNotification, nullptr,
                                              [this](const fnd::Notification&) { keyboardWillShow(); });
    keyboardHideObservation_ = center.observe(ui::kKeyboardWillHideNotification, nullptr,
                                              [this](const fnd::Notification&) { keyboardWillHide(); });
}

void FCDialog::stopObserving()
{
    orientationObservation_ = {};
    keyboardShowObservation_ = {};
    keyboardHideObservation_ = {};
}

void FCDialog::deviceOrientationDidChange()
{
    // Device and interface sides are named from opposite ends.
    switch (ui::Device::currentDevice().orientation()) {
    case ui::DeviceOrientation::LandscapeLeft: statusBarOrientation_ = ui::InterfaceOrientation::LandscapeRight; break;
    case ui::DeviceOrientation::LandscapeRight: statusBarOrientation_ = ui::InterfaceOrientation::LandscapeLeft; break;
    default: return;
    }
    if (showingKeyboard_ || statusBarOrientation_ == orientation_)
        return;
    tellPageTheOrientation();
    sizeToFitOrientation(true);
}

// On a pad, where this runs, the web view keeps its size under the keyboard.
void FCDialog::keyboardWillShow() { showingKeyboard_ = true; }

void FCDialog::keyboardWillHide() { showingKeyboard_ = false; }

void FCDialog::tellPageTheOrientation()
{
    webView_->stringByEvaluatingJavaScriptFromString(ui::isLandscape(orientation_)
                                                         ? "document.body.setAttribute('orientation', 90);"
                                                         : "document.body.removeAttribute('orientation');");
}

// ---- Ending

void FCDialog::dismissWithSuccess(bool success, bool animated)
{
    if (auto d = delegate()) {
        if (success)
            d->dialogDidComplete(*this);
        else
            d->dialogDidNotComplete(*this);
    }
    dismiss(animated);
}

void FCDialog::dismissWithError(const fnd::Error& error, bool animated)
{
    if (auto d = delegate())
        d->dialogDidFailWithError(*this, error);
    dismiss(animated);
}

void FCDialog::cancel() { dialogDidCancel(std::nullopt); }

void FCDialog::dismiss(bool animated)
{
    if (dismissing_)
        return;
    dismissing_ = true;
    dialogWillDisappear();
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, kShowWebViewSelector);
    loadingURL_.reset();
    // A page that is dying can still report its end: the dialog has ended once and hears no more.
    webView_->setDelegate({});
    webView_->stopLoading();
    if (!animated || !modalBackgroundView_) {
        removeFromScreen();
        return;
    }
    auto weak = weakSelf<FCDialog>();
    ui::View::animate(
        kFadeDuration,
        [weak] {
            if (auto self = weak.lock())
                self->setAlpha(0);
        },
        [weak](bool) {
            if (auto self = weak.lock())
                self->removeFromScreen();
        });
}

void FCDialog::removeFromScreen()
{
    stopObserving();
    auto keepAlive = sharedAs<FCDialog>();
    removeFromSuperview();
    if (modalBackgroundView_) {
        modalBackgroundView_->removeFromSuperview();
        modalBackgroundView_.reset();
    }
}

void FCDialog::dialogDidSucceed(const fnd::URL& url)
{
    if (auto d = delegate())
        d->dialogCompleteWithUrl(url);
    dismissWithSuccess(true, true);
}

void FCDialog::dialogDidCancel(const std::optional<fnd::URL>& url)
{
    if (auto d = delegate())
        d->dialogDidNotCompleteWithUrl(url);
    dismissWithSuccess(false, true);
}

void FCDialog::dialogDidFail(const fnd::Error& error) { dismissWithError(error, true); }

// ---- Reading callbacks

std::optional<std::string> FCDialog::getStringFromUrl(std::string_view url, std::string_view needle)
{
    return FCDialogCallback::valueForKey(url, needle);
}

bool FCDialog::testBoolUrlParam(std::string_view url, std::string_view param)
{
    const std::optional<std::string> value = getStringFromUrl(url, std::string(param) + "=");
    return value && fnd::Value(*value).boolValue();
}

void FCDialog::dialogSuccessHandleFrictionlessResponses(std::string_view url)
{
    if (!frictionlessSettings_ || !frictionlessSettings_->enabled())
        return;
    const std::optional<std::string> recipients = getStringFromUrl(url, "frictionless_recipients=");
    if (!recipients)
        return;
    FCQJJSON json;
    const std::optional<fnd::Value> parsed = json.objectWithString(*recipients);
    if (parsed)
        frictionlessSettings_->updateRecipientCacheWithRecipients(*parsed);
}

// ---- Web view

bool FCDialog::webViewShouldStartLoadWithRequest(ui::WebView& /*webView*/, const net::URLRequest& request,
                                                 ui::WebViewNavigationType navigationType)
{
    if (!request.url())
        return false;
    const fnd::URL& url = *request.url();
    const std::string address = url.absoluteString();
    switch (FCDialogCallback::classify(address)) {
    case FCDialogCallback::Kind::Cancel: {
        const std::optional<std::string> code = getStringFromUrl(address, "error_code=");
        if (!code) {
            dialogDidCancel(url);
            return false;
        }
        fnd::Error error{"facebookErrDomain", fnd::Value(*code).integerValue(), fnd::Value::dictionary()};
        error.userInfo.set("error_msg", fnd::Value(getStringFromUrl(address, "error_msg=").value_or("")));
        dialogDidFail(error);
        return false;
    }
    case FCDialogCallback::Kind::Success:
        dialogSuccessHandleFrictionlessResponses(address);
        dialogDidSucceed(url);
        return false;
    case FCDialogCallback::Kind::NotCallback: break;
    }
    if ((loadingURL_ && url == *loadingURL_) || navigationType != ui::WebViewNavigationType::LinkClicked)
        return true;
    auto d = delegate();
    if (!d || d->dialogShouldOpenURLInExternalBrowser(*this, url))
        ui::Application::sharedApplication().openURL(address);
    return false;
}

void FCDialog::webViewDidFinishLoad(ui::WebView& webView)
{
    // A page refused with an error status (a proxy's 403, a server error)
    // finishes as a page does, but it is no sign-in the user can complete:
    // it fails as an unreachable one does.
    if (const int status = webView.pageStatusCode(); status >= 400) {
        const std::string url =
            webView.request() && webView.request()->url() ? webView.request()->url()->absoluteString() : serverURL_;
        failPage(ui::webViewLoadError(net::kURLErrorDomain, net::kURLErrorBadServerResponse,
                                      net::requestFailureCause(status), url));
        return;
    }
    if (isViewInvisible_)
        fnd::RunLoop::main().performAfterDelay(
            kInvisibleAppearanceDelay, weakSelf<FCDialog>(), [](FCDialog& dialog) { dialog.showWebView(); },
            kShowWebViewSelector);
    else
        spinner_->stopAnimating();
    tellPageTheOrientation();
}

void FCDialog::webViewDidFailLoadWithError(ui::WebView& /*webView*/, const fnd::Error& error)
{
    // A load the dialog itself stopped or replaced, or a redirect it refused.
    if (ui::isLoadEndedByTheApplication(error))
        return;
    failPage(error);
}

void FCDialog::failPage(const fnd::Error& error)
{
    // The dialog goes and its owner tells the user; the log says which page
    // failed and why, without the address's query (it carries the token).
    const fnd::Value& url = error.userInfo[net::kURLErrorFailingURLStringKey];
    net::logRequestFailure("Facebook", url.isString() ? url.string() : serverURL_,
                           "the dialog's page: " + ui::SignInPageStatusView::pageFailureCause(error));
    dialogDidFail(error);
}
