#include "webview/WebView.h"

#include "webview/PageInput.h"
#include "webview/WebViewEngine.h"

#include "uikit/Keyboard.h"
#include "uikit/ScrollView.h"
#include "uikit/Touch.h"

#include "foundation/Log.h"

#include <cmath>

namespace ui {

namespace {

// How far a finger moves before a touch is a drag (scrolling) rather than a tap.
constexpr Float kDragThreshold = 4;

std::optional<std::string> absoluteURL(const std::optional<fnd::URL>& url)
{
    return url ? std::optional(url->absoluteString()) : std::nullopt;
}

}  // namespace

WebView::WebView(const Rect& frame) : View(frame), engine_(std::make_unique<WebViewEngine>(*this)) {}

WebView::~WebView() = default;

void WebView::loadRequest(const net::URLRequest& request) { engine_->loadRequest(request); }

void WebView::loadHTMLString(const std::string& html, const std::optional<fnd::URL>& baseURL)
{
    engine_->loadHTML(html, absoluteURL(baseURL));
}

void WebView::loadData(const std::vector<uint8_t>& data, const std::string& MIMEType,
                       const std::string& textEncodingName, const std::optional<fnd::URL>& baseURL)
{
    engine_->loadBytes(data, MIMEType, textEncodingName, absoluteURL(baseURL));
}

const std::optional<net::URLRequest>& WebView::request() const { return engine_->request(); }
bool WebView::isLoading() const { return engine_->isLoading(); }
int WebView::pageStatusCode() const { return engine_->pageStatusCode(); }
void WebView::stopLoading() { engine_->stopLoading(); }
void WebView::reload() { engine_->reload(); }
void WebView::goBack() { engine_->goBack(); }
bool WebView::canGoBack() const { return engine_->canGoBack(); }
std::string WebView::userAgent() const { return engine_->userAgent(); }

void WebView::setDataDetectorTypes(unsigned types)
{
    if (types != DataDetectorTypeNone)
        fnd::log("WebView: data detectors are not supported; pages are shown as they are");
    dataDetectorTypes_ = types;
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script)
{
    return engine_->evaluate(script);
}

void WebView::layoutSubviews()
{
    View::layoutSubviews();
    const Size size = bounds().size;
    engine_->resize(int(std::lround(size.width)), int(std::lround(size.height)));
}

// ---- fingers: a tap clicks, a drag scrolls

void WebView::touchesBegan(const TouchSet& touches, const Event& /*event*/)
{
    if (const Touch* touch = touches.anyObject()) {
        touchStart_ = lastTouch_ = touch->locationInView(this);
        dragging_ = false;
    }
}

void WebView::touchesMoved(const TouchSet& touches, const Event& /*event*/)
{
    const Touch* touch = touches.anyObject();
    auto* backend = engine_->backend();
    if (!touch || !backend)
        return;
    const Point p = touch->locationInView(this);
    if (!dragging_ && std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) > kDragThreshold)
        dragging_ = true;
    if (dragging_)
        page_input::scroll(backend, p, Size{p.x - lastTouch_.x, p.y - lastTouch_.y});
    lastTouch_ = p;
}

void WebView::touchesEnded(const TouchSet& touches, const Event& /*event*/)
{
    const Touch* touch = touches.anyObject();
    auto* backend = engine_->backend();
    if (touch && backend && !dragging_)
        page_input::tap(backend, touch->locationInView(this));
    dragging_ = false;
}

void WebView::touchesCancelled(const TouchSet& /*touches*/, const Event& /*event*/) { dragging_ = false; }

bool WebView::scrollWheel(const ScrollWheel& wheel)
{
    auto* backend = engine_->backend();
    if (!backend || wheel.isZoom() || (wheel.x == 0 && wheel.y == 0))
        return false;
    // Content follows a finger: a wheel down is a finger moving up.
    page_input::scroll(backend, convertPointFromView(wheel.location, nullptr),
                       Size{-wheel.x * ScrollView::kWheelLine, -wheel.y * ScrollView::kWheelLine});
    return true;
}

// ---- keys, while a field of the page has the focus

bool WebView::canBecomeFirstResponder() const { return engine_->hasFocusedField(); }

bool WebView::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    Keyboard& keyboard = Keyboard::shared();
    keyboard.beginSwitch();
    const bool ok = View::becomeFirstResponder();
    keyboard.endSwitch();
    if (ok)
        keyboard.inputBecameFirstResponder();
    return ok;
}

bool WebView::resignFirstResponder()
{
    if (!isFirstResponder())
        return View::resignFirstResponder();
    if (!View::resignFirstResponder())
        return false;
    Keyboard::shared().inputResigned();
    engine_->blurField();
    return true;
}

void WebView::insertText(const std::string& text)
{
    if (auto* backend = engine_->backend())
        page_input::typeText(backend, text);
}

bool WebView::keyDown(const KeyPress& key)
{
    auto* backend = engine_->backend();
    return backend && page_input::pressKey(backend, key);
}

}  // namespace ui
