#pragma once

#include "webclient_ui/TwitterLoginPopup.h"
#include "webclient_ui/TwitterLoginPopupDelegate.h"

#include "webclient/OAuth.h"

#include "uikit/ActivityIndicatorView.h"

#include <memory>

// The application's Twitter sign-in popup: the library's popup with a small
// gray spinner in its top left corner, turning while either sign-in step
// runs, and the "Network Error" alert when Get PIN reaches no token.
class CustomLoginPopup : public TwitterLoginPopup, public TwitterLoginUiFeedback {
public:
    // The popup of the interface "TwitterLoginPopup" signing in `oAuth` for
    // `delegate`, reporting its steps to itself. (initWithOauth:delegate:)
    static std::shared_ptr<CustomLoginPopup> create(std::shared_ptr<OAuth> oAuth,
                                                    std::weak_ptr<TwitterLoginPopupDelegate> delegate);
    explicit CustomLoginPopup(std::string nibName = kNibName);

    ui::ActivityIndicatorView* activityIndicator() const { return activityIndicator_.get(); }

    void viewDidLoad() override;

    void tokenRequestDidStart(TwitterLoginPopup& popup) override;
    void tokenRequestDidSucceed(TwitterLoginPopup& popup) override;
    // Tells the user: the popup itself shows nothing.
    void tokenRequestDidFail(TwitterLoginPopup& popup) override;
    void authorizationRequestDidStart(TwitterLoginPopup& popup) override;
    // The popup is going: nothing to stop.
    void authorizationRequestDidSucceed(TwitterLoginPopup& popup) override;
    void authorizationRequestDidFail(TwitterLoginPopup& popup) override;

private:
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
};
