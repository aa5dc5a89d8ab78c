// Where the answer to a challenge comes from (the URL, the main request,
// the request's own fields) and how it is applied to the next attempt; and
// asking the delegate when none is known.
#include "webclient/WCHTTPRequest.h"

#include "foundation/Thread.h"

std::optional<net::HTTPCredentials> WCHTTPRequest::credentialFields(bool proxy) const
{
    auto fields = [proxy](const WCHTTPRequest& request) -> std::optional<net::HTTPCredentials> {
        auto user = proxy ? request.proxyUsername() : request.username();
        auto secret = proxy ? request.proxyPassword() : request.password();
        if (!user || !secret)
            return std::nullopt;
        return net::HTTPCredentials{*user, *secret, std::nullopt};
    };
    if (auto main = mainRequest().lock())
        if (auto found = fields(*main))
            return found;
    return fields(*this);
}

WCCredentials WCHTTPRequest::findCredentials()
{
    if (!requestAuthentication_)
        return nullptr;
    std::optional<net::HTTPCredentials> found;
    auto target = url();
    if (target && target->hasUserInfo() && target->password())
        found = net::HTTPCredentials{target->user(), *target->password(), std::nullopt};
    else
        found = credentialFields(false);
    // The stored server credentials are touched only when the request says so.
    if (!found && target && useKeychainPersistence())
        found = savedCredentialsForHost(target->host(), target->port().value_or(0), target->scheme(),
                                        authenticationRealm());
    if (!found)
        return nullptr;
    if (requestAuthentication_->requiresAccountDomain())
        found->domain = domain().value_or("");
    return std::make_shared<const net::HTTPCredentials>(std::move(*found));
}

WCCredentials WCHTTPRequest::findProxyCredentials()
{
    if (!proxyAuthentication_)
        return nullptr;
    auto found = credentialFields(true);
    if (!found && proxyHost())
        found = savedCredentialsForProxy(*proxyHost(), proxyPort(), "", proxyAuthenticationRealm());
    if (!found)
        return nullptr;
    if (proxyAuthentication_->requiresAccountDomain())
        found->domain = proxyDomain().value_or("");
    return std::make_shared<const net::HTTPCredentials>(std::move(*found));
}

bool WCHTTPRequest::applyCredentials(const WCCredentials& credentials)
{
    return applyChallengeCredentials(false, credentials);
}

bool WCHTTPRequest::applyProxyCredentials(const WCCredentials& credentials)
{
    return applyChallengeCredentials(true, credentials);
}

bool WCHTTPRequest::applyChallengeCredentials(bool proxy, const WCCredentials& credentials)
{
    if (proxy)
        setProxyAuthenticationRetryCount(proxyAuthenticationRetryCount() + 1);
    else
        setAuthenticationRetryCount(authenticationRetryCount() + 1);
    auto& challenge = proxy ? proxyAuthentication_ : requestAuthentication_;
    if (!credentials || !challenge || !request_)
        return false;
    if (!challenge->applyCredentials(*credentials, *request_))
        return false;
    if (useKeychainPersistence())
        proxy ? saveProxyCredentialsToKeychain(credentials) : saveCredentialsToKeychain(credentials);
    if (useSessionPersistence()) {
        WCSessionCredentials record;
        record.authentication = challenge;
        record.credentials = credentials;
        if (proxy) {
            record.host = proxyHost();
            record.port = proxyPort();
            record.authenticationScheme = proxyAuthenticationScheme().value_or("");
            storeProxyAuthenticationCredentialsInSessionStore(std::move(record));
        } else {
            record.url = url();
            record.authenticationScheme = authenticationScheme().value_or("");
            record.authenticationRealm = authenticationRealm();
            storeAuthenticationCredentialsInSessionStore(std::move(record));
        }
    }
    (this->*(proxy ? &WCHTTPRequest::setProxyCredentials : &WCHTTPRequest::setRequestCredentials))(credentials);
    return true;
}

bool WCHTTPRequest::askDelegateForCredentials() { return askDelegate(false); }

bool WCHTTPRequest::askDelegateForProxyCredentials() { return askDelegate(true); }

// The delegate, or the queue when there is none, answers on the main
// thread; the request waits, complete with its challenge kept, until it is
// told to retry or to give up.
bool WCHTTPRequest::askDelegate(bool proxy)
{
    auto target = delegate().lock();
    if (!target)
        target = queue().lock();
    if (!target ||
        !(proxy ? target->respondsToProxyAuthenticationNeededForRequest()
                : target->respondsToAuthenticationNeededForRequest()))
        return false;
    auto keep = self();
    fnd::RunLoop::performOnMainThread(
        [keep, target, proxy] {
            if (proxy)
                target->proxyAuthenticationNeededForRequest(*keep);
            else
                target->authenticationNeededForRequest(*keep);
        },
        fnd::Thread::isMainThread());
    return true;
}
