#include "ShareManager/tumblr/TumblrAuthorizationViewController.h"

#include "webview/WebViewErrors.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/Application.h"
#include "uikit/BarButtonItem.h"
#include "uikit/NavigationBar.h"
#include "uikit/NavigationController.h"
#include "uikit/Nib.h"
#include "uikit/Screen.h"

#include "foundation/Bundle.h"
#include "foundation/Log.h"

#include <mutex>

namespace {

// The interface: the page over the whole screen, transparent until a page
// has loaded, and a spinner in its middle running from the start.
std::vector<std::shared_ptr<ui::Responder>> buildTumblrAuthorization(ui::Responder* owner)
{
    auto* screen = static_cast<TumblrAuthorizationViewController*>(owner);
    auto view = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    view->setBackgroundColor(ui::Color::white());
    auto webView = std::make_shared<ui::WebView>(view->bounds());
    webView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    webView->setAlpha(0);
    view->addSubview(webView);
    auto indicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    indicator->setCenter(ui::Point{view->bounds().midX(), view->bounds().midY()});
    indicator->startAnimating();
    view->addSubview(indicator);
    screen->setOutlets(webView, indicator);
    screen->setView(view);
    return {view};
}

// What a log may say of an address: a sign-in's query carries tokens and
// the verifier.
std::string loggableAddress(const net::URLRequest& request)
{
    if (!request.url())
        return "(no address)";
    const fnd::URL& url = *request.url();
    return url.scheme() + "://" + url.hostForAuthority() + url.path();
}

}  // namespace

TumblrAuthorizationViewController::TumblrAuthorizationViewController() : ui::ViewController(kNibName)
{
    static std::once_flag registered;
    std::call_once(registered, [] { ui::Nib::registerBuilder(kNibName, buildTumblrAuthorization); });
}

void TumblrAuthorizationViewController::setOutlets(std::shared_ptr<ui::WebView> webView,
                                                   std::shared_ptr<ui::View> activityIndicator)
{
    webView_ = std::move(webView);
    activityIndicator_ = std::move(activityIndicator);
}

void TumblrAuthorizationViewController::viewDidLoad()
{
    navigationItem().setLeftBarButtonItem(
        ui::BarButtonItem::make(this, &TumblrAuthorizationViewController::onCancelButtonTouch,
                                fnd::localizedString("Cancel"), ui::BarButtonItemStyle::Plain));
    if (ui::NavigationController* navigation = navigationController())
        navigation->navigationBar()->setBarStyle(ui::BarStyle::Black);
    webView_->setDelegate(weakSelf<ui::WebViewDelegate>());
    webView_->setScalesPageToFit(true);
    setTitle(fnd::localizedString("Tumblr Authorization"));
}

bool TumblrAuthorizationViewController::shouldAutorotateToInterfaceOrientation(
    ui::InterfaceOrientation orientation) const
{
    return ui::isLandscape(orientation);
}

void TumblrAuthorizationViewController::onCancelButtonTouch() { evaluateCloseBlock(); }

void TumblrAuthorizationViewController::evaluateCloseBlock()
{
    if (webView_)
        webView_->stopLoading();
    if (closeBlock_)
        closeBlock_();
}

bool TumblrAuthorizationViewController::webViewShouldStartLoadWithRequest(ui::WebView& /*webView*/,
                                                                          const net::URLRequest& request,
                                                                          ui::WebViewNavigationType /*navigationType*/)
{
    fnd::log("Tumblr authorisation page loads " + loggableAddress(request));
    if (!request.url())
        return false;
    const std::string& scheme = request.url()->scheme();
    if (scheme == "http" || scheme == "https")
        return true;
    ui::Application& application = ui::Application::sharedApplication();
    const std::string address = request.url()->absoluteString();
    if (!callbackScheme_.empty() && scheme == callbackScheme_) {
        application.openURL(address);
        evaluateCloseBlock();
        return false;
    }
    if (application.canOpenURL(address)) {
        fnd::log("the Tumblr authorisation page asked for a \"" + scheme + "\" address; refused");
        return false;
    }
    return true;
}

void TumblrAuthorizationViewController::webViewDidFinishLoad(ui::WebView& /*webView*/)
{
    ui::View::beginAnimations("TumblrAuthorizationReveal");
    ui::View::setAnimationDuration(kRevealDuration);
    webView_->setAlpha(1);
    ui::View::commitAnimations();
    if (auto* indicator = dynamic_cast<ui::ActivityIndicatorView*>(activityIndicator_.get()))
        indicator->stopAnimating();
}

void TumblrAuthorizationViewController::webViewDidFailLoadWithError(ui::WebView& /*webView*/, const fnd::Error& error)
{
    // The callback address refused above (the sign-in went well) and a load
    // this screen stopped are no failures.
    if (ui::isLoadEndedByTheApplication(error))
        return;
    // The description names the address, whose query may carry the verifier.
    fnd::log("webView didFailLoadWithError: " + error.domain + " " + std::to_string(error.code));
}
