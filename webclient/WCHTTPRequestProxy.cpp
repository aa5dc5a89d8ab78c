// Whether a request goes through a proxy: the caller's, a PAC script's, or
// the system's; found once per request and kept for its later attempts.
#include "webclient/WCHTTPRequest.h"

#include "webclient/WCHTTPRequestErrors.h"
#include "webclient/WCHTTPRequestShared.h"

#include "network/PACFetch.h"
#include "network/ProxySettings.h"

std::optional<std::vector<net::ProxyEntry>> WCHTTPRequest::proxiesForURL(const fnd::URL& url, const fnd::URL& pacURL)
{
    auto proxies = net::proxiesForURLFromPAC(url, pacURL);
    if (!proxies)
        return std::nullopt;
    return proxies.value();
}

bool WCHTTPRequest::findProxy(const fnd::URL& target)
{
    if (proxyHost() || proxyPort() != 0)
        return true;
    std::optional<std::vector<net::ProxyEntry>> proxies;
    if (auto pac = PACurl()) {
        proxies = proxiesForURL(target, *pac);
    } else {
        std::shared_ptr<net::ProxySettings> settings;
        {
            auto& shared = WCHTTPRequestShared::get();
            std::lock_guard guard(shared.settingsMutex);
            settings = shared.proxySettings;
        }
        if (!settings)
            settings = net::ProxySettings::system();
        proxies = settings->proxiesForURL(target);
        if (!proxies->empty() && proxies->front().pacURL) {
            auto script = fnd::URL::parse(*proxies->front().pacURL);
            proxies = script ? proxiesForURL(target, *script) : std::nullopt;
        }
    }
    if (!proxies) {
        setReadStream(nullptr);
        failWithError(WCRequestError(WCInternalErrorWhileBuildingRequestType,
                                     "Unable to obtain information on proxy servers needed for request"));
        return false;
    }
    if (!proxies->empty() && !proxies->front().host.empty()) {
        const net::ProxyEntry& first = proxies->front();
        setProxyHost(first.host);
        setProxyPort(first.port);
        setProxyType(first.type);
    }
    return true;
}

void WCHTTPRequest::applyProxy(WCReadStream& stream, const fnd::URL& target)
{
    auto host = proxyHost();
    if (!host || proxyPort() == 0) {
        stream.setProxy(net::ProxyEntry::direct());
        return;
    }
    net::ProxyType type = proxyType().value_or(net::ProxyType::HTTP);
    if (type == net::ProxyType::None)
        type = net::ProxyType::HTTP;
    if (type != net::ProxyType::SOCKS)
        type = target.scheme() == "https" ? net::ProxyType::HTTPS : net::ProxyType::HTTP;
    stream.setProxy(net::ProxyEntry{type, *host, proxyPort(), std::nullopt});
}
