#include "LikeViewController/FacebookLikeDialogViewController.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/Nib.h"
#include "uikit/ViewBuilders.h"

#include "foundation/Bundle.h"
#include "foundation/Log.h"

#include <mutex>

namespace {

constexpr ui::Float kDialogWidth = 600;
constexpr ui::Float kDialogHeight = 400;
constexpr ui::Float kDialogBarHeight = 50;

// The interface: a rounded box with Cancel in its top bar, the page under
// the bar and a spinner in the page's middle.
std::vector<std::shared_ptr<ui::Responder>> buildFacebookLikeDialog(ui::Responder* owner)
{
    using Dialog = FacebookLikeDialogViewController;
    auto* dialog = static_cast<Dialog*>(owner);
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, kDialogWidth, kDialogHeight));
    view->setBackgroundColor(ui::Color::rgba(0.23f, 0.35f, 0.6f));
    view->layer().setCornerRadius(10);

    const ui::Rect pageFrame(0, kDialogBarHeight, kDialogWidth, kDialogHeight - kDialogBarHeight);
    auto webView = std::make_shared<ui::WebView>(pageFrame);
    view->addSubview(webView);

    auto indicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    indicator->setCenter(ui::Point{pageFrame.midX(), pageFrame.midY()});
    indicator->startAnimating();
    view->addSubview(indicator);

    auto cancel = ui::makeButton(ui::Rect(10, 7, 90, 36), fnd::localizedString("Cancel"), ui::Font::boldSystemFont(16),
                                 ui::Color::white());
    cancel->addTarget(dialog, &Dialog::cancelButtonClick, ui::ControlEventTouchUpInside);
    view->addSubview(cancel);

    dialog->setWebView(webView);
    dialog->setIndicatorView(indicator);
    dialog->setView(view);
    return {view};
}

// The schemes the web view loads itself; any other it would hand to the
// desktop.
bool isPageScheme(const std::string& scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "about" || scheme == "data";
}

}  // namespace

FacebookLikeDialogViewController::FacebookLikeDialogViewController() : ui::ViewController(kNibName)
{
    static std::once_flag registered;
    std::call_once(registered, [] { ui::Nib::registerBuilder(kNibName, buildFacebookLikeDialog); });
}

void FacebookLikeDialogViewController::viewDidLoad()
{
    webView_->setDelegate(weakSelf<ui::WebViewDelegate>());
    webView_->setAlpha(0);
    indicatorView_->setAlpha(1);
    view()->setAlpha(0);
    ui::View::beginAnimations(kStartingAnimation);
    ui::View::setAnimationDuration(kFadeDuration);
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    view()->setAlpha(1);
    ui::View::commitAnimations();
}

void FacebookLikeDialogViewController::cancelButtonClick()
{
    ui::View::beginAnimations(kCloseAnimation);
    ui::View::setAnimationDuration(kFadeDuration);
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    ui::View::setAnimationDelegate(this);
    ui::View::setAnimationDidStopSelector(&FacebookLikeDialogViewController::animationDidStop);
    view()->setAlpha(0);
    ui::View::commitAnimations();
}

void FacebookLikeDialogViewController::animationDidStop(const std::string& animationID, bool /*finished*/,
                                                        void* /*context*/)
{
    if (animationID != kCloseAnimation)
        return;
    if (auto owner = delegate())
        owner->on_back_touched(*this);
}

bool FacebookLikeDialogViewController::webViewShouldStartLoadWithRequest(ui::WebView& /*webView*/,
                                                                         const net::URLRequest& request,
                                                                         ui::WebViewNavigationType /*navigationType*/)
{
    const std::string scheme = request.url() ? request.url()->scheme() : std::string();
    if (isPageScheme(scheme))
        return true;
    fnd::log("the like dialog's page asked for a \"" + scheme + "\" address; refused");
    return false;
}

void FacebookLikeDialogViewController::webViewDidFinishLoad(ui::WebView& /*webView*/) { endLoading(); }

void FacebookLikeDialogViewController::webViewDidFailLoadWithError(ui::WebView& /*webView*/,
                                                                   const fnd::Error& /*error*/)
{
    endLoading();
}

void FacebookLikeDialogViewController::endLoading()
{
    ui::View::animate(kFadeDuration, [webView = webView_, indicator = indicatorView_] {
        webView->setAlpha(1);
        indicator->setAlpha(0);
    });
}
