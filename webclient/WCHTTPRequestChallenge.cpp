// A 401 or 407: the challenge is read and judged, and the request is retried
// with credentials, waits for the delegate or the dialog to supply them, or
// ends with the reason it cannot go on.
#include "webclient/WCHTTPRequest.h"

#include "webclient/WCHTTPRequestErrors.h"
#include "webclient/WCHTTPRequestShared.h"

#include "foundation/Thread.h"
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

void WCHTTPRequest::retryUsingSuppliedCredentials()
{
    // Only the first answer to a prompt counts: a second one would restart
    // the attempt the first already started, and one nobody asked for would
    // end a request that was never challenged.
    performOnRequestThread([](WCHTTPRequest& request) {
        if (request.waitingForCredentials_.exchange(false))
            request.attemptToApplyCredentialsAndResume();
    });
}

void WCHTTPRequest::cancelAuthentication()
{
    performOnRequestThread([](WCHTTPRequest& request) {
        if (request.waitingForCredentials_.exchange(false))
            request.failWithError(WCAuthenticationError());
    });
}

// The answer usually comes from the main thread, but the new attempt's
// stream and timer belong on the loop a synchronous run is turning, in the
// mode it turns it in: only there are they ever served.
void WCHTTPRequest::performOnRequestThread(std::function<void(WCHTTPRequest&)> step)
{
    std::shared_ptr<fnd::RunLoop> loop;
    {
        std::lock_guard lock(cancelledLock_);
        loop = runLoop_.lock();
    }
    if (!loop || loop->isCurrent()) {
        step(*this);
        return;
    }
    loop->post([keep = self(), step = std::move(step)] { step(*keep); }, runLoopMode());
}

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

// Marked as waiting before anyone is asked: an answer given at once (on
// this thread) must find the mark to clear, not have it set after it.
bool WCHTTPRequest::askForCredentials(bool proxy)
{
    waitingForCredentials_ = true;
    const bool asked = proxy ? askDelegateForProxyCredentials() || showProxyAuthenticationDialog()
                             : askDelegateForCredentials() || showAuthenticationDialog();
    if (!asked)
        waitingForCredentials_ = false;
    return asked;
}

bool WCHTTPRequest::showAuthenticationDialog()
{
    return shouldPresentAuthenticationDialog() && presentAuthenticationDialog();
}

bool WCHTTPRequest::showProxyAuthenticationDialog()
{
    return shouldPresentProxyAuthenticationDialog() && presentAuthenticationDialog();
}

// A synchronous run on the main thread turns the main loop in its own mode
// only, where no touch is ever delivered: a dialog shown then could never be
// answered, so none is.
bool WCHTTPRequest::presentAuthenticationDialog()
{
    WCAuthenticationDialogPresenter presenter;
    {
        auto& shared = WCHTTPRequestShared::get();
        std::lock_guard guard(shared.settingsMutex);
        presenter = shared.authenticationDialogPresenter;
    }
    const bool onMainThread = fnd::Thread::isMainThread();
    if (!presenter || (onMainThread && runLoopMode() == kWCHTTPRequestRunLoopMode))
        return false;
    fnd::RunLoop::performOnMainThread([keep = self(), presenter] { presenter(keep); }, onMainThread);
    return true;
}
