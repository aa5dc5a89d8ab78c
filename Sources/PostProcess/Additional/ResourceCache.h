#pragma once

// A process-wide store of what effects make from bundle files (decoded
// pictures, and those pictures drawn at a photo's size), so that the next run
// of an effect, a full apply after its preview, or another effect reading the
// same texture does not decode and stretch the same file again.
//
// Values are immutable and shared: a request hands out a
// std::shared_ptr<const T>, which stays valid however long its holder keeps
// it, even after the store has dropped it. Each value is kept under a key
// that names everything it was made from; the store never checks a value
// against its source, so a key must change when the source does.
//
// Memory is bounded by a byte budget: storing past it drops the least
// recently requested values first, and a value larger than the whole budget
// is handed out without being kept. Only made values are kept; a maker's null
// result (a missing or unreadable file) is tried again on the next request.
//
// Threads: any thread may ask. Requests for one key while its value is being
// made wait for that one maker instead of making it again; requests for other
// keys go on meanwhile. A maker must not ask for its own key.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>

class ResourceCache {
public:
    static constexpr size_t kDefaultBudgetBytes = size_t(256) << 20;

    explicit ResourceCache(size_t budgetBytes = kDefaultBudgetBytes);
    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    // The store the effects share. It empties itself when the application
    // posts its memory warning.
    static ResourceCache& shared();

    // The value kept under `key`, or the one make() returns (a
    // std::shared_ptr<const T> or anything that converts to one; null allowed),
    // kept at the cost bytes(value) counts against the budget. Keys of
    // different value types never meet.
    template <class T, class Make, class Bytes>
    std::shared_ptr<const T> obtain(const std::string& key, Make&& make, Bytes&& bytes)
    {
        const std::shared_ptr<const void> value = obtainErased(typeid(T).name() + ('\n' + key), [&]() -> Made {
            std::shared_ptr<const T> made = make();
            const size_t cost = made ? size_t(bytes(*made)) : 0;
            return {std::move(made), cost};
        });
        return std::static_pointer_cast<const T>(value);
    }

    // Drops every kept value (holders keep theirs).
    void clear();
    // A new budget, dropping the least recently requested values down to it.
    void setBudget(size_t bytes);

    size_t budget() const;
    // The bytes counted for the kept values.
    size_t bytesHeld() const;
    size_t count() const;
    // How many times a maker has run: a request that found its value did not.
    uint64_t makes() const;

private:
    using Made = std::pair<std::shared_ptr<const void>, size_t>;
    struct Entry {
        std::shared_ptr<const void> value;
        size_t bytes = 0;
        std::list<std::string>::iterator recent;  // position in m_recent
    };

    std::shared_ptr<const void> obtainErased(const std::string& key, const std::function<Made()>& make);
    // Keeps a made value, making room for it. Called with m_lock held.
    void storeLocked(const std::string& key, Made made);
    // Drops least recently requested values until `incoming` more bytes fit.
    void evictLocked(size_t incoming);

    mutable std::mutex m_lock;
    std::condition_variable m_made;  // a maker has finished
    size_t m_budget;
    size_t m_bytes = 0;
    uint64_t m_makes = 0;
    std::unordered_map<std::string, Entry> m_entries;
    std::list<std::string> m_recent;  // most recently requested first
    std::set<std::string> m_making;   // keys whose value a thread is making now
};
