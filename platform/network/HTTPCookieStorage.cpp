#include "network/HTTPCookieStorage.h"

#include "network/PublicSuffix.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/StringUtils.h"

#include <algorithm>

namespace net {

namespace {

std::string domainKey(const HTTPCookie& cookie)
{
    const std::string& domain = cookie.domain();
    return domain.starts_with('.') ? domain.substr(1) : domain;
}

std::string siteOf(const HTTPCookie& cookie) { return siteOfHost(domainKey(cookie)); }

// Whether the jar takes a cookie at all, whoever hands it in: within the size
// bounds, and not a Domain cookie for everyone under a public suffix.
bool isAcceptable(const HTTPCookie& cookie)
{
    return cookie.isWithinSizeLimits() && (cookie.isHostOnly() || !isPublicSuffix(domainKey(cookie)));
}

}  // namespace

HTTPCookieStorage& HTTPCookieStorage::sharedHTTPCookieStorage()
{
    // Never destroyed: a connection on a worker may still store or send
    // cookies while the process exits.
    static auto* const storage = new HTTPCookieStorage;
    return *storage;
}

void HTTPCookieStorage::resetSharedForTesting()
{
    auto& storage = sharedHTTPCookieStorage();
    std::lock_guard lock(storage.mutex_);
    storage.loadLocked();
}

std::string HTTPCookieStorage::cookieFilePath()
{
    return fnd::Paths::appendingPathComponent(fnd::Paths::libraryDirectory(), "Cookies/Cookies.plist");
}

HTTPCookieStorage::HTTPCookieStorage()
{
    std::lock_guard lock(mutex_);
    loadLocked();
}

void HTTPCookieStorage::loadLocked()
{
    bySite_.clear();
    count_ = 0;
    nextCreated_ = 0;
    nextUse_ = 0;
    std::string path = cookieFilePath();
    if (!fnd::FileManager::fileExists(path))
        return;
    auto moveAside = [&](const std::string& reason) {
        std::string aside = path + ".corrupt";
        fnd::FileManager::removeItem(aside);
        auto moved = fnd::FileManager::moveItem(path, aside);
        fnd::log("Cookies in " + path + " are damaged (" + reason + "); starting empty" +
                 (moved ? ", the old file is kept as " + aside : std::string()));
    };
    auto attributes = fnd::FileManager::attributesOfItem(path);
    if (attributes && attributes->size > kMaxFileBytes)
        return moveAside("it holds " + std::to_string(attributes->size) + " bytes, more than the " +
                         std::to_string(kMaxFileBytes) + " the cookies can take");
    auto list = fnd::PropertyList::propertyListWithContentsOfFile(path);
    if (!list || !list->isArray())
        return moveAside(list ? "its root is not an array" : list.error().localizedDescription());

    // The file is in creation order; the use order comes from each entry's
    // "LastUsed" (none in a file of an older version: then creation order).
    struct Loaded {
        HTTPCookie cookie;
        uint64_t created;
        int64_t lastUsed;
    };
    std::vector<Loaded> loaded;
    size_t skipped = 0;
    fnd::Date now = fnd::Date::now();
    for (const auto& item : list->arrayValue()) {
        auto cookie = HTTPCookie::fromPropertyList(item);
        if (!cookie || cookie->isSessionOnly() || !isAcceptable(*cookie)) {
            ++skipped;
            continue;
        }
        const auto* lastUsed = item.find("LastUsed");
        if (!cookie->isExpired(now))
            loaded.push_back(
                {std::move(*cookie), loaded.size(), lastUsed && lastUsed->isInteger() ? lastUsed->integerValue() : -1});
    }
    std::stable_sort(loaded.begin(), loaded.end(),
                     [](const Loaded& a, const Loaded& b) { return a.lastUsed < b.lastUsed; });
    std::vector<std::string> sites;
    for (const auto& entry : loaded) {
        storeLocked(entry.cookie, entry.created);
        sites.push_back(siteOf(entry.cookie));
    }
    nextCreated_ = loaded.size();
    if (skipped)
        fnd::log("Cookies in " + path + ": " + std::to_string(skipped) + " damaged or refused entries left out");
    // A file of a version without bounds may hold more than the jar keeps.
    if (trimLocked(sites) == Change::Persistent)
        saveLocked();
}

void HTTPCookieStorage::saveLocked() const
{
    std::vector<const Entry*> persistent;
    for (const auto& [site, entries] : bySite_)
        for (const auto& entry : entries)
            if (!entry.cookie.isSessionOnly())
                persistent.push_back(&entry);
    std::sort(persistent.begin(), persistent.end(), [](auto* a, auto* b) { return a->created < b->created; });
    auto list = fnd::Value::array();
    for (const auto* entry : persistent) {
        auto item = entry->cookie.propertyList();
        item.set("LastUsed", fnd::Value(entry->lastUsed));
        list.append(std::move(item));
    }
    std::string path = cookieFilePath();
    auto data = fnd::PropertyList::dataWithPropertyList(list);
    if (!data) {
        // One cookie whose text the file format cannot carry (not UTF-8, a
        // control character) must not keep all the others from being saved.
        auto writable = fnd::Value::array();
        for (const auto& item : list.arrayValue())
            if (fnd::PropertyList::dataWithPropertyList(item))
                writable.append(item);
        fnd::log("Cookies: " + std::to_string(list.arrayValue().size() - writable.arrayValue().size()) +
                 " cookies hold text that " + path + " cannot carry; they last this launch only");
        data = fnd::PropertyList::dataWithPropertyList(writable);
    }
    auto folder = fnd::FileManager::createDirectory(fnd::Paths::deletingLastPathComponent(path));
    auto written = data && folder ? fnd::FileManager::writeFileAtomically(path, *data, 0600)
                                  : fnd::Result<void>(data ? folder.error() : data.error());
    if (!written)
        fnd::log("Cookies could not be saved to " + path + ": " + written.error().localizedDescription());
}

HTTPCookieStorage::Change HTTPCookieStorage::changeOfRemoving(const HTTPCookie& cookie)
{
    return cookie.isSessionOnly() ? Change::InMemory : Change::Persistent;
}

HTTPCookieStorage::Change HTTPCookieStorage::removeLocked(const HTTPCookie& cookie)
{
    auto found = bySite_.find(siteOf(cookie));
    if (found == bySite_.end())
        return Change::None;
    auto& entries = found->second;
    auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.cookie.sameIdentity(cookie); });
    if (entry == entries.end())
        return Change::None;
    Change change = changeOfRemoving(entry->cookie);
    entries.erase(entry);
    --count_;
    if (entries.empty())
        bySite_.erase(found);
    return change;
}

