#pragma once

#include "facebook/dialogs/FCDialog.h"

#include "foundation/Date.h"

#include <memory>
#include <string>

// Hears how the login dialog ended; the session is the one listener.
class FCLoginDialogDelegate {
public:
    virtual ~FCLoginDialogDelegate() = default;
    virtual void fcDialogLogin(const std::string& token, fnd::Date expirationDate) = 0;
    // `cancelled`: the user ended it (close button, cancel or refusal); false for a failure.
    virtual void fcDialogNotLogin(bool cancelled) = 0;
};

// The login page in a dialog: it hands the token and expiry of the success
// callback to its login delegate, and tells it once of any other ending.
class FCLoginDialog : public FCDialog {
public:
    FCLoginDialog(std::string url, Params loginParams, std::weak_ptr<FCLoginDialogDelegate> delegate);

    std::shared_ptr<FCLoginDialogDelegate> loginDelegate() const { return loginDelegate_.lock(); }

protected:
    void dialogDidSucceed(const fnd::URL& url) override;
    void dialogDidCancel(const std::optional<fnd::URL>& url) override;
    void dialogDidFail(const fnd::Error& error) override;

private:
    std::weak_ptr<FCLoginDialogDelegate> loginDelegate_;
};
