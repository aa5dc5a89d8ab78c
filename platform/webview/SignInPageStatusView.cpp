#include "webview/SignInPageStatusView.h"

#include "webview/WebViewErrors.h"

#include "network/RequestFailure.h"
#include "network/URLErrors.h"

#include "uikit/ViewBuilders.h"

#include "foundation/Log.h"

namespace ui {

namespace {

constexpr Float kMessageWidth = 460;
constexpr Float kMessageHeight = 90;
constexpr Float kGapBelowSpinner = 16;
const Color kMessageColor = Color::rgba(0.27f, 0.27f, 0.27f, 1.0f);

}  // namespace

SignInPageStatusView::SignInPageStatusView(const Rect& frame, std::string service)
    : View(frame), service_(std::move(service))
{
    setBackgroundColor(Color::white());
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    addSubview(spinner_);
    message_ = makeLabel(Rect(0, 0, kMessageWidth, kMessageHeight), "", Font::systemFont(17), kMessageColor,
                         TextAlignment::Center);
    message_->setNumberOfLines(0);
    addSubview(message_);
    showLoading();
}

std::string SignInPageStatusView::pageFailureCause(const fnd::Error& error)
{
    std::string text = error.localizedDescription();
    const fnd::Value& url = error.userInfo[net::kURLErrorFailingURLStringKey];
    if (url.isString() && !url.string().empty()) {
        // The web view's description ends with ": <address>"; anything else
        // that holds the address is not repeated at all.
        const std::string suffix = ": " + url.string();
        if (text.ends_with(suffix))
            text.erase(text.size() - suffix.size());
        if (text.find(url.string()) != std::string::npos)
            text = "the page could not be loaded";
    }
    return text + " (" + error.domain + " " + std::to_string(error.code) + ")";
}

void SignInPageStatusView::showLoading()
{
    showingFailure_ = false;
    message_->setText("Loading the " + service_ + " sign-in page...");
    spinner_->startAnimating();
    setAlpha(1);
    setHidden(false);
    setNeedsLayout();
}

void SignInPageStatusView::showPage()
{
    if (showingFailure_)
        return;  // a failed load's own end: the message stays
    spinner_->stopAnimating();
    setHidden(true);
}

bool SignInPageStatusView::showFailure(const fnd::Error& error)
{
    if (isLoadEndedByTheApplication(error))
        return false;
    const fnd::Value& url = error.userInfo[net::kURLErrorFailingURLStringKey];
    const std::string cause = "the sign-in page: " + pageFailureCause(error);
    if (url.isString())
        net::logRequestFailure(service_, url.string(), cause);
    else
        fnd::log(service_ + " request failed: " + cause);
    showingFailure_ = true;
    spinner_->stopAnimating();
    message_->setText("The " + service_ +
                      " sign-in page cannot be loaded.\nCheck your connection, then tap Cancel and try again.");
    setAlpha(1);
    setHidden(false);
    setNeedsLayout();
    return true;
}

void SignInPageStatusView::layoutSubviews()
{
    View::layoutSubviews();
    const Rect area = bounds();
    spinner_->sizeToFit();
    const Float spinnerHeight = spinner_->isAnimating() ? spinner_->frame().size.height + kGapBelowSpinner : 0;
    const Float top = area.midY() - (spinnerHeight + kMessageHeight) / 2;
    spinner_->setCenter(Point{area.midX(), top + spinner_->frame().size.height / 2});
    message_->setFrame(Rect(area.midX() - kMessageWidth / 2, top + spinnerHeight, kMessageWidth, kMessageHeight));
}

}  // namespace ui
