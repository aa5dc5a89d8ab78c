#pragma once

#include <mutex>
#include <string>

namespace fnd {

// A lock the owning thread may take again while it holds it; it is free once
// every lock() has been matched by an unlock(). An effect run holds one for
// its whole duration while the effect's own methods take it again.
class RecursiveLock {
public:
    explicit RecursiveLock(std::string name = {}) : name_(std::move(name)) {}
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    bool tryLock() { return mutex_.try_lock(); }
    bool try_lock() { return tryLock(); }

    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::recursive_mutex mutex_;
};

}  // namespace fnd
