#include "ShareManager/tumblr/TumblrAuthorizationViewController.h"

#include "webview/SignInPageStatusView.h"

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
// has loaded, and the page's status over it from the start.
std::vector<std::shared_ptr<ui::Responder>> buildTumblrAuthorization(ui::Responder* owner)
{
    auto* screen = static_cast<TumblrAuthorizationViewController*>(owner);
    auto view = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    view->setBackgroundColor(ui::Color::white());
    auto webView = std::make_shared<ui::WebView>(view->bounds());
    webView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    webView->setAlpha(0);
    view->addSubview(webView);
    auto status = std::make_shared<ui::SignInPageStatusView>(view->bounds(), "Tumblr");
    view->addSubview(status);
    screen->setOutlets(webView, status);
    screen->setView(view);
    return {view};
}

}  // namespace

TumblrAuthorizationViewController::TumblrAuthorizationViewController() : ui::ViewController(kNibName)
{
    static std::once_flag registered;
    std::call_once(registered, [] { ui::Nib::registerBuilder(kNibName, buildTumblrAuthorization); });
}

void TumblrAuthorizationViewController::setOutlets(std::shared_ptr<ui::WebView> webView,
                                                   std::shared_ptr<ui::SignInPageStatusView> activityIndicator)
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
    if (activityIndicator_->isShowingFailure())
        return;
    ui::View::beginAnimations("TumblrAuthorizationReveal");
    ui::View::setAnimationDuration(kRevealDuration);
    webView_->setAlpha(1);
    ui::View::commitAnimations();
    activityIndicator_->showPage();
}

void TumblrAuthorizationViewController::webViewDidFailLoadWithError(ui::WebView& /*webView*/, const fnd::Error& error)
{
    // Says why over the page and logs it without the address's query (it
    // carries the token); a load the screen ended itself, the callback's
    // among them, is no failure.
    if (activityIndicator_->showFailure(error))
        webView_->setAlpha(0);
}
