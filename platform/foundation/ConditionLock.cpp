#include "foundation/ConditionLock.h"

#include "foundation/Log.h"

#include <chrono>
#include <cmath>

namespace fnd {

int ConditionLock::condition() const
{
    std::lock_guard lock(mutex_);
    return condition_;
}

void ConditionLock::lock()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !locked_; });
    locked_ = true;
}

bool ConditionLock::tryLock()
{
    std::lock_guard lock(mutex_);
    if (locked_)
        return false;
    locked_ = true;
    return true;
}

void ConditionLock::lockWhenCondition(int condition)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !locked_ && condition_ == condition; });
    locked_ = true;
}

bool ConditionLock::tryLockWhenCondition(int condition)
{
    std::lock_guard lock(mutex_);
    if (locked_ || condition_ != condition)
        return false;
    locked_ = true;
    return true;
}

bool ConditionLock::lockWhenCondition(int condition, double timeoutSeconds)
{
    if (std::isnan(timeoutSeconds) || timeoutSeconds < 0)
        timeoutSeconds = 0;
    // Far-future timeouts would overflow the clock's duration type.
    timeoutSeconds = std::min(timeoutSeconds, 1e9);
    auto deadline = std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    std::unique_lock lock(mutex_);
    if (!changed_.wait_until(lock, deadline, [&] { return !locked_ && condition_ == condition; }))
        return false;
    locked_ = true;
    return true;
}

// Waiters are woken while the mutex is still held: a waiter that takes the
// lock may destroy this object at once (a hand-off lock usually lives on the
// waiter's stack), so nothing may touch it after the mutex is released.
void ConditionLock::unlock()
{
    std::lock_guard lock(mutex_);
    if (!locked_) {
        log("ConditionLock::unlock: the lock " + name_ + " is not held");
        return;
    }
    locked_ = false;
    changed_.notify_all();
}

void ConditionLock::unlockWithCondition(int condition)
{
    std::lock_guard lock(mutex_);
    if (!locked_) {
        log("ConditionLock::unlockWithCondition: the lock " + name_ + " is not held");
        return;
    }
    locked_ = false;
    condition_ = condition;
    changed_.notify_all();
}

}  // namespace fnd
