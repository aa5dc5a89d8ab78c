#pragma once

#include "support/ScreenTest.h"
#include "support/loopback/TwitterFakeService.h"

#include "webclient_ui/TwitterLoginPopup.h"

#include "uikit/NavigationController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace twitter_popup_test {

// Both delegates of the popup, as one list of the messages heard, in order.
class RecordingPopupDelegates : public TwitterLoginPopupDelegate, public TwitterLoginUiFeedback {
public:
    void twitterLoginPopupDidCancel(TwitterLoginPopup&) override { heard("didCancel"); }
    void twitterLoginPopupDidAuthorize(TwitterLoginPopup&) override { heard("didAuthorize"); }
    void tokenRequestDidStart(TwitterLoginPopup&) override { heard("tokenRequestDidStart"); }
    void tokenRequestDidSucceed(TwitterLoginPopup&) override { heard("tokenRequestDidSucceed"); }
    void tokenRequestDidFail(TwitterLoginPopup&) override { heard("tokenRequestDidFail"); }
    void authorizationRequestDidStart(TwitterLoginPopup&) override { heard("authorizationRequestDidStart"); }
    void authorizationRequestDidSucceed(TwitterLoginPopup&) override { heard("authorizationRequestDidSucceed"); }
    void authorizationRequestDidFail(TwitterLoginPopup&) override { heard("authorizationRequestDidFail"); }

    bool hasHeard(const std::string& message) const;

    std::vector<std::string> messages;
    // Runs after each message is recorded (a delegate that dismisses, say).
    std::function<void(const std::string&)> onMessage;

private:
    void heard(const std::string& message);
};

// The popup at the root of a navigation controller in a headless window, its
// delegates, and the fake Twitter service it signs in with.
class TwitterPopupTest : public testing_support::ScreenTest {
protected:
    void SetUp() override;
    // Shows `popup` (this fixture's unless another is given) signing in `oAuth`.
    void showPopup(std::shared_ptr<TwitterLoginPopup> custom = nullptr);
    // Turns the main loop and moves the driver's clock until the condition
    // holds (the network and WebKit work in real time); false after `seconds`.
    bool waitFor(const std::function<bool()>& condition, double seconds = 20);

    std::unique_ptr<testing_support::TwitterFakeService> service;
    std::shared_ptr<OAuth> oAuth;
    std::shared_ptr<RecordingPopupDelegates> delegates = std::make_shared<RecordingPopupDelegates>();
    std::shared_ptr<TwitterLoginPopup> popup;
    std::shared_ptr<ui::NavigationController> navigation;
};

}  // namespace twitter_popup_test
