#pragma once

#include "webclient_ui/TwitterLoginPopup.h"
#include "webclient_ui/TwitterLoginPopupDelegate.h"

#include "webclient/OAuth.h"

#include "uikit/ActivityIndicatorView.h"

#include <memory>

// The application's Twitter sign-in popup: the library's popup with a small
// gray spinner beside the button whose sign-in step runs (Get PIN, Sign In),
// turning while the step runs; the sign-in failure alert (SignInFailure.h)
// when a step gets no token, and a message of its own when Twitter refuses
// the PIN.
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
    // Tells the user whether the PIN was refused or Twitter not reached.
    void authorizationRequestDidFail(TwitterLoginPopup& popup) override;

    static constexpr std::string_view kPINRefusedTitle = "PIN Not Accepted";
    static constexpr std::string_view kPINRefusedMessage =
        "Twitter did not accept this PIN. Check it and tap Sign In again, or tap Get PIN for a new one.";

private:
    // Right of `button`, centred on its height, in the button's superview.
    void placeActivityIndicatorBy(ui::View* button);

    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
};
