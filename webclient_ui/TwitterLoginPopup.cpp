#include "webclient_ui/TwitterLoginPopup.h"

#include "webclient/OCURLEncodingAdditions.h"

#include "uikit/Application.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Device.h"
#include "uikit/Keyboard.h"
#include "uikit/NavigationBar.h"
#include "uikit/Screen.h"

#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <algorithm>

namespace {

constexpr float kPopupDimmedAlpha = 0.5f;
constexpr ui::Float kContentBottomMargin = 16;

using PopupStep = void (TwitterLoginPopup::*)(OAuth&);

// Runs a step's handler on the main thread, if the popup is still there
// then; the popup is locked on the main thread only, so it never ends on a
// worker.
void performPopupStepOnMainThread(std::weak_ptr<TwitterLoginPopup> popup, PopupStep step)
{
    fnd::RunLoop::performOnMainThread([popup = std::move(popup), step] {
        if (auto self = popup.lock())
            if (const auto& oAuth = self->oAuth())
                ((*self).*step)(*oAuth);
    });
}

// What the popup gives its OAuth object as delegate: the steps report on
// the queue's thread, where locking the popup itself could make that thread
// the one that ends it. This relay holds it weakly and only posts.
class TwitterLoginPopupRelay : public OAuthTwitterCallbacks {
public:
    explicit TwitterLoginPopupRelay(std::weak_ptr<TwitterLoginPopup> popup) : popup_(std::move(popup)) {}
    void requestTwitterTokenDidSucceed(OAuth&) override
    {
        performPopupStepOnMainThread(popup_, &TwitterLoginPopup::requestTwitterTokenDidSucceed);
    }
    void requestTwitterTokenDidFail(OAuth&) override
    {
        performPopupStepOnMainThread(popup_, &TwitterLoginPopup::requestTwitterTokenDidFail);
    }
    void authorizeTwitterTokenDidSucceed(OAuth&) override
    {
        performPopupStepOnMainThread(popup_, &TwitterLoginPopup::authorizeTwitterTokenDidSucceed);
    }
    void authorizeTwitterTokenDidFail(OAuth&) override
    {
        performPopupStepOnMainThread(popup_, &TwitterLoginPopup::authorizeTwitterTokenDidFail);
    }

private:
    std::weak_ptr<TwitterLoginPopup> popup_;
};

void setPopupControlState(ui::Control* control, bool enabled, float alpha)
{
    if (!control)
        return;
    control->setEnabled(enabled);
    control->setAlpha(alpha);
}

void setPopupViewAlpha(ui::View* view, float alpha)
{
    if (view)
        view->setAlpha(alpha);
}

}  // namespace

TwitterLoginPopup::TwitterLoginPopup(std::string nibName) : ui::ViewController(std::move(nibName))
{
    registerInterface();
}

TwitterLoginPopup::~TwitterLoginPopup()
{
    if (generatesOrientationNotifications_)
        ui::Device::currentDevice().endGeneratingDeviceOrientationNotifications();
    if (oAuth_ && oAuthRelay_)
        oAuth_->clearDelegate(oAuthRelay_);
    releaseQueue();
    if (showsNetworkActivity_)
        ui::Application::shared()->setNetworkActivityIndicatorVisible(false);
}

void TwitterLoginPopup::viewDidLoad()
{
    ui::Device::currentDevice().beginGeneratingDeviceOrientationNotifications();
    generatesOrientationNotifications_ = true;
    setTitle("Sign In");
    navigationItem().setLeftBarButtonItem(
        ui::BarButtonItem::make(this, &TwitterLoginPopup::cancel, "Cancel", ui::BarButtonItemStyle::Plain));

    queue_ = std::make_unique<fnd::OperationQueue>();
    // One step at a time: the OAuth object signs on one thread at a time.
    queue_->setMaxConcurrentOperationCount(1);
    queue_->setName("TwitterLoginPopup");
    oAuthRelay_ = std::make_shared<TwitterLoginPopupRelay>(weakSelf<TwitterLoginPopup>());
    if (oAuth_)
        oAuth_->setDelegate(oAuthRelay_);
    if (auto* navigation = navigationController())
        navigation->setDelegate(weakSelf<ui::NavigationControllerDelegate>());

    if (auto* field = pinField())
        field->setEnabled(false);
    setPopupControlState(signInButton(), false, kPopupDimmedAlpha);
    setPopupViewAlpha(typePinBelow(), kPopupDimmedAlpha);
    setPopupViewAlpha(signInBullet2(), kPopupDimmedAlpha);

    auto& center = fnd::NotificationCenter::defaultCenter();
    keyboardWillShowObservation_ = center.observe(ui::kKeyboardWillShowNotification, nullptr,
                                                  [this](const fnd::Notification& n) { keyboardWillShow(n); });
    keyboardWillHideObservation_ = center.observe(ui::kKeyboardWillHideNotification, nullptr,
                                                  [this](const fnd::Notification& n) { keyboardWillHide(n); });
    fixSignInButtonPositionWithOrientation(interfaceOrientation(), 0);
}

