// A 401 or 407: the challenge is read and judged, and the request is retried
// with credentials, waits for the delegate or the dialog to supply them, or
// ends with the reason it cannot go on.
#include "webclient/WCHTTPRequest.h"

#include "webclient/WCHTTPRequestErrors.h"
#include "webclient/WCHTTPRequestShared.h"

#include "network/NetworkErrors.h"

namespace {

bool isRefusedCredentials(const std::optional<fnd::Error>& reason)
{
    return reason && reason->domain == net::kHTTPStreamErrorDomain &&
        (reason->code == net::kHTTPErrorBadUsername || reason->code == net::kHTTPErrorBadPassword);
}

}  // namespace

// Known credentials go with the first attempt: the request's own (as
// Basic), or what the session stores hold for this server and proxy.
void WCHTTPRequest::applyAuthorizationHeader()
{
    if (!shouldPresentCredentialsBeforeChallenge())
        return;
    // Unasked, credentials go only to the origin they were given for: after
    // a redirect elsewhere they wait for that host's own challenge.
    auto first = originalURL();
    auto target = url();
    if (first && target && redirectCount() > 0 &&
        (first->scheme() != target->scheme() || first->host() != target->host() ||
         first->effectivePort() != target->effectivePort()))
        return;
    auto session = useSessionPersistence() ? findSessionAuthenticationCredentials() : std::nullopt;
    auto user = username();
    auto secret = password();
    if (user && secret && !domain() &&
        (!session || session->authenticationScheme == net::HTTPAuthentication::kSchemeBasic))
        addBasicAuthenticationHeaderWithUsername(*user, *secret);
    auto headers = requestHeaders();
    if (session && (!headers || !headers->contains("Authorization"))) {
        if (!session->authentication)
            addBasicAuthenticationHeaderWithUsername(session->credentials->username, session->credentials->password);
        else if (!request_ || !session->authentication->applyCredentials(*session->credentials, *request_))
            removeAuthenticationCredentialsFromSessionStore(session->credentials);
    }
    if (!useSessionPersistence())
        return;
    if (auto proxySession = findSessionProxyAuthenticationCredentials())
        if (!request_ || !proxySession->authentication ||
            !proxySession->authentication->applyCredentials(*proxySession->credentials, *request_))
            removeProxyAuthenticationCredentialsFromSessionStore(proxySession->credentials);
}

void WCHTTPRequest::addBasicAuthenticationHeaderWithUsername(const std::string& user, const std::string& secret)
{
    const std::string pair = user + ":" + secret;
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

void WCHTTPRequest::retryUsingSuppliedCredentials() { attemptToApplyCredentialsAndResume(); }

void WCHTTPRequest::cancelAuthentication() { failWithError(WCAuthenticationError()); }

// Prompts are one at a time across requests, so that a second request
// needing the same credentials finds what the first one applied.
void WCHTTPRequest::answerChallenge(bool proxy)
{
    std::lock_guard prompt(WCHTTPRequestShared::get().authenticationPromptLock);
    std::lock_guard lock(cancelledLock_);
    if (error() || isCancelled())
        return;
    auto& challenge = proxy ? proxyAuthentication_ : requestAuthentication_;
    auto stream = readStream();
    auto header = stream ? stream->responseHeader() : std::nullopt;
    if (!challenge) {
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
    } else if (header) {
        challenge->readResponse(*header);
    }
    (this->*(proxy ? &WCHTTPRequest::setProxyAuthenticationRealm : &WCHTTPRequest::setAuthenticationRealm))(
        challenge->requiresAccountDomain() ? std::nullopt : challenge->realm());
    const auto setCredentials = proxy ? &WCHTTPRequest::setProxyCredentials : &WCHTTPRequest::setRequestCredentials;

    if (!challenge->isValid()) {
        const bool refused = isRefusedCredentials(challenge->invalidReason());
        challenge.reset();
        if (refused) {
            // The applied credentials were turned down: forget them and ask again.
            if (proxy)
                removeProxyAuthenticationCredentialsFromSessionStore(proxyCredentials());
            else
                removeAuthenticationCredentialsFromSessionStore(requestCredentials());
            (this->*setCredentials)(nullptr);
            setLastActivityTime(std::nullopt);
            if (askForCredentials(proxy))
                return;
        }
        cancelLoad();
        failWithError(WCAuthenticationError());
        return;
    }

    cancelLoad();
    const std::string failedToApply =
        proxy ? "Failed to apply proxy credentials to request" : "Failed to apply credentials to request";
    if (auto applied = proxy ? proxyCredentials() : requestCredentials()) {
        // Answered before and challenged again with a valid challenge: a
        // Digest nonce gone stale, or the second leg of NTLM.
        const bool ntlm = challenge->scheme() == net::HTTPAuthentication::kSchemeNTLM;
        const int32_t count = proxy ? proxyAuthenticationRetryCount() : authenticationRetryCount();
        if ((ntlm && count > 1) || !applyChallengeCredentials(proxy, applied)) {
            failWithError(ntlm && count == 2
                              ? WCAuthenticationError()
                              : WCRequestError(WCInternalErrorWhileApplyingCredentialsType, failedToApply));
            return;
        }
        startRequest();
        return;
    }
    if (!challenge->requiresUsernameAndPassword()) {
        failWithError(WCAuthenticationError());
        return;
    }
    // What another request applied meanwhile (it held the prompt lock) comes first.
    if (applySessionCredentials(proxy)) {
        startRequest();
        return;
    }
    if (auto found = proxy ? findProxyCredentials() : findCredentials()) {
        if (applyChallengeCredentials(proxy, found))
            startRequest();
        else
            failWithError(WCRequestError(WCInternalErrorWhileApplyingCredentialsType, failedToApply));
        return;
    }
    if (askForCredentials(proxy))
        return;
    failWithError(WCAuthenticationError());
}

bool WCHTTPRequest::askForCredentials(bool proxy)
{
    if (proxy)
        return askDelegateForProxyCredentials() || showProxyAuthenticationDialog();
    return askDelegateForCredentials() || showAuthenticationDialog();
}

// There is no credentials dialog in this build: nothing is shown.
bool WCHTTPRequest::showAuthenticationDialog() { return false; }
bool WCHTTPRequest::showProxyAuthenticationDialog() { return false; }
