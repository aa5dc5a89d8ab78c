#pragma once

#include "network/HTTPCookie.h"

#include "foundation/URL.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace net {

// The process's cookie jar. Cookies are filed by domain, so finding those of
// a URL costs what the URL's own host and parent domains hold, whatever else
// the jar keeps. A cookie replaces the one with the same name, domain and
// path (keeping the old one's place in the order); an expired one deletes it.
//
// Cookies with an expiry date last across launches in one file in the
// Library folder ("Cookies/Cookies.plist", mode 0600: it holds sign-in
// tokens), rewritten atomically on each change that touches one; session
// cookies live in memory only. A damaged file is moved aside as ".corrupt",
// logged, and the jar starts empty.
//
// Every change posts kCookiesChangedNotification once, after the change,
// with the storage as object. Safe from any thread.
class HTTPCookieStorage {
public:
    static constexpr std::string_view kCookiesChangedNotification = "NSHTTPCookieManagerCookiesChangedNotification";

    static HTTPCookieStorage& sharedHTTPCookieStorage();
    // Forgets everything in memory and reads the file again on next use, as
    // a new launch would.
    static void resetSharedForTesting();
    static std::string cookieFilePath();

    // Stores the cookies a response to `url` set; one whose domain the URL's
    // host is not within is refused.
    void setCookies(const std::vector<HTTPCookie>& cookies, const fnd::URL& url);
    void setCookie(const HTTPCookie& cookie);
    // The cookies that go with a request to `url`: domain and path match,
    // Secure only over https, unexpired; longer paths first, then older.
    std::vector<HTTPCookie> cookiesForURL(const fnd::URL& url) const;
    void deleteCookie(const HTTPCookie& cookie);
    // Every unexpired cookie, oldest first.
    std::vector<HTTPCookie> cookies() const;

private:
    struct Entry {
        HTTPCookie cookie;
        uint64_t order;  // creation order: older first
    };

    HTTPCookieStorage();
    void store(const std::vector<HTTPCookie>& cookies);
    void loadLocked();
    // What a store or a delete did: nothing, or a change that the file
    // must follow too (a cookie with an expiry date came or went).
    enum class Change { None, InMemory, Persistent };
    // Stores, or for an expired cookie deletes.
    Change storeLocked(const HTTPCookie& cookie);
    Change removeLocked(const HTTPCookie& cookie);
    void saveLocked() const;
    void postChanged() const;

    mutable std::mutex mutex_;
    uint64_t nextOrder_ = 0;
    // By domain without its leading dot.
    std::unordered_map<std::string, std::vector<Entry>> byDomain_;
};

}  // namespace net