void TwitterLoginPopup::setOAuth(std::shared_ptr<OAuth> oAuth)
{
    if (oAuth_ && oAuthRelay_)
        oAuth_->clearDelegate(oAuthRelay_);
    oAuth_ = std::move(oAuth);
    if (oAuth_ && oAuthRelay_)
        oAuth_->setDelegate(oAuthRelay_);
}

void TwitterLoginPopup::viewDidUnload()
{
    if (auto* navigation = navigationController())
        navigation->setDelegate({});
    releaseQueue();
}

void TwitterLoginPopup::releaseQueue()
{
    if (!queue_)
        return;
    queue_->cancelAllOperations();
    // The queue's end waits for a step already running, which may be held
    // up by the network for as long as its time-out: that wait happens on a
    // thread of its own, never on the main thread.
    fnd::Thread::detach([queue = std::shared_ptr<fnd::OperationQueue>(std::move(queue_))]() mutable { queue.reset(); },
                        "TwitterLoginPopup queue");
}

// ---- actions

void TwitterLoginPopup::getPin()
{
    if (tokenRequestRunning_ || !queue_ || !oAuth_)
        return;
    tokenRequestRunning_ = true;
    setPopupControlState(getPinButton(), false, kPopupDimmedAlpha);
    if (auto feedback = uiDelegate())
        feedback->tokenRequestDidStart(*this);
    queue_->addOperationWithBlock([oAuth = oAuth_] { oAuth->synchronousRequestTwitterToken(); });
}

void TwitterLoginPopup::savePin()
{
    // A second tap while the step runs would sign on a second thread.
    if (authorizationRunning_ || !queue_ || !oAuth_)
        return;
    authorizationRunning_ = true;
    if (auto* field = pinField(); field && field->isEditing())
        field->resignFirstResponder();
    if (auto* button = signInButton())
        button->setEnabled(false);
    if (auto feedback = uiDelegate())
        feedback->authorizationRequestDidStart(*this);
    const std::string pin = pinField() ? pinField()->text() : std::string();
    queue_->addOperationWithBlock([oAuth = oAuth_, pin] { oAuth->synchronousAuthorizeTwitterTokenWithVerifier(pin); });
}

void TwitterLoginPopup::cancel()
{
    stopObserving();
    // A step still running reports to nobody once the popup has given up.
    if (oAuth_ && oAuthRelay_)
        oAuth_->clearDelegate(oAuthRelay_);
    releaseQueue();
    if (auto receiver = delegate())
        receiver->twitterLoginPopupDidCancel(*this);
}

void TwitterLoginPopup::seePinAgain()
{
    if (auto* field = pinField(); field && field->isEditing())
        field->resignFirstResponder();
    willBeEditingPin_ = true;
    auto* navigation = navigationController();
    if (navigation && webViewController_ && navigation->topViewController() != webViewController_.get())
        navigation->pushViewController(webViewController_, true);
}

// ---- the steps' results

void TwitterLoginPopup::onMainThread(PopupStep step)
{
    performPopupStepOnMainThread(weakSelf<TwitterLoginPopup>(), step);
}