HTTPCookieStorage::Change HTTPCookieStorage::storeLocked(const HTTPCookie& cookie, uint64_t created)
{
    if (cookie.isExpired(fnd::Date::now()))
        return removeLocked(cookie);
    auto& entries = bySite_[siteOf(cookie)];
    auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.cookie.sameIdentity(cookie); });
    if (entry == entries.end()) {
        entries.push_back({cookie, created, nextUse_++});
        ++count_;
        return cookie.isSessionOnly() ? Change::InMemory : Change::Persistent;
    }
    bool persistent = !entry->cookie.isSessionOnly() || !cookie.isSessionOnly();
    entry->cookie = cookie;  // the old one's creation order stays
    entry->lastUsed = nextUse_++;
    return persistent ? Change::Persistent : Change::InMemory;
}

HTTPCookieStorage::Change HTTPCookieStorage::removeExpiredLocked(Site& site, fnd::Date now)
{
    Change change = Change::None;
    std::erase_if(site, [&](const Entry& entry) {
        if (!entry.cookie.isExpired(now))
            return false;
        change = std::max(change, changeOfRemoving(entry.cookie));
        --count_;
        return true;
    });
    return change;
}

HTTPCookieStorage::Change HTTPCookieStorage::trimLocked(const std::vector<std::string>& sites)
{
    Change change = Change::None;
    fnd::Date now = fnd::Date::now();
    auto evictLeastRecentlyUsed = [&](Site& site, size_t keep) {
        if (site.size() <= keep)
            return;
        auto cut = site.end() - static_cast<ptrdiff_t>(keep);
        std::nth_element(site.begin(), cut, site.end(),
                         [](const Entry& a, const Entry& b) { return a.lastUsed < b.lastUsed; });
        for (auto entry = site.begin(); entry != cut; ++entry)
            change = std::max(change, changeOfRemoving(entry->cookie));
        count_ -= static_cast<size_t>(cut - site.begin());
        site.erase(site.begin(), cut);
    };
    for (const auto& name : sites) {
        auto found = bySite_.find(name);
        if (found == bySite_.end() || found->second.size() <= kMaxCookiesPerSite)
            continue;
        change = std::max(change, removeExpiredLocked(found->second, now));
        evictLeastRecentlyUsed(found->second, kMaxCookiesPerSite);
    }
    if (count_ > kMaxCookies) {
        for (auto& [name, site] : bySite_)
            change = std::max(change, removeExpiredLocked(site, now));
        if (count_ > kMaxCookies) {
            // The use order is unique, so the (count - bound)-th lowest use
            // separates exactly the cookies to evict.
            std::vector<uint64_t> uses;
            uses.reserve(count_);
            for (const auto& [name, site] : bySite_)
                for (const auto& entry : site)
                    uses.push_back(entry.lastUsed);
            auto last = uses.begin() + static_cast<ptrdiff_t>(count_ - kMaxCookies - 1);
            std::nth_element(uses.begin(), last, uses.end());
            uint64_t newestEvicted = *last;
            for (auto& [name, site] : bySite_)
                std::erase_if(site, [&](const Entry& entry) {
                    if (entry.lastUsed > newestEvicted)
                        return false;
                    change = std::max(change, changeOfRemoving(entry.cookie));
                    --count_;
                    return true;
                });
        }
    }
    std::erase_if(bySite_, [](const auto& site) { return site.second.empty(); });
    return change;
}

