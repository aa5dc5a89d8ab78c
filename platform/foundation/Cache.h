#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fnd {

// A memory cache: keys to objects, each with a cost, bounded by a total cost
// and a count (0 for either: no limit). When a store or a lowered limit
// takes it over a limit, the least recently stored or read entries go first
// until it fits again. Safe from any thread.
//
// The eviction callback hears of every entry that leaves through eviction or
// an explicit removal, never of one replaced by a store under the same key.
// It runs after the cache's lock is released, on the thread that caused the
// departure, so it may use the cache itself.
template <class Key, class Object, class Hash = std::hash<Key>>
class Cache {
public:
    using EvictionCallback = std::function<void(const Key&, const Object&)>;

    Cache() = default;
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    std::optional<Object> objectForKey(const Key& key)
    {
        std::lock_guard lock(mutex_);
        auto found = index_.find(key);
        if (found == index_.end())
            return std::nullopt;
        entries_.splice(entries_.end(), entries_, found->second);
        return found->second->object;
    }

    void setObject(const Key& key, Object object, size_t cost = 0)
    {
        std::vector<Entry> departed;
        {
            std::lock_guard lock(mutex_);
            if (auto found = index_.find(key); found != index_.end()) {
                totalCost_ -= found->second->cost;
                entries_.erase(found->second);
                index_.erase(found);
            }
            entries_.push_back(Entry{key, std::move(object), cost});
            index_.emplace(key, std::prev(entries_.end()));
            totalCost_ += cost;
            departed = evictLocked();
        }
        tell(departed);
    }

    void removeObjectForKey(const Key& key)
    {
        std::vector<Entry> departed;
        {
            std::lock_guard lock(mutex_);
            auto found = index_.find(key);
            if (found == index_.end())
                return;
            totalCost_ -= found->second->cost;
            departed.push_back(std::move(*found->second));
            entries_.erase(found->second);
            index_.erase(found);
        }
        tell(departed);
    }

    void removeAllObjects()
    {
        std::vector<Entry> departed;
        {
            std::lock_guard lock(mutex_);
            departed.assign(std::make_move_iterator(entries_.begin()), std::make_move_iterator(entries_.end()));
            entries_.clear();
            index_.clear();
            totalCost_ = 0;
        }
        tell(departed);
    }

    size_t totalCostLimit() const { return read(totalCostLimit_); }
    void setTotalCostLimit(size_t limit) { changeLimit(totalCostLimit_, limit); }
    size_t countLimit() const { return read(countLimit_); }
    void setCountLimit(size_t limit) { changeLimit(countLimit_, limit); }
    size_t count() const
    {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }
    size_t totalCost() const { return read(totalCost_); }

    void setEvictionCallback(EvictionCallback callback)
    {
        std::lock_guard lock(mutex_);
        callback_ = std::make_shared<const EvictionCallback>(std::move(callback));
    }

private:
    struct Entry {
        Key key;
        Object object;
        size_t cost = 0;
    };
    using Entries = std::list<Entry>;

    template <class Field>
    Field read(const Field& field) const
    {
        std::lock_guard lock(mutex_);
        return field;
    }

    void changeLimit(size_t& limit, size_t value)
    {
        std::vector<Entry> departed;
        {
            std::lock_guard lock(mutex_);
            limit = value;
            departed = evictLocked();
        }
        tell(departed);
    }

    bool overLimitLocked() const
    {
        return (totalCostLimit_ > 0 && totalCost_ > totalCostLimit_) ||
            (countLimit_ > 0 && entries_.size() > countLimit_);
    }

    std::vector<Entry> evictLocked()
    {
        std::vector<Entry> departed;
        while (!entries_.empty() && overLimitLocked()) {
            Entry& oldest = entries_.front();
            totalCost_ -= oldest.cost;
            index_.erase(oldest.key);
            departed.push_back(std::move(oldest));
            entries_.pop_front();
        }
        return departed;
    }

    // Outside the lock: the callback may read or change the cache.
    void tell(const std::vector<Entry>& departed)
    {
        if (departed.empty())
            return;
        std::shared_ptr<const EvictionCallback> callback;
        {
            std::lock_guard lock(mutex_);
            callback = callback_;
        }
        if (callback && *callback)
            for (const Entry& entry : departed)
                (*callback)(entry.key, entry.object);
    }

    mutable std::mutex mutex_;
    Entries entries_;  // least recently used first
    std::unordered_map<Key, typename Entries::iterator, Hash> index_;
    size_t totalCost_ = 0;
    size_t totalCostLimit_ = 0;
    size_t countLimit_ = 0;
    std::shared_ptr<const EvictionCallback> callback_;
};

}  // namespace fnd
