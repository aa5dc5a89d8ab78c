#include "network/HTTPCookie.h"

#include "network/CookieDate.h"
#include "network/IPAddress.h"
#include "network/PublicSuffix.h"

#include "foundation/StringUtils.h"

#include <charconv>
#include <limits>

namespace net {

namespace {

std::string lowerHost(const fnd::URL& url) { return fnd::lowercaseString(url.host()); }

// Max-Age: digits with an optional leading "-"; nothing for anything else
// (the attribute is then ignored).
std::optional<long long> maxAgeSeconds(std::string_view text)
{
    if (text.empty() || !(text[0] == '-' || (text[0] >= '0' && text[0] <= '9')))
        return std::nullopt;
    long long seconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (end != text.data() + text.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return text[0] == '-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    return error == std::errc() ? std::optional(seconds) : std::nullopt;
}

// The latest expiry a cookie keeps (the year 9999), so that a huge Max-Age
// stays a finite date.
constexpr double kLatestExpiry = 253402300799.0;

}  // namespace

bool domainMatches(std::string_view host, std::string_view domain)
{
    if (host == domain)
        return true;
    if (domain.empty() || host.size() <= domain.size() || !host.ends_with(domain))
        return false;
    return host[host.size() - domain.size() - 1] == '.' && !IPAddress::parse(std::string(host));
}

bool pathMatches(const std::string& path, const std::string& cookiePath)
{
    if (path == cookiePath)
        return true;
    if (!path.starts_with(cookiePath))
        return false;
    return cookiePath.ends_with('/') || path[cookiePath.size()] == '/';
}

std::string cookieRequestPath(const fnd::URL& url) { return url.path().empty() ? "/" : url.path(); }

std::string defaultCookiePath(const fnd::URL& url)
{
    const std::string& path = url.path();
    if (path.empty() || path[0] != '/')
        return "/";
    size_t lastSlash = path.rfind('/');
    return lastSlash == 0 ? "/" : path.substr(0, lastSlash);
}

HTTPCookie::HTTPCookie(std::string name, std::string value, std::string domain, std::string path,
                       std::optional<fnd::Date> expiresDate, bool secure, bool httpOnly)
    : name_(std::move(name)), value_(std::move(value)), domain_(fnd::lowercaseString(domain)),
      path_(path.empty() ? "/" : std::move(path)), expiresDate_(expiresDate), secure_(secure), httpOnly_(httpOnly)
{
}

std::optional<HTTPCookie> HTTPCookie::parseSetCookie(std::string_view setCookie, const fnd::URL& url, fnd::Date now)
{
    std::string host = lowerHost(url);
    if (host.empty())
        return std::nullopt;
    size_t semicolon = setCookie.find(';');
    std::string_view pair = setCookie.substr(0, semicolon);
    size_t equals = pair.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    std::string name(fnd::trimSpacesAndTabs(pair.substr(0, equals)));
    std::string value(fnd::trimSpacesAndTabs(pair.substr(equals + 1)));
    if (name.empty())
        return std::nullopt;

    std::optional<fnd::Date> expires;
    std::optional<long long> maxAge;
    std::string domainAttribute;
    std::optional<std::string> pathAttribute;
    bool secure = false, httpOnly = false;
    std::string_view attributes =
        semicolon == std::string_view::npos ? std::string_view() : setCookie.substr(semicolon);
    while (!attributes.empty()) {
        attributes.remove_prefix(1);  // the ";"
        size_t next = attributes.find(';');
        std::string_view attribute = attributes.substr(0, next);
        attributes = next == std::string_view::npos ? std::string_view() : attributes.substr(next);
        size_t attributeEquals = attribute.find('=');
        std::string key = fnd::lowercaseString(fnd::trimSpacesAndTabs(attribute.substr(0, attributeEquals)));
        std::string_view attributeValue = attributeEquals == std::string_view::npos
            ? std::string_view()
            : fnd::trimSpacesAndTabs(attribute.substr(attributeEquals + 1));
        if (key == "expires") {
            if (auto date = parseCookieDate(attributeValue))
                expires = date;
        } else if (key == "max-age") {
            if (auto seconds = maxAgeSeconds(attributeValue))
                maxAge = seconds;
        } else if (key == "domain") {
            std::string_view domain = attributeValue;
            if (domain.starts_with('.'))
                domain.remove_prefix(1);
            if (!domain.empty())
                domainAttribute = fnd::lowercaseString(domain);
        } else if (key == "path") {
            pathAttribute = attributeValue.starts_with('/') ? std::optional<std::string>(attributeValue) : std::nullopt;
        } else if (key == "secure") {
            secure = true;
        } else if (key == "httponly") {
            httpOnly = true;
        }
    }

    // Max-Age wins over Expires; zero or less means "already expired".
    std::optional<fnd::Date> expiresDate = expires;
    if (maxAge)
        expiresDate = *maxAge <= 0 ? now.addingTimeInterval(-1)
                                   : fnd::Date::fromTimeIntervalSince1970(std::min(
                                         now.timeIntervalSince1970() + static_cast<double>(*maxAge), kLatestExpiry));

    // A Domain the host is not within, a bare top-level label ("com") or a
    // public suffix ("co.uk") would let one site set cookies for others. A
    // single label or a public suffix that is the host itself ("localhost")
    // stays a host-only cookie.
    std::string domain = host;
    if (!domainAttribute.empty()) {
        bool forEveryone = domainAttribute.find('.') == std::string::npos || isPublicSuffix(domainAttribute);
        if (forEveryone && domainAttribute != host)
            return std::nullopt;
        if (!forEveryone) {
            if (!domainMatches(host, domainAttribute))
                return std::nullopt;
            domain = "." + domainAttribute;
        }
    }
    HTTPCookie cookie(std::move(name), std::move(value), std::move(domain),
                      pathAttribute.value_or(defaultCookiePath(url)), expiresDate, secure, httpOnly);
    if (!cookie.isWithinSizeLimits())
        return std::nullopt;
    return cookie;
}

std::vector<HTTPCookie> HTTPCookie::cookiesWithResponseHeaderFields(const HTTPHeaderFields& fields, const fnd::URL& url,
                                                                    fnd::Date now)
{
    std::vector<HTTPCookie> cookies;
    for (const auto& value : fields.values("Set-Cookie"))
        if (auto cookie = parseSetCookie(value, url, now))
            cookies.push_back(std::move(*cookie));
    return cookies;
}

HTTPHeaderFields HTTPCookie::requestHeaderFieldsWithCookies(const std::vector<HTTPCookie>& cookies)
{
    HTTPHeaderFields fields;
    std::string header;
    for (const auto& cookie : cookies) {
        if (!header.empty())
            header += "; ";
        header += cookie.name() + "=" + cookie.value();
    }
    if (!cookies.empty())
        fields.set("Cookie", std::move(header));
    return fields;
}

bool HTTPCookie::matches(const fnd::URL& url) const
{
    return matches(lowerHost(url), cookieRequestPath(url), url.scheme() == "https");
}

bool HTTPCookie::matches(const std::string& host, const std::string& path, bool https) const
{
    bool domainOK = isHostOnly() ? host == domain_ : domainMatches(host, std::string_view(domain_).substr(1));
    return domainOK && pathMatches(path, path_) && (!secure_ || https);
}

fnd::Value HTTPCookie::propertyList() const
{
    auto value = fnd::Value::dictionary({{"Name", name_},
                                         {"Value", value_},
                                         {"Domain", domain_},
                                         {"Path", path_},
                                         {"Secure", secure_},
                                         {"HttpOnly", httpOnly_}});
    if (expiresDate_)
        value.set("Expires", fnd::Value(*expiresDate_));
    return value;
}

std::optional<HTTPCookie> HTTPCookie::fromPropertyList(const fnd::Value& value)
{
    if (!value.isDictionary())
        return std::nullopt;
    auto text = [&](const char* key) -> const std::string* {
        const auto* found = value.find(key);
        return found && found->isString() ? &found->string() : nullptr;
    };
    const auto *name = text("Name"), *cookieValue = text("Value"), *domain = text("Domain"), *path = text("Path");
    if (!name || name->empty() || !cookieValue || !domain || domain->empty() || !path)
        return std::nullopt;
    std::optional<fnd::Date> expires;
    if (const auto* date = value.find("Expires"); date && date->isDate())
        expires = date->date();
    auto flag = [&](const char* key) {
        const auto* found = value.find(key);
        return found && found->isBool() && found->boolValue();
    };
    return HTTPCookie(*name, *cookieValue, *domain, *path, expires, flag("Secure"), flag("HttpOnly"));
}

}  // namespace net
