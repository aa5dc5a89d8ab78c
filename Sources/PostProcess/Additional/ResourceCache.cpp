#include "PostProcess/Additional/ResourceCache.h"

#include "foundation/NotificationCenter.h"

ResourceCache::ResourceCache(size_t budgetBytes) : m_budget(budgetBytes) {}

ResourceCache& ResourceCache::shared()
{
    // Never torn down: an effect still running while the process exits may ask.
    static ResourceCache* cache = [] {
        auto* made = new ResourceCache;
        fnd::NotificationCenter::defaultCenter().addObserver(fnd::kMemoryWarningNotification, nullptr,
                                                             [made](const fnd::Notification&) { made->clear(); });
        return made;
    }();
    return *cache;
}

std::shared_ptr<const void> ResourceCache::obtainErased(const std::string& key, const std::function<Made()>& make)
{
    std::unique_lock lock(m_lock);
    for (;;) {
        if (auto it = m_entries.find(key); it != m_entries.end()) {
            m_recent.splice(m_recent.begin(), m_recent, it->second.recent);
            return it->second.value;
        }
        if (!m_making.contains(key))
            break;
        m_made.wait(lock);
    }
    m_making.insert(key);
    ++m_makes;
    lock.unlock();

    // However the maker ends (a value, null, or an exception such as
    // bad_alloc), the key is released and the waiters look again; after a
    // failure one of them makes it anew.
    struct Release {
        ResourceCache& cache;
        const std::string& key;
        ~Release()
        {
            {
                std::lock_guard guard(cache.m_lock);
                cache.m_making.erase(key);
            }
            cache.m_made.notify_all();
        }
    } release{*this, key};

    Made made = make();
    std::shared_ptr<const void> value = made.first;
    if (value) {
        std::lock_guard guard(m_lock);
        storeLocked(key, std::move(made));
    }
    return value;
}

void ResourceCache::storeLocked(const std::string& key, Made made)
{
    if (made.second > m_budget)
        return;
    evictLocked(made.second);
    m_recent.push_front(key);
    m_entries[key] = Entry{std::move(made.first), made.second, m_recent.begin()};
    m_bytes += made.second;
}

void ResourceCache::evictLocked(size_t incoming)
{
    while (!m_recent.empty() && m_bytes + incoming > m_budget) {
        const auto it = m_entries.find(m_recent.back());
        m_bytes -= it->second.bytes;
        m_entries.erase(it);
        m_recent.pop_back();
    }
}

void ResourceCache::clear()
{
    std::lock_guard guard(m_lock);
    m_entries.clear();
    m_recent.clear();
    m_bytes = 0;
}

void ResourceCache::setBudget(size_t bytes)
{
    std::lock_guard guard(m_lock);
    m_budget = bytes;
    evictLocked(0);
}

size_t ResourceCache::budget() const
{
    std::lock_guard guard(m_lock);
    return m_budget;
}

size_t ResourceCache::bytesHeld() const
{
    std::lock_guard guard(m_lock);
    return m_bytes;
}

size_t ResourceCache::count() const
{
    std::lock_guard guard(m_lock);
    return m_entries.size();
}

uint64_t ResourceCache::makes() const
{
    std::lock_guard guard(m_lock);
    return m_makes;
}