void HTTPCookieStorage::postChanged() const
{
    fnd::NotificationCenter::defaultCenter().post(std::string(kCookiesChangedNotification), this);
}

void HTTPCookieStorage::setCookies(const std::vector<HTTPCookie>& cookies, const fnd::URL& url)
{
    std::string host = fnd::lowercaseString(url.host());
    std::vector<HTTPCookie> allowed;
    for (const auto& cookie : cookies)
        if (cookie.isHostOnly() ? cookie.domain() == host : domainMatches(host, domainKey(cookie)))
            allowed.push_back(cookie);
    store(allowed);
}

void HTTPCookieStorage::setCookie(const HTTPCookie& cookie) { store({cookie}); }

void HTTPCookieStorage::store(const std::vector<HTTPCookie>& cookies)
{
    Change overall = Change::None;
    {
        std::lock_guard lock(mutex_);
        std::vector<std::string> sites;
        for (const auto& cookie : cookies) {
            if (!isAcceptable(cookie))
                continue;
            overall = std::max(overall, storeLocked(cookie, nextCreated_++));
            sites.push_back(siteOf(cookie));
        }
        overall = std::max(overall, trimLocked(sites));
        if (overall == Change::Persistent)
            saveLocked();
    }
    if (overall != Change::None)
        postChanged();
}

void HTTPCookieStorage::deleteCookie(const HTTPCookie& cookie)
{
    Change change;
    {
        std::lock_guard lock(mutex_);
        change = removeLocked(cookie);
        if (change == Change::Persistent)
            saveLocked();
    }
    if (change != Change::None)
        postChanged();
}

std::vector<HTTPCookie> HTTPCookieStorage::cookiesForURL(const fnd::URL& url)
{
    std::vector<Entry*> matching;
    fnd::Date now = fnd::Date::now();
    std::string host = fnd::lowercaseString(url.host());
    std::string path = cookieRequestPath(url);
    bool https = url.scheme() == "https";
    std::string site = siteOfHost(host);
    std::lock_guard lock(mutex_);
    auto found = bySite_.find(site);
    if (found == bySite_.end())
        return {};
    for (auto& entry : found->second)
        if (!entry.cookie.isExpired(now) && entry.cookie.matches(host, path, https))
            matching.push_back(&entry);
    std::sort(matching.begin(), matching.end(), [](const Entry* a, const Entry* b) {
        size_t aLength = a->cookie.path().size(), bLength = b->cookie.path().size();
        return aLength != bLength ? aLength > bLength : a->created < b->created;
    });
    std::vector<HTTPCookie> result;
    result.reserve(matching.size());
    for (auto* entry : matching) {
        entry->lastUsed = nextUse_++;
        result.push_back(entry->cookie);
    }
    return result;
}

std::vector<HTTPCookie> HTTPCookieStorage::cookies() const
{
    std::vector<const Entry*> all;
    fnd::Date now = fnd::Date::now();
    std::lock_guard lock(mutex_);
    for (const auto& [site, entries] : bySite_)
        for (const auto& entry : entries)
            if (!entry.cookie.isExpired(now))
                all.push_back(&entry);
    std::sort(all.begin(), all.end(), [](const Entry* a, const Entry* b) { return a->created < b->created; });
    std::vector<HTTPCookie> result;
    for (const auto* entry : all)
        result.push_back(entry->cookie);
    return result;
}

}  // namespace net
