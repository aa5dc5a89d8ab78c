// Whether a request goes through a proxy: the caller's, a PAC script's, or
// the system's; found once per request and kept for its later attempts. A
// PAC script is fetched and run on a worker, and one that cannot be loaded
// or run means direct (logged once per script), as for URLConnection.
#include "webclient/WCHTTPRequest.h"

#include "webclient/WCHTTPRequestShared.h"

#include "network/PACFetch.h"
#include "network/ProxyEntry.h"
#include "network/ProxySettings.h"

std::optional<std::vector<net::ProxyEntry>> WCHTTPRequest::proxiesForURL(const fnd::URL& url, const fnd::URL& pacURL)
{
    auto proxies = net::proxiesForURLFromPAC(url, pacURL);
    if (!proxies)
        return std::nullopt;
    return proxies.value();
}

std::optional<fnd::URL> WCHTTPRequest::findProxy(const fnd::URL& target)
{
    if (proxyHost() || proxyPort() != 0)
        return std::nullopt;
    if (auto pac = PACurl())
        return pac;
    std::shared_ptr<net::ProxySettings> settings;
    {
        auto& shared = WCHTTPRequestShared::get();
        std::lock_guard guard(shared.settingsMutex);
        settings = shared.proxySettings;
    }
    if (!settings)
        settings = net::ProxySettings::system();
    auto proxies = settings->proxiesForURL(target);
    if (!proxies.empty() && proxies.front().pacURL) {
        // A script whose address cannot be read is one that cannot be loaded: direct.
        return fnd::URL::parse(*proxies.front().pacURL);
    }
    useProxyFrom(proxies);
    return std::nullopt;
}

void WCHTTPRequest::lookUpProxy(const fnd::URL& target, const fnd::URL& script)
{
    std::weak_ptr<WCHTTPRequest> weak = self();
    std::lock_guard lock(cancelledLock_);
    pacLookup_ = net::PACLookup::start(target, script, nullptr, requestLoop(), runLoopMode(),
                                       [weak, target](std::vector<net::ProxyEntry> proxies) {
                                           if (auto request = weak.lock())
                                               request->proxyLookedUp(target, proxies);
                                       });
}

void WCHTTPRequest::proxyLookedUp(const fnd::URL& target, const std::vector<net::ProxyEntry>& proxies)
{
    auto keep = self();
    std::lock_guard lock(cancelledLock_);
    pacLookup_.reset();
    if (isCancelled() || complete())
        return;
    useProxyFrom(proxies);
    openAttempt(target);
}

void WCHTTPRequest::useProxyFrom(const std::vector<net::ProxyEntry>& proxies)
{
    if (!proxies.empty() && !proxies.front().host.empty()) {
        const net::ProxyEntry& first = proxies.front();
        setProxyHost(first.host);
        setProxyPort(first.port);
        setProxyType(first.type);
    }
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
