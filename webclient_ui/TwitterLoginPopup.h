#pragma once

#include "webclient_ui/TwitterLoginPopupDelegate.h"
#include "webclient_ui/TwitterWebViewController.h"

#include "webclient/OAuth.h"

#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/NavigationController.h"
#include "uikit/ScrollView.h"
#include "uikit/TextField.h"
#include "uikit/ViewController.h"
#include "webview/SignInPageStatusView.h"
#include "webview/WebView.h"

#include "foundation/Notification.h"
#include "foundation/ObservationToken.h"
#include "foundation/OperationQueue.h"

#include <memory>

// The views of the popup's page that its code works with, as the interface
// "TwitterLoginPopup" connects them.
struct TwitterLoginPopupOutlets {
    std::shared_ptr<ui::TextField> pinField;
    std::shared_ptr<ui::Button> getPinButton;
    std::shared_ptr<ui::Button> signInButton;
    std::shared_ptr<ui::Label> typePinBelow;
    std::shared_ptr<ui::ImageView> signInBullet2;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
};

// The PIN sign-in to Twitter, shown inside a navigation controller: its own
// page with Get PIN, the PIN field and Sign In, and a web page with Twitter's
// authorisation page where the user signs in and reads the PIN. The two
// steps of its OAuth client run one at a time on the popup's own queue; their
// results come back to the main thread, to a popup that may have gone (then
// nothing happens).
class TwitterLoginPopup : public ui::ViewController,
                          public OAuthTwitterCallbacks,
                          public ui::NavigationControllerDelegate,
                          public ui::WebViewDelegate {
public:
    static constexpr const char* kNibName = "TwitterLoginPopup";
    static constexpr const char* kResizeForKeyboardAnimation = "ResizeForKeyboard";

    // Registers the interface "TwitterLoginPopup" (once) before loading it.
    explicit TwitterLoginPopup(std::string nibName = kNibName);
    ~TwitterLoginPopup() override;
    static void registerInterface();

    // ---- outlets
    void setOutlets(TwitterLoginPopupOutlets outlets) { outlets_ = std::move(outlets); }
    ui::TextField* pinField() const { return outlets_.pinField.get(); }
    ui::Button* getPinButton() const { return outlets_.getPinButton.get(); }
    ui::Button* signInButton() const { return outlets_.signInButton.get(); }
    ui::Label* typePinBelow() const { return outlets_.typePinBelow.get(); }
    ui::ImageView* signInBullet2() const { return outlets_.signInBullet2.get(); }
    ui::ScrollView* scrollView() const { return outlets_.scrollView.get(); }
    ui::View* contentView() const { return outlets_.contentView.get(); }

    // ---- properties
    std::shared_ptr<TwitterLoginPopupDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TwitterLoginPopupDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TwitterLoginUiFeedback> uiDelegate() const { return uiDelegate_.lock(); }
    void setUiDelegate(std::weak_ptr<TwitterLoginUiFeedback> delegate) { uiDelegate_ = std::move(delegate); }
    const std::shared_ptr<OAuth>& oAuth() const { return oAuth_; }
    // Once the view has loaded, the new object reports to this popup and the
    // one it replaces no longer does.
    void setOAuth(std::shared_ptr<OAuth> oAuth);
    // The authorisation page, once step one has succeeded.
    TwitterWebViewController* webViewController() const { return webViewController_.get(); }
    ui::WebView* webView() const { return webView_.get(); }
    // Over the authorisation page until it has loaded: "Loading...", or why
    // it cannot be loaded.
    ui::SignInPageStatusView* pageStatus() const { return pageStatus_.get(); }

    // ---- life cycle
    void viewDidLoad() override;
    virtual void viewDidUnload();

    // ---- actions
    void getPin();
    void savePin();
    void cancel();
    void seePinAgain();

    // ---- OAuthTwitterCallbacks: from the queue's thread, acted on on the main thread
    void requestTwitterTokenDidSucceed(OAuth& oAuth) override;
    void requestTwitterTokenDidFail(OAuth& oAuth) override;
    void authorizeTwitterTokenDidSucceed(OAuth& oAuth) override;
    void authorizeTwitterTokenDidFail(OAuth& oAuth) override;

    // ---- navigation and web view
    void navigationControllerWillShowViewController(ui::NavigationController& nav, ui::ViewController& vc,
                                                    bool animated) override;
    void navigationControllerDidShowViewController(ui::NavigationController& nav, ui::ViewController& vc,
                                                   bool animated) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const fnd::Error& error) override;

    // ---- keyboard
    void keyboardWillShow(const fnd::Notification& notification);
    void keyboardWillHide(const fnd::Notification& notification);
    static ui::Float keyboardHeightFromNotification(const fnd::Notification& notification);

    // ---- hooks for a subclass; nothing here
    virtual void focusPinField() {}
    virtual void fixSignInButtonPositionWithOrientation(ui::InterfaceOrientation /*orientation*/, double /*duration*/)
    {
    }

    // ---- rotation (the screen never turns here; the messages still work)
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation fromOrientation);

private:
    // Runs `step` on the main thread with this popup, now when already
    // there, else on a later turn if the popup still exists then.
    void onMainThread(void (TwitterLoginPopup::*step)(OAuth&));
    // False, with nothing sent, when the page's address cannot be made.
    [[nodiscard]] bool showAuthorisationPage(const OAuth& oAuth);
    void enablePinPart();
    void resizeScrollViewForKeyboard(ui::Float keyboardHeight, const fnd::Notification& notification);
    void stopObserving();
    // Cancels what waits on the queue and lets it go; a step already
    // running ends on its own thread, its result reaching nobody.
    void releaseQueue();

    TwitterLoginPopupOutlets outlets_;
    std::weak_ptr<TwitterLoginPopupDelegate> delegate_;
    std::weak_ptr<TwitterLoginUiFeedback> uiDelegate_;
    std::unique_ptr<fnd::OperationQueue> queue_;
    std::shared_ptr<OAuth> oAuth_;
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::SignInPageStatusView> pageStatus_;
    std::shared_ptr<TwitterWebViewController> webViewController_;
    std::shared_ptr<OAuthTwitterCallbacks> oAuthRelay_;  // the OAuth object's delegate, on this popup's behalf
    bool willBeEditingPin_ = false;
    bool tokenRequestRunning_ = false;
    bool authorizationRunning_ = false;
    bool generatesOrientationNotifications_ = false;
    bool showsNetworkActivity_ = false;  // the web view's load has switched the activity flag on
    fnd::ObservationToken keyboardWillShowObservation_;
    fnd::ObservationToken keyboardWillHideObservation_;
};
