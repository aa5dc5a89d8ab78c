#include "ShareManager/twitter/CustomLoginPopup.h"

#include "ShareManager/VTShareManager.h"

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
    ui::Rect frame = activityIndicator_->frame();
    frame.origin = ui::Point{10, 10};
    activityIndicator_->setFrame(frame);
}

void CustomLoginPopup::viewDidLoad()
{
    TwitterLoginPopup::viewDidLoad();
    view()->addSubview(activityIndicator_);
}

void CustomLoginPopup::tokenRequestDidStart(TwitterLoginPopup& /*popup*/) { activityIndicator_->startAnimating(); }

void CustomLoginPopup::tokenRequestDidSucceed(TwitterLoginPopup& /*popup*/) { activityIndicator_->stopAnimating(); }

void CustomLoginPopup::tokenRequestDidFail(TwitterLoginPopup& /*popup*/)
{
    activityIndicator_->stopAnimating();
    // The client logged what failed; the user hears that Get PIN reached
    // nothing, and the button is usable again.
    VTShareManager::showNetworkErrorAlert();
}

void CustomLoginPopup::authorizationRequestDidStart(TwitterLoginPopup& /*popup*/)
{
    activityIndicator_->startAnimating();
}

void CustomLoginPopup::authorizationRequestDidSucceed(TwitterLoginPopup& /*popup*/) {}

void CustomLoginPopup::authorizationRequestDidFail(TwitterLoginPopup& /*popup*/)
{
    activityIndicator_->stopAnimating();
}
