#include "facebook/dialogs/FCLoginDialog.h"

#include "facebook/dialogs/FCDialogCallback.h"

FCLoginDialog::FCLoginDialog(std::string url, Params loginParams, std::weak_ptr<FCLoginDialogDelegate> delegate)
    : FCDialog(std::move(url), std::move(loginParams), false, nullptr, {}), loginDelegate_(std::move(delegate))
{
}

void FCLoginDialog::dialogDidSucceed(const fnd::URL& url)
{
    const std::string address = url.absoluteString();
    const std::optional<std::string> token = getStringFromUrl(address, "access_token=");
    if (!token || token->empty()) {
        dialogDidCancel(url);
        return;
    }
    const fnd::Date expiry = FCDialogCallback::expirationDate(address, fnd::Date::now());
    if (auto delegate = loginDelegate())
        delegate->fcDialogLogin(*token, expiry);
    dismissWithSuccess(true, true);
}

void FCLoginDialog::dialogDidCancel(const std::optional<fnd::URL>& /*url*/)
{
    auto delegate = loginDelegate();
    dismissWithSuccess(false, true);
    if (delegate)
        delegate->fcDialogNotLogin(true);
}

// A failed load and a cancel callback with an error code both end here: the
// session waits on its login delegate, never on a dialog delegate.
void FCLoginDialog::dialogDidFail(const fnd::Error& error)
{
    auto delegate = loginDelegate();
    dismissWithError(error, true);
    if (delegate)
        delegate->fcDialogNotLogin(false);
}
