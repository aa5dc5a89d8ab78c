#pragma once

#include "network/HTTPMessage.h"

#include "foundation/Date.h"
#include "foundation/URL.h"
#include "foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// One cookie. Its domain is written the platform's way: the host itself for
// a host-only cookie ("www.example.com"), the Domain attribute with a leading
// dot for one that also goes to subdomains (".example.com").
class HTTPCookie {
public:
    // Bounds on one cookie, so that no server can make the jar or its file
    // grow without end: its name and value together, and each of its domain
    // and path. A larger cookie is refused whole, never cut.
    static constexpr size_t kMaxNameAndValueBytes = 4096;
    static constexpr size_t kMaxDomainOrPathBytes = 1024;

    // The cookies of the "Set-Cookie" fields of a response to `url` (RFC 6265
    // section 5.2), in order. A cookie whose Domain the host does not
    // domain-match, whose Domain is a bare top-level label or a public suffix
    // ("co.uk", "github.io": RFC 6265 section 5.3 step 5), or that is over
    // the bounds above, is left out: a response may set cookies for itself
    // and its parent domains only, never for everyone under a suffix. A
    // Domain that is a public suffix and the host itself gives a host-only
    // cookie. `now` is when the response arrived (for Max-Age).
    static std::vector<HTTPCookie> cookiesWithResponseHeaderFields(const HTTPHeaderFields& fields, const fnd::URL& url,
                                                                   fnd::Date now = fnd::Date::now());
    // One Set-Cookie value; nothing when it is not a cookie the URL may set.
    static std::optional<HTTPCookie> parseSetCookie(std::string_view setCookie, const fnd::URL& url, fnd::Date now);

    // {"Cookie": "a=1; b=2"} for the cookies in this order; no field for none.
    static HTTPHeaderFields requestHeaderFieldsWithCookies(const std::vector<HTTPCookie>& cookies);

    // A cookie given directly. `domain` as described above; empty path "/".
    HTTPCookie(std::string name, std::string value, std::string domain, std::string path = "/",
               std::optional<fnd::Date> expiresDate = std::nullopt, bool secure = false, bool httpOnly = false);

    const std::string& name() const { return name_; }
    const std::string& value() const { return value_; }
    const std::string& domain() const { return domain_; }
    const std::string& path() const { return path_; }
    // Nothing for a cookie that lasts as long as the session.
    const std::optional<fnd::Date>& expiresDate() const { return expiresDate_; }
    bool isSessionOnly() const { return !expiresDate_; }
    bool isSecure() const { return secure_; }
    bool isHTTPOnly() const { return httpOnly_; }
    bool isHostOnly() const { return !domain_.starts_with('.'); }

    bool isWithinSizeLimits() const
    {
        return name_.size() + value_.size() <= kMaxNameAndValueBytes && domain_.size() <= kMaxDomainOrPathBytes &&
            path_.size() <= kMaxDomainOrPathBytes;
    }
    bool isExpired(fnd::Date now) const { return expiresDate_ && expiresDate_->timeIntervalSince(now) <= 0; }
    // The same cookie slot: name, domain and path (a new one replaces the old).
    bool sameIdentity(const HTTPCookie& other) const
    {
        return name_ == other.name_ && domain_ == other.domain_ && path_ == other.path_;
    }
    // Whether it goes with a request to `url`: domain match, path match, and
    // Secure only over https. Expiry is the storage's concern.
    bool matches(const fnd::URL& url) const;
    // The same for a URL already taken apart: its lower-cased host, its path
    // ("/" for none) and whether it is https (for many cookies of one URL).
    bool matches(const std::string& host, const std::string& path, bool https) const;

    // As a property-list dictionary and back; nothing from a dictionary
    // without a name, domain and path.
    fnd::Value propertyList() const;
    static std::optional<HTTPCookie> fromPropertyList(const fnd::Value& value);

    bool operator==(const HTTPCookie&) const = default;

private:
    std::string name_;
    std::string value_;
    std::string domain_;
    std::string path_;
    std::optional<fnd::Date> expiresDate_;
    bool secure_ = false;
    bool httpOnly_ = false;
};

// RFC 6265 section 5.1.3 and 5.1.4, on lower-cased hosts.
bool domainMatches(std::string_view host, std::string_view domain);
bool pathMatches(const std::string& requestPath, const std::string& cookiePath);
// The path a cookie without a Path attribute gets (RFC 6265 section 5.1.4).
std::string defaultCookiePath(const fnd::URL& url);
// The path of `url` that cookie paths are matched against ("/" for none).
std::string cookieRequestPath(const fnd::URL& url);

}  // namespace net