void TwitterLoginPopup::requestTwitterTokenDidSucceed(OAuth& oAuth)
{
    if (!fnd::Thread::isMainThread())
        return onMainThread(&TwitterLoginPopup::requestTwitterTokenDidSucceed);
    tokenRequestRunning_ = false;
    if (!showAuthorisationPage(oAuth)) {
        // Without the page there is no PIN to type: Get PIN is usable again
        // and the user hears that this step failed.
        setPopupControlState(getPinButton(), true, 1);
        if (auto feedback = uiDelegate())
            feedback->tokenRequestDidFail(*this);
        return;
    }
    willBeEditingPin_ = true;
    if (auto feedback = uiDelegate())
        feedback->tokenRequestDidSucceed(*this);
}

void TwitterLoginPopup::requestTwitterTokenDidFail(OAuth&)
{
    if (!fnd::Thread::isMainThread())
        return onMainThread(&TwitterLoginPopup::requestTwitterTokenDidFail);
    tokenRequestRunning_ = false;
    setPopupControlState(getPinButton(), true, 1);
    if (auto feedback = uiDelegate())
        feedback->tokenRequestDidFail(*this);
}

void TwitterLoginPopup::authorizeTwitterTokenDidSucceed(OAuth&)
{
    if (!fnd::Thread::isMainThread())
        return onMainThread(&TwitterLoginPopup::authorizeTwitterTokenDidSucceed);
    authorizationRunning_ = false;
    if (auto feedback = uiDelegate())
        feedback->authorizationRequestDidSucceed(*this);
    if (auto receiver = delegate())
        receiver->twitterLoginPopupDidAuthorize(*this);
}

void TwitterLoginPopup::authorizeTwitterTokenDidFail(OAuth&)
{
    if (!fnd::Thread::isMainThread())
        return onMainThread(&TwitterLoginPopup::authorizeTwitterTokenDidFail);
    authorizationRunning_ = false;
    // The user may correct the PIN and sign in again.
    if (auto* button = signInButton())
        button->setEnabled(true);
    if (auto feedback = uiDelegate())
        feedback->authorizationRequestDidFail(*this);
}

bool TwitterLoginPopup::showAuthorisationPage(const OAuth& oAuth)
{
    const std::string page =
        twitterAPIURL("/oauth/authorize?oauth_token=" + encodedURLParameterString(oAuth.oauth_token()));
    // An empty address was logged with the setting's key and file where it
    // was made. The address itself is never logged: it carries the request
    // token.
    const auto url = page.empty() ? std::nullopt : fnd::URL::parse(page);
    if (!url) {
        if (!page.empty())
            fnd::log("Twitter sign-in: the authorisation page's address made from " +
                     std::string(kTwitterAPIHostSetting) + " does not parse; nothing is sent");
        return false;
    }
    if (!webViewController_) {
        webViewController_ = std::make_shared<TwitterWebViewController>();
        navigationItem().setBackBarButtonItem(
            std::make_shared<ui::BarButtonItem>("Enter PIN", ui::BarButtonItemStyle::Plain));
        webViewController_->setManagingVc(weakSelf<ui::ViewController>());
        // The page may not load: Cancel ends the sign-in from there too.
        webViewController_->navigationItem().setRightBarButtonItem(
            ui::BarButtonItem::make(this, &TwitterLoginPopup::cancel, "Cancel", ui::BarButtonItemStyle::Plain));
    }
    if (!webView_) {
        const ui::Rect frame = ui::Screen::mainScreen().applicationFrame();
        webView_ = std::make_shared<ui::WebView>(ui::Rect(0, 0, frame.size.width, frame.size.height));
        webView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        webView_->setDataDetectorTypes(ui::DataDetectorTypeNone);
        webView_->setScalesPageToFit(true);
        webView_->setDelegate(weakSelf<ui::WebViewDelegate>());
        webViewController_->view()->addSubview(webView_);
        pageStatus_ = std::make_shared<ui::SignInPageStatusView>(webView_->frame(), "Twitter");
        webViewController_->view()->addSubview(pageStatus_);
    }
    if (auto* navigation = navigationController())
        navigation->pushViewController(webViewController_, true);
    pageStatus_->showLoading();
    webView_->loadRequest(net::URLRequest(*url));
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::make(this, &TwitterLoginPopup::seePinAgain, "See PIN >", ui::BarButtonItemStyle::Bordered));
    return true;
}

