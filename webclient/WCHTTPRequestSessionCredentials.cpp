// The session credential stores: what worked for a server or a proxy is
// offered again, unasked, to later requests of the same process.
#include "webclient/WCHTTPRequest.h"

#include "webclient/WCHTTPRequestShared.h"

namespace {

void storeRecord(std::vector<WCSessionCredentials>& store, WCSessionCredentials record)
{
    std::erase_if(store, [&](const WCSessionCredentials& old) { return old.credentials == record.credentials; });
    store.push_back(std::move(record));
}

void removeRecord(std::vector<WCSessionCredentials>& store, const WCCredentials& credentials)
{
    auto found = std::find_if(store.begin(), store.end(),
                              [&](const WCSessionCredentials& record) { return record.credentials == credentials; });
    if (found != store.end())
        store.erase(found);
}

}  // namespace

std::vector<WCSessionCredentials> WCHTTPRequest::sessionCredentialsStore()
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard lock(shared.credentialStoreLock);
    return shared.sessionCredentials;
}

std::vector<WCSessionCredentials> WCHTTPRequest::sessionProxyCredentialsStore()
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard lock(shared.credentialStoreLock);
    return shared.sessionProxyCredentials;
}

void WCHTTPRequest::storeAuthenticationCredentialsInSessionStore(WCSessionCredentials record)
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard lock(shared.credentialStoreLock);
    storeRecord(shared.sessionCredentials, std::move(record));
}

void WCHTTPRequest::storeProxyAuthenticationCredentialsInSessionStore(WCSessionCredentials record)
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard lock(shared.credentialStoreLock);
    storeRecord(shared.sessionProxyCredentials, std::move(record));
}

void WCHTTPRequest::removeAuthenticationCredentialsFromSessionStore(const WCCredentials& credentials)
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard lock(shared.credentialStoreLock);
    removeRecord(shared.sessionCredentials, credentials);
}

void WCHTTPRequest::removeProxyAuthenticationCredentialsFromSessionStore(const WCCredentials& credentials)
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard lock(shared.credentialStoreLock);
    removeRecord(shared.sessionProxyCredentials, credentials);
}

void WCHTTPRequest::clearSessionCredentials()
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard lock(shared.credentialStoreLock);
    shared.sessionCredentials.clear();
}

// The record for this very URL first, then one for its scheme, host and
// port; once a challenge has named a realm, a record of another realm is
// no answer.
std::optional<WCSessionCredentials> WCHTTPRequest::findSessionAuthenticationCredentials()
{
    auto target = url();
    if (!target)
        return std::nullopt;
    const bool anyRealm = responseStatusCode() == 0;
    const auto realm = authenticationRealm();
    auto realmFits = [&](const WCSessionCredentials& record) {
        return anyRealm || !record.authenticationRealm || record.authenticationRealm == realm;
    };
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard lock(shared.credentialStoreLock);
    for (const auto& record : shared.sessionCredentials)
        if (record.url && record.url->absoluteString() == target->absoluteString() && realmFits(record))
            return record;
    for (const auto& record : shared.sessionCredentials)
        if (record.url && record.url->host() == target->host() && record.url->port() == target->port() &&
            record.url->scheme() == target->scheme() && realmFits(record))
            return record;
    return std::nullopt;
}

std::optional<WCSessionCredentials> WCHTTPRequest::findSessionProxyAuthenticationCredentials()
{
    auto host = proxyHost();
    if (!host)
        return std::nullopt;
    const int32_t port = proxyPort();
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard lock(shared.credentialStoreLock);
    for (const auto& record : shared.sessionProxyCredentials)
        if (record.host == host && record.port == port)
            return record;
    return std::nullopt;
}

void WCHTTPRequest::storePresetCredentialsIfAccepted(int status)
{
    if (status == 401 || status == 407 || !useSessionPersistence() || requestCredentials() || !request_)
        return;
    auto user = username();
    auto secret = password();
    auto target = url();
    if (!user || !secret || domain() || !target || !request_->headerField("Authorization"))
        return;
    auto known = findSessionAuthenticationCredentials();
    if (known && known->credentials->username == *user && known->credentials->password == *secret)
        return;
    WCSessionCredentials record;
    record.credentials =
        std::make_shared<const net::HTTPCredentials>(net::HTTPCredentials{*user, *secret, std::nullopt});
    record.url = target;
    record.authenticationScheme = net::HTTPAuthentication::kSchemeBasic;
    storeAuthenticationCredentialsInSessionStore(std::move(record));
}

bool WCHTTPRequest::applySessionCredentials(bool proxy)
{
    if (!useSessionPersistence())
        return false;
    auto record = proxy ? findSessionProxyAuthenticationCredentials() : findSessionAuthenticationCredentials();
    return record && applyChallengeCredentials(proxy, record->credentials);
}
