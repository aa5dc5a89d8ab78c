#pragma once

class TwitterLoginPopup;

// The end of the sign-in: the popup's owner dismisses it on either message.
class TwitterLoginPopupDelegate {
public:
    virtual ~TwitterLoginPopupDelegate() = default;
    virtual void twitterLoginPopupDidCancel(TwitterLoginPopup& popup) = 0;
    virtual void twitterLoginPopupDidAuthorize(TwitterLoginPopup& popup) = 0;
};

// Progress of the two sign-in steps, for a screen that shows it (an
// activity indicator, say). Sent on the main thread.
class TwitterLoginUiFeedback {
public:
    virtual ~TwitterLoginUiFeedback() = default;
    virtual void tokenRequestDidStart(TwitterLoginPopup& popup) = 0;
    virtual void tokenRequestDidSucceed(TwitterLoginPopup& popup) = 0;
    virtual void tokenRequestDidFail(TwitterLoginPopup& popup) = 0;
    virtual void authorizationRequestDidStart(TwitterLoginPopup& popup) = 0;
    virtual void authorizationRequestDidSucceed(TwitterLoginPopup& popup) = 0;
    virtual void authorizationRequestDidFail(TwitterLoginPopup& popup) = 0;
};