// ---- navigation

void TwitterLoginPopup::navigationControllerWillShowViewController(ui::NavigationController&, ui::ViewController& vc,
                                                                   bool)
{
    if (&vc == this && willBeEditingPin_)
        fixSignInButtonPositionWithOrientation(interfaceOrientation(), 0);
}

void TwitterLoginPopup::navigationControllerDidShowViewController(ui::NavigationController&, ui::ViewController& vc,
                                                                  bool)
{
    if (&vc != this)
        return;
    // Get PIN stays off while its step runs: the page was shown before the
    // step has answered only if the user came back very quickly.
    if (!tokenRequestRunning_)
        setPopupControlState(getPinButton(), true, 1);
    if (willBeEditingPin_)
        enablePinPart();
}

void TwitterLoginPopup::enablePinPart()
{
    if (auto* field = pinField())
        field->setEnabled(true);
    setPopupControlState(signInButton(), !authorizationRunning_, 1);
    setPopupViewAlpha(typePinBelow(), 1);
    setPopupViewAlpha(signInBullet2(), 1);
    if (auto* field = pinField())
        field->becomeFirstResponder();
    focusPinField();
}

// ---- the web view

void TwitterLoginPopup::webViewDidStartLoad(ui::WebView&)
{
    showsNetworkActivity_ = true;
    ui::Application::shared()->setNetworkActivityIndicatorVisible(true);
}

void TwitterLoginPopup::webViewDidFinishLoad(ui::WebView&)
{
    showsNetworkActivity_ = false;
    ui::Application::shared()->setNetworkActivityIndicatorVisible(false);
    if (pageStatus_)
        pageStatus_->showPage();
}

void TwitterLoginPopup::webViewDidFailLoadWithError(ui::WebView&, const fnd::Error& error)
{
    // A page that fails to load has ended its load too; the flag must not
    // stay on. The page that cannot be loaded says so (Back and Cancel stay).
    showsNetworkActivity_ = false;
    ui::Application::shared()->setNetworkActivityIndicatorVisible(false);
    if (pageStatus_)
        pageStatus_->showFailure(error);
}

// ---- keyboard

ui::Float TwitterLoginPopup::keyboardHeightFromNotification(const fnd::Notification& notification)
{
    return ui::Keyboard::frameFromUserInfo(notification.userInfo(), ui::kKeyboardFrameEndUserInfoKey).size.height;
}

void TwitterLoginPopup::keyboardWillShow(const fnd::Notification& notification)
{
    resizeScrollViewForKeyboard(keyboardHeightFromNotification(notification), notification);
}

void TwitterLoginPopup::keyboardWillHide(const fnd::Notification& notification)
{
    resizeScrollViewForKeyboard(0, notification);
}

void TwitterLoginPopup::resizeScrollViewForKeyboard(ui::Float keyboardHeight, const fnd::Notification& notification)
{
    auto* scroll = scrollView();
    if (!scroll || !isViewLoaded())
        return;
    const double duration = notification.userInfo()[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    ui::Rect frame = scroll->frame();
    frame.size.height = std::max<ui::Float>(0, view()->bounds().size.height - keyboardHeight);
    ui::View::beginAnimations(kResizeForKeyboardAnimation);
    ui::View::setAnimationDuration(duration);
    scroll->setFrame(frame);
    ui::View::commitAnimations();
}

void TwitterLoginPopup::stopObserving()
{
    keyboardWillShowObservation_ = {};
    keyboardWillHideObservation_ = {};
}

// ---- rotation

bool TwitterLoginPopup::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const
{
    return orientation == ui::InterfaceOrientation::Portrait;
}

void TwitterLoginPopup::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration)
{
    fixSignInButtonPositionWithOrientation(orientation, duration);
}

void TwitterLoginPopup::didRotateFromInterfaceOrientation(ui::InterfaceOrientation)
{
    if (auto* scroll = scrollView(); scroll && signInButton()) {
        const ui::Rect button = signInButton()->frame();
        scroll->setContentSize(
            ui::Size(scroll->frame().size.width, button.origin.y + button.size.height + kContentBottomMargin));
    }
    focusPinField();
}
