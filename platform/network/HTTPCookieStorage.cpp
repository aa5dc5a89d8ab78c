#include "network/HTTPCookieStorage.h"

#include "network/IPAddress.h"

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

// The host and each parent domain ("a.b.example" gives "a.b.example",
// "b.example", "example"); an address only itself.
std::vector<std::string> domainsOf(const std::string& host)
{
    std::vector<std::string> domains{host};
    if (IPAddress::parse(host))
        return domains;
    for (size_t dot = host.find('.'); dot != std::string::npos; dot = host.find('.', dot + 1))
        if (dot + 1 < host.size())
            domains.push_back(host.substr(dot + 1));
    return domains;
}

}  // namespace

HTTPCookieStorage& HTTPCookieStorage::sharedHTTPCookieStorage()
{
    static HTTPCookieStorage storage;
    return storage;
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
    byDomain_.clear();
    nextOrder_ = 0;
    std::string path = cookieFilePath();
    if (!fnd::FileManager::fileExists(path))
        return;
    auto list = fnd::PropertyList::propertyListWithContentsOfFile(path);
    if (!list || !list->isArray()) {
        std::string reason = list ? "its root is not an array" : list.error().localizedDescription();
        std::string aside = path + ".corrupt";
        fnd::FileManager::removeItem(aside);
        auto moved = fnd::FileManager::moveItem(path, aside);
        fnd::log("Cookies in " + path + " are damaged (" + reason + "); starting empty" +
                 (moved ? ", the old file is kept as " + aside : std::string()));
        return;
    }
    size_t skipped = 0;
    fnd::Date now = fnd::Date::now();
    for (const auto& item : list->arrayValue()) {
        auto cookie = HTTPCookie::fromPropertyList(item);
        if (!cookie || cookie->isSessionOnly()) {
            ++skipped;
            continue;
        }
        if (!cookie->isExpired(now))
            storeLocked(*cookie);
    }
    if (skipped)
        fnd::log("Cookies in " + path + ": " + std::to_string(skipped) + " damaged entries left out");
}

void HTTPCookieStorage::saveLocked() const
{
    std::vector<const Entry*> persistent;
    for (const auto& [domain, entries] : byDomain_)
        for (const auto& entry : entries)
            if (!entry.cookie.isSessionOnly())
                persistent.push_back(&entry);
    std::sort(persistent.begin(), persistent.end(), [](auto* a, auto* b) { return a->order < b->order; });
    auto list = fnd::Value::array();
    for (const auto* entry : persistent)
        list.append(entry->cookie.propertyList());

    std::string path = cookieFilePath();
    auto data = fnd::PropertyList::dataWithPropertyList(list);
    auto folder = fnd::FileManager::createDirectory(fnd::Paths::deletingLastPathComponent(path));
    auto written = data && folder ? fnd::FileManager::writeFileAtomically(path, *data, 0600)
                                  : fnd::Result<void>(data ? folder.error() : data.error());
    if (!written)
        fnd::log("Cookies could not be saved to " + path + ": " + written.error().localizedDescription());
}

HTTPCookieStorage::Change HTTPCookieStorage::removeLocked(const HTTPCookie& cookie)
{
    auto found = byDomain_.find(domainKey(cookie));
    if (found == byDomain_.end())
        return Change::None;
    auto& entries = found->second;
    auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.cookie.sameIdentity(cookie); });
    if (entry == entries.end())
        return Change::None;
    Change change = entry->cookie.isSessionOnly() ? Change::InMemory : Change::Persistent;
    entries.erase(entry);
    if (entries.empty())
        byDomain_.erase(found);
    return change;
}

HTTPCookieStorage::Change HTTPCookieStorage::storeLocked(const HTTPCookie& cookie)
{
    if (cookie.isExpired(fnd::Date::now()))
        return removeLocked(cookie);
    auto& entries = byDomain_[domainKey(cookie)];
    auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.cookie.sameIdentity(cookie); });
    if (entry == entries.end()) {
        entries.push_back({cookie, nextOrder_++});
        return cookie.isSessionOnly() ? Change::InMemory : Change::Persistent;
    }
    bool persistent = !entry->cookie.isSessionOnly() || !cookie.isSessionOnly();
    entry->cookie = cookie;  // the old one's creation order stays
    return persistent ? Change::Persistent : Change::InMemory;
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
        for (const auto& cookie : cookies)
            overall = std::max(overall, storeLocked(cookie));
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

std::vector<HTTPCookie> HTTPCookieStorage::cookiesForURL(const fnd::URL& url) const
{
    std::vector<const Entry*> matching;
    fnd::Date now = fnd::Date::now();
    std::lock_guard lock(mutex_);
    for (const auto& domain : domainsOf(fnd::lowercaseString(url.host()))) {
        auto found = byDomain_.find(domain);
        if (found == byDomain_.end())
            continue;
        for (const auto& entry : found->second)
            if (!entry.cookie.isExpired(now) && entry.cookie.matches(url))
                matching.push_back(&entry);
    }
    std::sort(matching.begin(), matching.end(), [](const Entry* a, const Entry* b) {
        size_t aLength = a->cookie.path().size(), bLength = b->cookie.path().size();
        return aLength != bLength ? aLength > bLength : a->order < b->order;
    });
    std::vector<HTTPCookie> result;
    result.reserve(matching.size());
    for (const auto* entry : matching)
        result.push_back(entry->cookie);
    return result;
}

std::vector<HTTPCookie> HTTPCookieStorage::cookies() const
{
    std::vector<const Entry*> all;
    fnd::Date now = fnd::Date::now();
    std::lock_guard lock(mutex_);
    for (const auto& [domain, entries] : byDomain_)
        for (const auto& entry : entries)
            if (!entry.cookie.isExpired(now))
                all.push_back(&entry);
    std::sort(all.begin(), all.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
    std::vector<HTTPCookie> result;
    for (const auto* entry : all)
        result.push_back(entry->cookie);
    return result;
}

}  // namespace net
