#include "ShareManager/flickr/FlickrAuthDialogViewController.h"

#include "webview/SignInPageStatusView.h"

#include "uikit/Button.h"
#include "uikit/NavigationController.h"
#include "uikit/Nib.h"
#include "uikit/OpenURLChannel.h"
#include "uikit/ViewBuilders.h"

#include "foundation/Bundle.h"
#include "foundation/Log.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr ui::Float kDialogWidth = 1024;
constexpr ui::Float kDialogHeight = 768;

// The interface: the page over the whole screen, the page's status (loading,
// or why it cannot be loaded) over it, and Cancel in the top left corner
// above both.
std::vector<std::shared_ptr<ui::Responder>> buildFlickrAuthDialog(ui::Responder* owner)
{
    auto* dialog = static_cast<FlickrAuthDialogViewController*>(owner);
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, kDialogWidth, kDialogHeight));
    view->setBackgroundColor(ui::Color::white());
    auto webView = std::make_shared<ui::WebView>(view->bounds());
    webView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view->addSubview(webView);

    auto status = std::make_shared<ui::SignInPageStatusView>(view->bounds(), "Flickr");
    view->addSubview(status);

    auto cancel = ui::makeButton(ui::Rect(10, 10, 90, 36), fnd::localizedString("Cancel"), ui::Font::boldSystemFont(16),
                                 ui::Color::white());
    cancel->setBackgroundColor(ui::Color::rgba(0.2f, 0.2f, 0.2f, 0.8f));
    cancel->addTarget(dialog, &FlickrAuthDialogViewController::cancelButtonClick, ui::ControlEventTouchUpInside);
    view->addSubview(cancel);

    dialog->setOutlets(webView, status);
    dialog->setView(view);
    return {view};
}

bool isWebScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

}  // namespace

FlickrAuthDialogViewController::FlickrAuthDialogViewController() : ui::ViewController(kNibName)
{
    static std::once_flag registered;
    std::call_once(registered, [] { ui::Nib::registerBuilder(kNibName, buildFlickrAuthDialog); });
}

void FlickrAuthDialogViewController::setOutlets(std::shared_ptr<ui::WebView> webView,
                                                std::shared_ptr<ui::SignInPageStatusView> indicatorView)
{
    webView_ = std::move(webView);
    indicatorView_ = std::move(indicatorView);
}

void FlickrAuthDialogViewController::viewDidLoad()
{
    if (ui::NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(true);
    webView_->setDelegate(weakSelf<ui::WebViewDelegate>());
    webView_->setAlpha(0);
    indicatorView_->setAlpha(1);
}

void FlickrAuthDialogViewController::viewWillAppear(bool /*animated*/)
{
    // The navigation controller may take the dialog after its view loaded.
    if (ui::NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(true);
}

void FlickrAuthDialogViewController::cancelButtonClick()
{
    ui::View::beginAnimations(kHidingAnimation);
    ui::View::setAnimationDuration(kHidingDuration);
    ui::View::setAnimationDelegate(this);
    ui::View::setAnimationDidStopSelector(&FlickrAuthDialogViewController::animationDidStop);
    view()->setAlpha(0);
    ui::View::commitAnimations();
}

void FlickrAuthDialogViewController::animationDidStop(const std::string& animationID, bool /*finished*/,
                                                      void* /*context*/)
{
    if (animationID != kHidingAnimation)
        return;
    if (auto owner = delegate())
        owner->viewControllerDidFinish(*this);
}

bool FlickrAuthDialogViewController::webViewShouldStartLoadWithRequest(ui::WebView& /*webView*/,
                                                                       const net::URLRequest& request,
                                                                       ui::WebViewNavigationType /*navigationType*/)
{
    const std::string scheme = request.url() ? request.url()->scheme() : std::string();
    if (isWebScheme(scheme))
        return true;
    // The sign-in ends in the application's own callback scheme, which the
    // web view hands to the application.
    const std::vector<std::string> declared = ui::applicationURLSchemes({});
    if (std::find(declared.begin(), declared.end(), scheme) != declared.end())
        return true;
    fnd::log("the Flickr sign-in page asked for a \"" + scheme + "\" address; refused");
    return false;
}

void FlickrAuthDialogViewController::webViewDidFinishLoad(ui::WebView& /*webView*/) { revealPage(); }

void FlickrAuthDialogViewController::webViewDidFailLoadWithError(ui::WebView& /*webView*/, const fnd::Error& error)
{
    // A page that cannot be loaded stays hidden behind the reason; a load the
    // dialog or its callback ended leaves the page as it is.
    indicatorView_->showFailure(error);
}

void FlickrAuthDialogViewController::revealPage()
{
    if (indicatorView_->isShowingFailure())
        return;
    ui::View::beginAnimations(kHideLoadingIndicatorAnimation);
    ui::View::setAnimationDuration(kHideLoadingIndicatorDuration);
    webView_->setAlpha(1);
    indicatorView_->setAlpha(0);
    ui::View::commitAnimations();
}
