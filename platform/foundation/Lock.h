#pragma once

#include <mutex>
#include <string>

namespace fnd {

// A plain mutual-exclusion lock with a name for diagnostics. Usable with
// std::lock_guard / std::unique_lock (lock, unlock, try_lock). Taking it
// twice on one thread deadlocks, as the platform's lock does; use
// RecursiveLock where re-entry is intended.
class Lock {
public:
    explicit Lock(std::string name = {}) : name_(std::move(name)) {}
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    bool tryLock() { return mutex_.try_lock(); }
    bool try_lock() { return tryLock(); }

    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::mutex mutex_;
};

}  // namespace fnd
