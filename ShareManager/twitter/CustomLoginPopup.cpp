#include "ShareManager/twitter/CustomLoginPopup.h"

#include "ShareManager/SignInFailure.h"
#include "ShareManager/VTShareManager.h"

namespace {

// Between a step's button and its spinner: near enough to read as the
// button's, clear of its edge.
constexpr ui::Float kSpinnerGap = 12;

SignInFailure failureOf(const TwitterLoginPopup& popup)
{
    return popup.oAuth() && popup.oAuth()->lastStepUnanswered() ? SignInFailure::Unreachable
                                                                : SignInFailure::NotCompleted;
}

}  // namespace

std::shared_ptr<CustomLoginPopup> CustomLoginPopup::create(std::shared_ptr<OAuth> oAuth,
                                                           std::weak_ptr<TwitterLoginPopupDelegate> delegate)
{
    auto popup = std::make_shared<CustomLoginPopup>(kNibName);
    popup->setOAuth(std::move(oAuth));
    popup->setDelegate(std::move(delegate));
    popup->setUiDelegate(popup->weakSelf<TwitterLoginUiFeedback>());
    return popup;
}

CustomLoginPopup::CustomLoginPopup(std::string nibName)
    : TwitterLoginPopup(std::move(nibName)),
      activityIndicator_(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray))
{
}

void CustomLoginPopup::viewDidLoad()
{
    TwitterLoginPopup::viewDidLoad();
    placeActivityIndicatorBy(getPinButton());
}

void CustomLoginPopup::placeActivityIndicatorBy(ui::View* button)
{
    if (!button || !button->superview())
        return;
    // In the button's own view, so that it scrolls with the button when the
    // keyboard shortens the page.
    if (activityIndicator_->superview() != button->superview())
        button->superview()->addSubview(activityIndicator_);
    const ui::Rect frame = button->frame();
    const ui::Size size = activityIndicator_->frame().size;
    activityIndicator_->setCenter(ui::Point(frame.origin.x + frame.size.width + kSpinnerGap + size.width / 2,
                                            frame.origin.y + frame.size.height / 2));
}

void CustomLoginPopup::tokenRequestDidStart(TwitterLoginPopup& /*popup*/)
{
    placeActivityIndicatorBy(getPinButton());
    activityIndicator_->startAnimating();
}

void CustomLoginPopup::tokenRequestDidSucceed(TwitterLoginPopup& /*popup*/) { activityIndicator_->stopAnimating(); }

void CustomLoginPopup::tokenRequestDidFail(TwitterLoginPopup& popup)
{
    activityIndicator_->stopAnimating();
    // The client logged what failed; the user hears whether Twitter answered
    // at all, and Get PIN is usable again.
    showSignInFailureAlert("Twitter", failureOf(popup));
}

void CustomLoginPopup::authorizationRequestDidStart(TwitterLoginPopup& /*popup*/)
{
    placeActivityIndicatorBy(signInButton());
    activityIndicator_->startAnimating();
}

void CustomLoginPopup::authorizationRequestDidSucceed(TwitterLoginPopup& /*popup*/) {}

void CustomLoginPopup::authorizationRequestDidFail(TwitterLoginPopup& popup)
{
    activityIndicator_->stopAnimating();
    // The client logged what failed. A refused PIN is the user's to
    // correct on this screen, which stays as it is: the PIN still in its
    // field, Sign In and Get PIN usable.
    if (popup.oAuth() && popup.oAuth()->lastStepRefused())
        VTShareManager::showOneButtonAlert(std::string(kPINRefusedTitle), std::string(kPINRefusedMessage));
    else
        showSignInFailureAlert("Twitter", failureOf(popup));
}
