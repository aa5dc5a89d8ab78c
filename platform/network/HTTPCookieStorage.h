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

// The process's cookie jar. Cookies are filed by site (a host's registrable
// domain, see siteOfHost), so finding those of a URL costs what the URL's own
// site holds, whatever else the jar keeps. A cookie replaces the one with the
// same name, domain and path (keeping the old one's place in the order); an
// expired one deletes it.
//
// The jar is bounded, so that no server can make it or its file grow without
// end: at most kMaxCookiesPerSite cookies per site (per registrable domain,
// not per host, so that spreading cookies over subdomains gains nothing) and
// kMaxCookies in all. Past either, expired cookies go first, then the least
// recently used (set or sent with a request). A cookie over HTTPCookie's size
// bounds, or whose Domain is a public suffix, is refused.
//
// Cookies with an expiry date last across launches in one file in the
// Library folder ("Cookies/Cookies.plist", mode 0600: it holds sign-in
// tokens), rewritten atomically on each change that touches one; session
// cookies live in memory only. Each entry also records its place in the use
// order ("LastUsed"), which reaches the file with the next change. A
// damaged file, or one larger than the jar can ever write, is moved aside as
// ".corrupt", logged, and the jar starts empty. A cookie the file cannot hold
// (text that is not UTF-8 or has control characters) stays in memory only.
//
// Every change posts kCookiesChangedNotification once, after the change,
// with the storage as object. Safe from any thread.
class HTTPCookieStorage {
public:
    static constexpr std::string_view kCookiesChangedNotification = "NSHTTPCookieManagerCookiesChangedNotification";
    static constexpr size_t kMaxCookiesPerSite = 50;
    static constexpr size_t kMaxCookies = 3000;
    // The most a file of kMaxCookies cookies at their size bounds can take,
    // every byte of their text escaped (at most 5 bytes, as "&amp;"), plus
    // the entry's keys and tags; a larger file was not written by this jar.
    static constexpr size_t kMaxFileBytes =
        kMaxCookies * (5 * (HTTPCookie::kMaxNameAndValueBytes + 2 * HTTPCookie::kMaxDomainOrPathBytes) + 1024);

    static HTTPCookieStorage& sharedHTTPCookieStorage();
    // Forgets everything in memory and reads the file again on next use, as
    // a new launch would.
    static void resetSharedForTesting();
    static std::string cookieFilePath();

    // Stores the cookies a response to `url` set; one whose domain the URL's
    // host is not within is refused. A store over the bounds evicts (see above).
    void setCookies(const std::vector<HTTPCookie>& cookies, const fnd::URL& url);
    void setCookie(const HTTPCookie& cookie);
    // The cookies that go with a request to `url`: domain and path match,
    // Secure only over https, unexpired; longer paths first, then older.
    // They count as used, for eviction.
    std::vector<HTTPCookie> cookiesForURL(const fnd::URL& url);
    void deleteCookie(const HTTPCookie& cookie);
    // Every unexpired cookie, oldest first.
    std::vector<HTTPCookie> cookies() const;

private:
    struct Entry {
        HTTPCookie cookie;
        uint64_t created;   // creation order: older first
        uint64_t lastUsed;  // use order, unique: the lowest is evicted first
    };
    using Site = std::vector<Entry>;

    HTTPCookieStorage();
    void store(const std::vector<HTTPCookie>& cookies);
    void loadLocked();
    // What a store or a delete did: nothing, or a change that the file
    // must follow too (a cookie with an expiry date came or went).
    enum class Change { None, InMemory, Persistent };
    static Change changeOfRemoving(const HTTPCookie& cookie);
    // Stores, or for an expired cookie deletes; a new cookie gets `created`.
    // Bounds are not enforced here (see trimLocked).
    Change storeLocked(const HTTPCookie& cookie, uint64_t created);
    Change removeLocked(const HTTPCookie& cookie);
    // Evicts from the named sites, then from the whole jar, until each is
    // within its bound: expired cookies first, then the least recently used.
    Change trimLocked(const std::vector<std::string>& sites);
    Change removeExpiredLocked(Site& site, fnd::Date now);
    void saveLocked() const;
    void postChanged() const;

    mutable std::mutex mutex_;
    uint64_t nextCreated_ = 0;
    uint64_t nextUse_ = 0;
    size_t count_ = 0;
    std::unordered_map<std::string, Site> bySite_;
};

}  // namespace net
