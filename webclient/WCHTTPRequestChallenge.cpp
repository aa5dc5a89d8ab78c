// A 401 or 407 answered without a source of credentials: the challenge is
// read and judged, and the request ends with the reason it cannot go on.
#include "webclient/WCHTTPRequest.h"

#include "webclient/WCHTTPRequestErrors.h"

void WCHTTPRequest::applyAuthorizationHeader()
{
    if (!shouldPresentCredentialsBeforeChallenge())
        return;
    auto user = username();
    auto secret = password();
    if (!user || !secret || domain())
        return;
    const std::string pair = *user + ":" + *secret;
    addRequestHeader("Authorization",
                     "Basic " + base64forData(reinterpret_cast<const uint8_t*>(pair.data()), pair.size()));
}

void WCHTTPRequest::attemptToApplyCredentialsAndResume()
{
    if (error() || isCancelled())
        return;
    if (authenticationNeeded() == 2) {
        attemptToApplyProxyCredentialsAndResume();
        return;
    }
    answerChallenge(false);
}

void WCHTTPRequest::attemptToApplyProxyCredentialsAndResume()
{
    if (error() || isCancelled())
        return;
    answerChallenge(true);
}

// Nothing can answer a challenge yet: a scheme we do not speak, or one that
// needs credentials we have no source for, ends the request as
// "Authentication needed". A challenge that asks for no credentials ends it
// the same way, rather than passing the 401 or 407 off as a success.
void WCHTTPRequest::answerChallenge(bool proxy)
{
    std::lock_guard lock(cancelledLock_);
    auto& challenge = proxy ? proxyAuthentication_ : requestAuthentication_;
    if (!challenge) {
        auto stream = readStream();
        auto header = stream ? stream->responseHeader() : std::nullopt;
        if (header)
            challenge = net::HTTPAuthentication::fromResponse(*header);
        if (!challenge) {
            cancelLoad();
            failWithError(WCRequestError(WCInternalErrorWhileApplyingCredentialsType,
                                         "Failed to get authentication object from response headers"));
            return;
        }
        (this->*(proxy ? &WCHTTPRequest::setProxyAuthenticationScheme : &WCHTTPRequest::setAuthenticationScheme))(
            challenge->scheme());
    }
    (this->*(proxy ? &WCHTTPRequest::setProxyAuthenticationRealm : &WCHTTPRequest::setAuthenticationRealm))(
        challenge->requiresAccountDomain() ? std::nullopt : challenge->realm());
    if (!challenge->isValid())
        challenge.reset();
    cancelLoad();
    if (challenge && challenge->requiresUsernameAndPassword() &&
        (proxy ? showProxyAuthenticationDialog() : showAuthenticationDialog()))
        return;
    failWithError(WCAuthenticationError());
}

// There is no credentials dialog in this build: nothing is shown.
bool WCHTTPRequest::showAuthenticationDialog() { return false; }
bool WCHTTPRequest::showProxyAuthenticationDialog() { return false; }

void WCHTTPRequest::cancelAuthentication() { failWithError(WCAuthenticationError()); }
