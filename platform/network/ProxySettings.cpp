#include "network/ProxySettings.h"

#include "foundation/Settings.h"
#include "network/HTTPMessage.h"

#include <cstdlib>

namespace net {

namespace {

// Debian's tools (curl, wget) take 1080 when a proxy variable gives no port.
constexpr int kDefaultProxyPort = 1080;

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// no_proxy: comma-separated names; "*" matches all, a name matches itself
// and its subdomains (a leading dot is optional), an address matches itself.
bool bypasses(const std::string& noProxy, const std::string& host)
{
    std::string_view list = noProxy;
    while (!list.empty()) {
        auto comma = list.find(',');
        std::string_view entry = trimmed(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        if (entry == "*")
            return true;
        if (auto colon = entry.rfind(':'); colon != std::string_view::npos && entry.find(':') == colon) {
            entry = entry.substr(0, colon);  // a port in the entry does not narrow it
        }
        if (!entry.empty() && entry.front() == '.')
            entry.remove_prefix(1);
        if (entry.empty())
            continue;
        if (equalsIgnoringASCIICase(host, entry))
            return true;
        if (host.size() > entry.size() && host[host.size() - entry.size() - 1] == '.' &&
            equalsIgnoringASCIICase(std::string_view(host).substr(host.size() - entry.size()), entry)) {
            return true;
        }
    }
    return false;
}

class EnvironmentProxySettings final : public ProxySettings {
public:
    EnvironmentProxySettings(std::map<std::string, std::string> environment, std::string pacURL)
        : environment_(std::move(environment)), pacURL_(std::move(pacURL))
    {
    }

    std::vector<ProxyEntry> proxiesForURL(const fnd::URL& url) const override
    {
        if (!pacURL_.empty()) {
            ProxyEntry pac;
            pac.pacURL = pacURL_;
            return {pac};
        }
        if (bypasses(variable("no_proxy"), url.host()))
            return {ProxyEntry::direct()};
        std::string value = variable(url.scheme() == "https" ? "https_proxy" : "http_proxy");
        if (value.empty())
            return {ProxyEntry::direct()};
        ProxyEntry entry = proxyEntryFromVariable(value);
        if (entry.type == ProxyType::HTTP && url.scheme() == "https")
            entry.type = ProxyType::HTTPS;
        return {entry};
    }

private:
    std::string variable(const std::string& lowerName) const
    {
        auto lower = environment_.find(lowerName);
        if (lower != environment_.end() && !lower->second.empty())
            return lower->second;
        std::string upperName;
        for (char c : lowerName)
            upperName += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        auto upper = environment_.find(upperName);
        return upper == environment_.end() ? std::string{} : upper->second;
    }

    std::map<std::string, std::string> environment_;
    std::string pacURL_;
};

}  // namespace

ProxyEntry proxyEntryFromVariable(const std::string& value)
{
    std::string text = value.find("://") == std::string::npos ? "http://" + value : value;
    auto url = fnd::URL::parse(text);
    if (!url || url->host().empty())
        return ProxyEntry::direct();
    ProxyEntry entry;
    if (url->scheme() == "http") {
        entry.type = ProxyType::HTTP;
    } else if (url->scheme() == "socks5" || url->scheme() == "socks5h" || url->scheme() == "socks") {
        entry.type = ProxyType::SOCKS;
    } else {
        return ProxyEntry::direct();
    }
    entry.host = url->host();
    entry.port = url->port().value_or(kDefaultProxyPort);
    return entry;
}

std::shared_ptr<ProxySettings> ProxySettings::system()
{
    std::map<std::string, std::string> environment;
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"}) {
        if (const char* value = std::getenv(name))
            environment[name] = value;
    }
    return fromEnvironment(std::move(environment), fnd::Settings::shared().string("network_pac_url"));
}

std::shared_ptr<ProxySettings> ProxySettings::fromEnvironment(std::map<std::string, std::string> environment,
                                                              std::string pacURL)
{
    return std::make_shared<EnvironmentProxySettings>(std::move(environment), std::move(pacURL));
}

}  // namespace net
