#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

namespace fnd {

// A lock that carries an integer condition: a thread can wait to take it
// until the condition has a given value, and sets a new value as it lets go.
// This is the hand-off between a thread that waits for an answer (lock when
// the condition is "answered") and the one that gives it (take, then unlock
// with condition "answered").
//
// Unlike a mutex, the lock is not tied to a thread: the platform's condition
// lock is taken on one thread and may be released by another that hands a
// result over, so the holder is not recorded.
class ConditionLock {
public:
    explicit ConditionLock(int condition = 0, std::string name = {}) : name_(std::move(name)), condition_(condition) {}
    ConditionLock(const ConditionLock&) = delete;
    ConditionLock& operator=(const ConditionLock&) = delete;

    int condition() const;

    void lock();
    bool tryLock();
    // Waits until the lock is free and the condition equals `condition`.
    void lockWhenCondition(int condition);
    bool tryLockWhenCondition(int condition);
    // As lockWhenCondition, giving up after `timeoutSeconds` (real time);
    // true when the lock was taken.
    bool lockWhenCondition(int condition, double timeoutSeconds);

    // Releasing a lock that is not held is a programming error; it is logged
    // and ignored rather than corrupting the state.
    void unlock();
    void unlockWithCondition(int condition);

    const std::string& name() const { return name_; }

private:
    std::string name_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool locked_ = false;
    int condition_;
};

}  // namespace fnd
