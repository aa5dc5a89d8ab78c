// Credentials kept across runs: the platform credential storage, one
// default credential per server or proxy protection space.
#include "webclient/WCHTTPRequest.h"

#include "foundation/Log.h"
#include "network/CredentialStorage.h"

namespace {

void reportStorageFailure(const fnd::Result<void>& result, const std::string& what)
{
    if (!result)
        fnd::log("Credentials for " + what + " could not be stored: " + result.error().localizedDescription());
}

}  // namespace

void WCHTTPRequest::saveCredentials(const net::HTTPCredentials& credentials, const std::string& host, int port,
                                    const std::string& protocol, const std::optional<std::string>& realm)
{
    auto space = net::ProtectionSpace::server(host, port, protocol, realm);
    reportStorageFailure(net::CredentialStorage::shared()->setDefaultCredential(credentials, space), space.key());
}

void WCHTTPRequest::saveCredentials(const net::HTTPCredentials& credentials, const std::string& proxy, int port,
                                    const std::optional<std::string>& realm)
{
    auto space = net::ProtectionSpace::proxy(proxy, port, realm);
    reportStorageFailure(net::CredentialStorage::shared()->setDefaultCredential(credentials, space), space.key());
}

std::optional<net::HTTPCredentials> WCHTTPRequest::savedCredentialsForHost(const std::string& host, int port,
                                                                           const std::string& protocol,
                                                                           const std::optional<std::string>& realm)
{
    return net::CredentialStorage::shared()->defaultCredential(
        net::ProtectionSpace::server(host, port, protocol, realm));
}

std::optional<net::HTTPCredentials> WCHTTPRequest::savedCredentialsForProxy(const std::string& proxy, int port,
                                                                            const std::string& /*protocol*/,
                                                                            const std::optional<std::string>& realm)
{
    return net::CredentialStorage::shared()->defaultCredential(net::ProtectionSpace::proxy(proxy, port, realm));
}

void WCHTTPRequest::removeCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                             const std::optional<std::string>& realm)
{
    auto space = net::ProtectionSpace::server(host, port, protocol, realm);
    reportStorageFailure(net::CredentialStorage::shared()->removeDefaultCredential(space), space.key());
}

void WCHTTPRequest::removeCredentialsForProxy(const std::string& proxy, int port,
                                              const std::optional<std::string>& realm)
{
    auto space = net::ProtectionSpace::proxy(proxy, port, realm);
    reportStorageFailure(net::CredentialStorage::shared()->removeDefaultCredential(space), space.key());
}

void WCHTTPRequest::saveCredentialsToKeychain(const WCCredentials& credentials)
{
    auto target = url();
    if (!credentials || !target)
        return;
    saveCredentials(*credentials, target->host(), target->port().value_or(0), target->scheme(), authenticationRealm());
}

void WCHTTPRequest::saveProxyCredentialsToKeychain(const WCCredentials& credentials)
{
    auto host = proxyHost();
    if (!credentials || !host)
        return;
    saveCredentials(*credentials, *host, proxyPort(), proxyAuthenticationRealm());
}
